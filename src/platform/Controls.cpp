#include "platform/Controls.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

namespace platform {

namespace {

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

} // namespace

QFont sansFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Sans Serif"));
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
    // Qt would read the tool tip as the description too, but only a set
    // description sends screen readers a change notice.
    control->setToolTip(hint);
    control->setAccessibleDescription(hint);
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
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: break;
    case Qt::Key_Left:
    case Qt::Key_Up: moveFocusToSibling(this, false); return;
    case Qt::Key_Right:
    case Qt::Key_Down: moveFocusToSibling(this, true); return;
    default: emit KeyDown();
    }
    QCheckBox::keyPressEvent(event);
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
        lineEdit()->setAccessibleName(shortHint(this));
        view()->setAccessibleName(shortHint(this));
    }
    return QComboBox::event(event);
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

void setStaysOnTop(QWidget* window, bool onTop)
{
    // QWidget::setWindowFlag() would destroy and re-create the native window;
    // the QWindow flag changes the window manager's state of the same window.
    window->winId();
    window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(window->windowHandle()->flags());
}

} // namespace platform
