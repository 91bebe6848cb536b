#include "platform/desktop/dbus/AccessibleCalls.h"

#include <QAccessible>
#include <QLineEdit>

#include <limits>

namespace platform {

namespace {

const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");

// The length of the text as the bridge reads it for an edit.
int textLength(QAccessibleInterface* object)
{
    if (QAccessibleTextInterface* text = object->textInterface())
        return text->characterCount();
    return object->text(QAccessible::Value).size();
}

// The most characters the control holds; the bridge builds the edited text
// in full before the control cuts it to that.
int capacity(QAccessibleInterface* object)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(object->object()))
        return edit->maxLength();
    return std::numeric_limits<int>::max();
}

bool isRange(int start, int end, int length)
{
    return 0 <= start && start <= end && end <= length;
}

// WORKAROUND(Qt 6.4.2, unreported): the bridge takes an edit's positions and
// lengths as given: a position beyond the text pads it up to there, a length
// beyond the text given makes a text that long, each costing time and memory
// as large as the number. Can go: once the bridge refuses them itself.
// What is wrong with the edit's arguments, if anything.
std::optional<QString> badEdit(
    const QString& member, const QList<QVariant>& arguments, QAccessibleInterface* object)
{
    const int length = textLength(object);
    const QString tooLong = QStringLiteral("The control holds at most %1 characters").arg(capacity(object));
    if (member == QLatin1String("CopyText") || member == QLatin1String("CutText")
        || member == QLatin1String("DeleteText")) {
        if (!isRange(arguments.at(0).toInt(), arguments.at(1).toInt(), length))
            return QStringLiteral("%1 takes a range within the text's %2 characters").arg(member).arg(length);
    } else if (member == QLatin1String("InsertText") || member == QLatin1String("PasteText")) {
        if (!isRange(0, arguments.at(0).toInt(), length))
            return QStringLiteral("%1 takes a position within the text's %2 characters")
                .arg(member)
                .arg(length);
        if (member == QLatin1String("InsertText")) {
            const int inserted = arguments.at(2).toInt();
            if (!isRange(0, inserted, arguments.at(1).toString().size()))
                return QStringLiteral("InsertText takes a length within the text it is given");
            if (inserted > capacity(object) - length)
                return tooLong;
        }
    } else if (member == QLatin1String("SetTextContents")) {
        if (arguments.at(0).toString().size() > capacity(object))
            return tooLong;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDBusMessage> refuseChange(const QDBusMessage& call, QAccessibleInterface* object)
{
    if (call.interface() == kEditableText) {
        if (const std::optional<QString> bad = badEdit(call.member(), call.arguments(), object))
            return call.createErrorReply(QDBusError::InvalidArgs, *bad);
    }
    return std::nullopt;
}

} // namespace platform
