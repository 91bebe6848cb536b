#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// An error the program raises itself; its text is what the user is shown.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text)
        : std::runtime_error(text.toStdString())
        , text_(text)
    {
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace platform
