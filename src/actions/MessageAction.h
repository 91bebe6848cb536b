#pragma once

#include <QString>
#include <optional>

// The alarm message at every start, and after an empty entry.
inline const QString kDefaultMessage = QStringLiteral("Время истекло!!!");

// The alarm message a user may enter: at most this many characters.
constexpr int kLongestMessage = 45;

// The input box's prompt and the error shown for a longer text.
QString messagePrompt();
QString messageTooLongText();

// The alarm message an entered text makes: an empty entry keeps the default
// text, one that is too long makes none. Characters count as a person counts
// them: a letter with its accents is one.
std::optional<QString> messageFromEntry(const QString& entered);
