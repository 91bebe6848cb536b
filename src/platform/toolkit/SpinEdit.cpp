#include "platform/toolkit/SpinEdit.h"

#include "platform/toolkit/Accessible.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Convert.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

namespace platform {

namespace {
constexpr int kButtonWidth = 15;
constexpr int kMaxLength = 2;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Digits, signs, the user's decimal separator and control characters.
bool isAcceptedText(const QString& text)
{
    if (text == QLocale::system().decimalPoint())
        return true;
    for (const QChar c : text) {
        const bool accepted
            = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c.category() == QChar::Other_Control;
        if (!accepted)
            return false;
    }
    return true;
}

// A spin button to screen readers, whose value they can read and set as the
// arrow buttons do; not while the field, or the panel it sits on, is disabled.
class SpinEditInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpinEditInterface(SpinEdit* edit)
        : QAccessibleWidget(edit, QAccessible::SpinBox)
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
        return t == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return edit()->Value(); }
    void setCurrentValue(const QVariant& value) override
    {
        if (edit()->isEnabled())
            edit()->setValue(value.toInt());
    }
    QVariant maximumValue() const override { return edit()->MaxValue(); }
    QVariant minimumValue() const override { return edit()->MinValue(); }
    QVariant minimumStepSize() const override { return edit()->Increment(); }

private:
    SpinEdit* edit() const { return static_cast<SpinEdit*>(widget()); }
};
} // namespace

SpinEdit::SpinEdit(int maxValue, QWidget* parent)
    : QWidget(parent)
    , editor_(new QLineEdit(this))
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
    , repeatTimer_(new QTimer(this))
    , maxValue_(maxValue)
{
    provideAccessible<SpinEdit, SpinEditInterface>();
    editor_->setMaxLength(kMaxLength);
    editor_->setFocusPolicy(Qt::ClickFocus);
    // Every typed character has to pass the key filter; an input method
    // would commit text around it.
    editor_->setAttribute(Qt::WA_InputMethodEnabled, false);
    editor_->installEventFilter(this);
    setFocusProxy(editor_);
    for (QToolButton* button : {up_, down_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        connect(button, &QToolButton::pressed, this, [this, button] { startRepeat(button); });
        connect(button, &QToolButton::released, repeatTimer_, &QTimer::stop);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    nameArrows();
    connect(up_, &QToolButton::clicked, this, [this] { step(true); });
    connect(down_, &QToolButton::clicked, this, [this] { step(false); });

    repeatTimer_->setObjectName(QStringLiteral("repeatTimer"));
    connect(repeatTimer_, &QTimer::timeout, this, &SpinEdit::repeat);
    connect(editor_, &QLineEdit::textChanged, this, &SpinEdit::OnChange);
}

int SpinEdit::Value() const
{
    int value = kMinValue;
    tryStrToInt(text(), value);
    return value;
}

void SpinEdit::setValue(int value)
{
    const QString newText = QString::number(clamped(value));
    if (newText != text())
        setText(newText);
}

QString SpinEdit::text() const
{
    return editor_->text();
}

void SpinEdit::setText(const QString& text)
{
    editor_->setText(text);
}

void SpinEdit::step(bool up)
{
    setValue(Value() + (up ? kIncrement : -kIncrement));
}

int SpinEdit::clamped(int value) const
{
    // Equal bounds mean an unbounded field.
    return kMinValue == maxValue_ ? value : qBound(kMinValue, value, maxValue_);
}

bool SpinEdit::event(QEvent* event)
{
    // The field has no caption: screen readers name it by its hint, and so
    // the editor, which is what takes the focus, and the arrows.
    if (event->type() == QEvent::ToolTipChange) {
        platform::setAccessibleName(this, shortHint(this));
        platform::setAccessibleName(editor_, shortHint(this));
        nameArrows();
    }
    return QWidget::event(event);
}

void SpinEdit::nameArrows()
{
    // Read one by one, as a screen reader's review of the window does, an
    // arrow alone wouldn't say which of the fields it steps.
    const QString field = shortHint(this);
    const auto name = [&](const QString& direction) {
        return field.isEmpty() ? direction : field + QStringLiteral(": ") + direction.toLower();
    };
    platform::setAccessibleName(up_, name(QStringLiteral("Увеличить")));
    platform::setAccessibleName(down_, name(QStringLiteral("Уменьшить")));
}

void SpinEdit::resizeEvent(QResizeEvent*)
{
    const int editWidth = width() - kButtonWidth;
    const int half = height() / 2;
    editor_->setGeometry(0, 0, editWidth, height());
    up_->setGeometry(editWidth, 0, kButtonWidth, half);
    down_->setGeometry(editWidth, half, kButtonWidth, height() - half);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress)
            return keyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusOut)
            focusOut(static_cast<QFocusEvent*>(event)->reason());
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is consumed here.
bool SpinEdit::keyPress(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up);
        return true;
    }
    // Keys without a character, and shortcuts such as Ctrl+C, go to the editor.
    const bool typed = !event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier);
    if (isEnter(event) || (typed && !isAcceptedText(event->text()))) {
        QApplication::beep();
        return true;
    }
    return false;
}

void SpinEdit::focusOut(Qt::FocusReason reason)
{
    // A context menu or another window takes the focus only for a while;
    // it comes back to the field, which is not left.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    clampText();
}

void SpinEdit::clampText()
{
    int value = 0;
    if (tryStrToInt(text(), value) && clamped(value) != value)
        setValue(value);
}

void SpinEdit::startRepeat(QToolButton* button)
{
    held_ = button;
    repeatTimer_->start(kRepeatDelayMs);
}

void SpinEdit::repeat()
{
    // Dragged off, released outside or disabled: the hold is over.
    if (!held_->isDown()) {
        repeatTimer_->stop();
        return;
    }
    repeatTimer_->setInterval(kRepeatIntervalMs);
    step(held_ == up_);
}

} // namespace platform
