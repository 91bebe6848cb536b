#include "platform/toolkit/Controls.h"

#include "platform/desktop/AccessibilityGuard.h"
#include "platform/toolkit/Accessible.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace platform {

namespace {

// The thumb's length, and the band beside the thumb counted as the channel,
// where Qt's styles count only the few pixels of the drawn groove.
class TrackBarStyle : public QProxyStyle {
public:
    explicit TrackBarStyle(int thumbLength)
        : thumbLength_(thumbLength)
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SliderLength)
            return thumbLength_;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
        const QPoint& pos, const QWidget* widget) const override
    {
        const SubControl hit = QProxyStyle::hitTestComplexControl(control, option, pos, widget);
        if (control != CC_Slider || hit == SC_SliderHandle)
            return hit;
        const QRect thumb = subControlRect(control, option, SC_SliderHandle, widget);
        return pos.y() >= thumb.top() && pos.y() <= thumb.bottom() ? SC_SliderGroove : hit;
    }

private:
    int thumbLength_;
};

// The tab order of a parent's controls is the focus chain, as they were
// created; only controls that can take the focus count.
void moveFocusToSibling(QWidget* from, bool forward)
{
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->parentWidget() == from->parentWidget() && w->focusPolicy() != Qt::NoFocus && w->isEnabled()
            && w->isVisible()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Right and Down move the focus to the next control of the same parent in
// tab order, Left and Up to the one before, round the end. Whether the key
// was an arrow key.
bool moveFocusByArrow(QWidget* from, const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: moveFocusToSibling(from, false); return true;
    case Qt::Key_Right:
    case Qt::Key_Down: moveFocusToSibling(from, true); return true;
    default: return false;
    }
}

bool hasWords(const QString& caption)
{
    return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

class PanelInterface : public QAccessibleWidget {
public:
    explicit PanelInterface(Panel* panel)
        : QAccessibleWidget(panel, QAccessible::Pane)
    {
    }

    QAccessible::Role role() const override
    {
        const QFrame::Shape shape = static_cast<const Panel*>(widget())->frameShape();
        return shape == QFrame::HLine || shape == QFrame::VLine ? QAccessible::Separator : QAccessible::Pane;
    }
};

// A slider to screen readers whose value reads as the track bar words it.
class TrackBarInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TrackBarInterface(TrackBar* bar)
        : QAccessibleWidget(bar, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? bar()->valueText() : QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant& value) override
    {
        if (bar()->isEnabled())
            bar()->setValue(value.toInt());
    }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    TrackBar* bar() const { return static_cast<TrackBar*>(widget()); }
};

} // namespace

QFont sansFont(int pixelSize, bool bold)
{
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))
        ? QStringLiteral("Liberation Sans")
        : QStringLiteral("Sans Serif");
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void setBackground(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

void setHint(QWidget* control, const QString& hint)
{
    // WORKAROUND(Qt 6.4.2, unreported): screen readers read a tool tip as
    // the description, but a changed tool tip sends them no notice; a set
    // description does. Can go: once a tool tip's change is announced.
    control->setToolTip(hint);
    setAccessibleDescription(control, hint);
}

void setAccessibleName(QWidget* control, const QString& name)
{
    if (name == control->accessibleName())
        return;
    control->setAccessibleName(name);
    tellNameChanged(control);
}

void setAccessibleDescription(QWidget* control, const QString& description)
{
    if (description == control->accessibleDescription())
        return;
    control->setAccessibleDescription(description);
    tellDescriptionChanged(control);
}

QString shortHint(const QWidget* control)
{
    return control->toolTip().section(QLatin1Char('|'), 0, 0);
}

CheckBox::CheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void CheckBox::keyPressEvent(QKeyEvent* event)
{
    if (moveFocusByArrow(this, event))
        return;
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        emit KeyDown();
    QCheckBox::keyPressEvent(event);
}

PushButton::PushButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
}

bool PushButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTipChange)
        platform::setAccessibleName(this, hasWords(text()) ? QString() : shortHint(this));
    return QPushButton::event(event);
}

void PushButton::keyPressEvent(QKeyEvent* event)
{
    if (!moveFocusByArrow(this, event))
        QPushButton::keyPressEvent(event);
}

RadioButton::RadioButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        if (checked)
            emit Click();
    });
}

ComboBox::ComboBox(const QStringList& items, QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    addItems(items);
    connect(lineEdit(), &QLineEdit::textEdited, this, &ComboBox::complete);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

bool ComboBox::event(QEvent* event)
{
    // Screen readers know the box by its text; its editor and its list have
    // neither caption nor text of their own.
    if (event->type() == QEvent::ToolTipChange) {
        platform::setAccessibleName(lineEdit(), shortHint(this));
        platform::setAccessibleName(view(), shortHint(this));
    }
    return QComboBox::event(event);
}

void ComboBox::setItemHeight(int height)
{
    for (int i = 0; i < count(); ++i)
        setItemData(i, QSize(0, height), Qt::SizeHintRole);
}

void ComboBox::complete(const QString& typed)
{
    // Only when text was added at the end; deleting never completes.
    const bool added = typed.size() > before_.size() && lineEdit()->cursorPosition() == typed.size();
    before_ = typed;
    if (!added)
        return;
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (item.startsWith(typed, Qt::CaseInsensitive)) {
            lineEdit()->setText(item);
            lineEdit()->setSelection(item.size(), typed.size() - item.size());
            return;
        }
    }
}

Panel::Panel(QWidget* parent)
    : QFrame(parent)
{
    provideAccessible<Panel, PanelInterface>();
}

TrackBar::TrackBar(int thumbLength, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    provideAccessible<TrackBar, TrackBarInterface>();
    auto* style = new TrackBarStyle(thumbLength);
    style->setParent(this);
    setStyle(style);
    connect(this, &QSlider::valueChanged, this, &TrackBar::Change);
    connect(this, &QSlider::actionTriggered, this, [this](int action) {
        // The position is already held within range here, the value not yet
        // set: equal, the step moves nothing and no valueChanged follows.
        if (action != SliderMove && action != SliderNoAction && sliderPosition() == value())
            emit Change();
    });
    connect(this, &QSlider::sliderReleased, this, &TrackBar::Change);
}

QString TrackBar::valueText() const
{
    return valueText_ ? valueText_(value()) : QString::number(value());
}

void TrackBar::setValueText(std::function<QString(int)> valueText)
{
    valueText_ = std::move(valueText);
}

} // namespace platform
