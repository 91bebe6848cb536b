#include "platform/toolkit/Form.h"

#include "platform/desktop/WindowManager.h"
#include "platform/toolkit/Accessible.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Error.h"
#include "platform/toolkit/Modal.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>

namespace platform {

namespace {
class FormInterface : public QAccessibleWidget {
public:
    explicit FormInterface(Form* form)
        : QAccessibleWidget(form, form->accessibleRole())
    {
    }
};

// Undoes the window manager's minimising of the windows it watches.
class Unminimiser : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isMinimized())
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        }
        return false;
    }
};
} // namespace

Form::Form(const QString& caption, QSize clientSize, Buttons buttons, QAccessible::Role role)
    : QWidget(nullptr)
    , role_(role)
    , buttons_(buttons)
{
    provideAccessible<Form, FormInterface>();
    // A secondary window is a dialog of the program: the window manager
    // keeps it above the main window, which matters most while it is modal.
    const bool main = buttons == Buttons::MinimiseAndClose;
    Qt::WindowFlags flags = (main ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (main)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(caption);
    setFont(sansFont(11));
    setClientSize(clientSize);
}

void Form::setClientSize(QSize size)
{
    setFixedSize(size);
}

void Form::showModal()
{
    if (isVisible())
        throw Error(QStringLiteral("Cannot make a visible window modal"));
    execModal(this);
}

void Form::showModeless()
{
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void Form::setVisible(bool visible)
{
    if (visible && !shownBefore_) {
        shownBefore_ = true;
        // The window manager frames the window only once it is shown, too
        // late for centring the frame: it tells the frame beforehand. Until
        // then the position is the client area's.
        const QSize screen = primaryScreenSize();
        const QMargins frame = expectedFrame(this);
        const QSize outer = size().grownBy(frame);
        move((screen.width() - outer.width()) / 2 + frame.left(),
            (screen.height() - outer.height()) / 2 + frame.top());
    }
    const bool appearing = visible && isHidden();
    if (appearing)
        FormShow();
    QWidget::setVisible(visible);
    if (appearing && buttons_ == Buttons::CloseOnly)
        keepOffTaskbar(this);
}

bool Form::event(QEvent* event)
{
    if (event->type() != QEvent::Close)
        return QWidget::event(event);
    const QScopedValueRollback closing(closing_, true);
    return QWidget::event(event);
}

void keepOffTaskbar(QWidget* window)
{
    skipTaskbar(window);
    // Installing it again on the same window changes nothing.
    static Unminimiser unminimiser;
    window->installEventFilter(&unminimiser);
}

QSize primaryScreenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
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
