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

// A static text whose name screen readers get from W's Read, anew each time
// they ask.
template <class W, QString (W::*Read)() const>
class TextInterface : public QAccessibleWidget {
public:
    explicit TextInterface(W* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return (static_cast<const W*>(widget())->*Read)();
        return QAccessibleWidget::text(t);
    }
};

} // namespace platform
