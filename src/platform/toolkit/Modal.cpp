#include "platform/toolkit/Modal.h"

#include "platform/desktop/WindowManager.h"
#include "platform/toolkit/Controls.h"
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

// Keeps the given windows as they are while a modal window is open: their
// input is swallowed (they keep their look, unlike disabled ones, as a modal
// box only makes the others wait); the window manager's requests to close,
// minimise or maximise them are refused or undone; and activating one of them
// hands the activation back to the modal window. The program's own changes
// to them, such as the tray menu's commands, go on.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QList<QPointer<QWidget>> windows)
        : windows_(std::move(windows))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event of the program passes here while a modal window is
        // open, the clock's ticks among them: only these are looked at.
        switch (event->type()) {
        case QEvent::Close:
            // The window manager's close reaches the native window first, and
            // there it would end the window even while its widget refuses.
            if (!event->spontaneous()
                || !std::any_of(windows_.cbegin(), windows_.cend(),
                    [watched](const QPointer<QWidget>& w) { return w && w->windowHandle() == watched; }))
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
        case QEvent::ContextMenu: return waiting(watched);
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

private:
    // Whether the object is a widget of one of the waiting windows.
    bool waiting(QObject* watched) const
    {
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget && windows_.contains(widget->window());
    }

    // The waiting window that the object is, if it is one.
    QWidget* waitingWindow(QObject* watched) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->isWindow() && windows_.contains(widget) ? widget : nullptr;
    }

    QList<QPointer<QWidget>> windows_;
};

void bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

bool isProgramWindow(const QWidget* w)
{
    return dynamic_cast<const Form*>(w) || qobject_cast<const QDialog*>(w);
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
    InputBlocker blocker(waiting);
    qApp->installEventFilter(&blocker);
    g_modals << window;
    const auto restore = qScopeGuard([&] {
        g_modals.removeOne(window);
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
