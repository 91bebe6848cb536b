#include "platform/toolkit/Modal.h"

#include "platform/desktop/AccessibleInput.h"
#include "platform/desktop/WindowManager.h"
#include "platform/toolkit/Form.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace platform {

namespace {

QList<QWidget*> g_modals;

void bringToFront(QWidget* window);

// Ends a modal loop when its window hides.
class QuitOnHide : public QObject {
public:
    explicit QuitOnHide(QEventLoop& loop)
        : loop_(loop)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};

bool isProgramWindow(const QWidget* w)
{
    return dynamic_cast<const Form*>(w) || qobject_cast<const QDialog*>(w);
}

// For each open modal window, the windows that were on screen when it
// opened: those wait for it. A window shown meanwhile, such as an alarm's
// window, takes input as usual.
QList<QList<QPointer<QWidget>>> g_waiting;

bool isWaiting(const QWidget* window)
{
    return window != currentModal()
        && std::any_of(g_waiting.cbegin(), g_waiting.cend(),
            [window](const auto& list) { return list.contains(window); });
}

// Tells screen readers which windows wait now: over the accessibility bus
// their controls take no input either.
void tellWaiting()
{
    QList<QWidget*> windows;
    for (const auto& list : g_waiting) {
        for (QWidget* w : list) {
            if (w && isWaiting(w) && !windows.contains(w))
                windows << w;
        }
    }
    setWaitingWindows(windows);
}

// The waiting window that the object is, if it is one.
QWidget* waitingWindow(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->isWindow() && isWaiting(widget) ? widget : nullptr;
}

// Whether the object is a widget of a waiting window.
bool inWaitingWindow(QObject* watched)
{
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget && isWaiting(widget->window());
}

// Whether a close event of a waiting window is refused: the window
// manager's, and any that comes while the window's own close handler waits
// in a box for an answer.
//
// WORKAROUND(Qt 6.4.2, unreported), two of them:
// - QWidget::close() of a top-level widget runs QWindow::close(), whose
//   QPlatformWindow::close() hands it to
//   QWindowSystemInterface::handleCloseEvent: the native window gets the
//   program's own close as a spontaneous event, as the window manager's.
//   Refused there, the tray menu's "Выход" would do nothing while a modal
//   window is open. The event that QWidgetWindow::closeEvent then sends the
//   widget is spontaneous only for the window manager's (Qt's private
//   QWindowPrivate::inClose tells it), so that one is judged. Can go: once
//   QWindow::close() sends its window a non-spontaneous event.
// - While the widget's close handler runs, QWidgetPrivate::handleClose takes
//   a further close as done without asking the widget, and QWindow::event
//   then destroys the native window under the widget: such a close is
//   stopped at the native window. Can go: once Qt refuses a close that
//   comes then.
bool refusesClose(QObject* watched, const QEvent* event)
{
    if (waitingWindow(watched))
        return event->spontaneous();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [watched](const QWidget* w) {
        const auto* form = dynamic_cast<const Form*>(w);
        return form && form->windowHandle() == watched && form->isClosing() && isWaiting(form);
    });
}

// Keeps the waiting windows as they are while a modal window is open: their
// input is swallowed (they keep their look, unlike disabled ones, as a modal
// box only makes the others wait); the window manager's requests to close,
// minimise or maximise them are refused or undone; and activating one of them
// hands the activation back to the modal window. The program's own changes
// to them, such as the tray menu's commands, go on.
class InputBlocker : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event of the program passes here while a modal window is
        // open, the clock's ticks among them: only these are looked at.
        switch (event->type()) {
        case QEvent::Close:
            if (!refusesClose(watched, event))
                return false;
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu: return inWaitingWindow(watched);
        case QEvent::WindowStateChange: {
            QWidget* window = waitingWindow(watched);
            if (!window || !event->spontaneous())
                return false;
            window->setWindowState(static_cast<QWindowStateChangeEvent*>(event)->oldState());
            bringToFront(currentModal());
            return true;
        }
        case QEvent::WindowActivate:
            if (waitingWindow(watched))
                bringToFront(currentModal());
            return false;
        default: return false;
        }
    }
};

void bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace

void execModal(QWidget* window)
{
    // A dialog of the whole program rather than of one window: the window
    // manager keeps it above all of the program's windows.
    window->setWindowModality(Qt::NonModal);
    window->winId();
    window->windowHandle()->setTransientParent(nullptr);

    QList<QPointer<QWidget>> waiting;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && isProgramWindow(w))
            waiting << w;
    // Above the waiting windows also when one of them stays on top.
    const bool onTop = !(window->windowFlags() & Qt::WindowStaysOnTopHint)
        && std::any_of(waiting.cbegin(), waiting.cend(),
            [](const QPointer<QWidget>& w) { return w->windowFlags() & Qt::WindowStaysOnTopHint; });
    if (onTop)
        setStaysOnTop(window, true);
    // One blocker for all the nested modal windows: it asks which is the
    // innermost.
    static InputBlocker blocker;
    if (g_modals.isEmpty())
        qApp->installEventFilter(&blocker);
    g_modals << window;
    g_waiting << waiting;
    tellWaiting();
    const auto restore = qScopeGuard([&] {
        g_modals.removeOne(window);
        g_waiting.removeLast();
        tellWaiting();
        if (g_modals.isEmpty())
            qApp->removeEventFilter(&blocker);
        if (onTop)
            setStaysOnTop(window, false);
    });

    QEventLoop loop;
    QuitOnHide quitOnHide(loop);
    window->installEventFilter(&quitOnHide);
    window->show();
    keepOffTaskbar(window);
    markModal(window);
    bringToFront(window);
    if (window->isVisible())
        loop.exec();
    window->removeEventFilter(&quitOnHide);
}

QWidget* currentModal()
{
    return g_modals.isEmpty() ? nullptr : g_modals.last();
}

} // namespace platform
