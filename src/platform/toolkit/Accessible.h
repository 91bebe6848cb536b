#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform {

// Makes Interface what screen readers see of every widget of class W and of
// its subclasses. W's constructor calls it first, before anything can ask.
template <class W, class Interface>
void provideAccessible()
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* widget = qobject_cast<W*>(object);
            return widget ? new Interface(widget) : nullptr;
        });
        return true;
    }();
}

// A static text as screen readers read it: its name is what it shows, and
// so is its text, read-only and without attributes, each character placed
// where a line of it in the widget's font, centred in the widget, puts it.
// A screen reader that reviews a window by its texts skips a label with
// children that has no text: the clock with its buttons.
class StaticTextInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StaticTextInterface(QWidget* widget);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    // Nothing to select and no caret: only read.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

protected:
    // What the widget shows now.
    virtual QString shown() const = 0;
};

// A static text whose name and text screen readers get from W's Read, anew
// each time they ask.
template <class W, QString (W::*Read)() const>
class TextInterface : public StaticTextInterface {
public:
    explicit TextInterface(W* widget)
        : StaticTextInterface(widget)
    {
    }

protected:
    QString shown() const override { return (static_cast<const W*>(widget())->*Read)(); }
};

} // namespace platform
