#include "actions/MessageAction.h"

#include <QTextBoundaryFinder>

namespace {

int visibleLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

QString messagePrompt()
{
    return QStringLiteral("Введите сообщение (%1 символов)").arg(kLongestMessage);
}

QString messageTooLongText()
{
    return QStringLiteral("Сообщение должно быть короче %1 символов!").arg(kLongestMessage);
}

std::optional<QString> messageFromEntry(const QString& entered)
{
    if (visibleLength(entered) > kLongestMessage)
        return std::nullopt;
    if (entered.isEmpty())
        return kDefaultMessage;
    return entered;
}
