#include "platform/toolkit/Accessible.h"

#include <QFontMetrics>
#include <QWidget>

namespace platform {

StaticTextInterface::StaticTextInterface(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::StaticText)
{
}

QString StaticTextInterface::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return shown();
    return QAccessibleWidget::text(t);
}

void* StaticTextInterface::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString StaticTextInterface::text(int startOffset, int endOffset) const
{
    return shown().mid(startOffset, endOffset - startOffset);
}

int StaticTextInterface::characterCount() const
{
    return shown().size();
}

QRect StaticTextInterface::characterRect(int offset) const
{
    const QString line = shown();
    if (offset < 0 || offset >= line.size())
        return {};
    const QFontMetrics metrics(widget()->font());
    const QRect area = widget()->rect();
    const int left = area.left() + (area.width() - metrics.horizontalAdvance(line)) / 2;
    const int from = metrics.horizontalAdvance(line.left(offset));
    const QRect character(left + from, area.top() + (area.height() - metrics.height()) / 2,
        metrics.horizontalAdvance(line.left(offset + 1)) - from, metrics.height());
    // Screen readers ask for places on the screen.
    return character.translated(widget()->mapToGlobal(QPoint()));
}

int StaticTextInterface::offsetAtPoint(const QPoint& point) const
{
    for (int offset = 0; offset < characterCount(); ++offset) {
        if (characterRect(offset).contains(point))
            return offset;
    }
    return -1;
}

QString StaticTextInterface::attributes(int, int* startOffset, int* endOffset) const
{
    // One run over the whole text, which has no attributes.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void StaticTextInterface::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

} // namespace platform
