#include "platform/Controls.h"

#include <QKeyEvent>
#include <QWindow>

namespace platform {

QFont sansFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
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
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        emit KeyDown();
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

void setStaysOnTop(QWidget* window, bool onTop)
{
    // QWidget::setWindowFlag() would destroy and re-create the native window;
    // the QWindow flag changes the window manager's state of the same window.
    window->winId();
    window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(window->windowHandle()->flags());
}

} // namespace platform
