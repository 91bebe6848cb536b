#include "platform/Modal.h"

#include "platform/Form.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QWindow>

namespace platform {

namespace {

QList<QWidget*> g_modals;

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

// Swallows the user's input to the given windows. They keep their look,
// unlike disabled ones, as a modal box only makes the others wait.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QList<QPointer<QWidget>> windows)
        : windows_(std::move(windows))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu: break;
        default: return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && windows_.contains(widget->window());
    }

private:
    QList<QPointer<QWidget>> windows_;
};

bool isProgramWindow(const QWidget* w)
{
    return dynamic_cast<const Form*>(w) || qobject_cast<const QDialog*>(w);
}

} // namespace

void execModal(QWidget* window)
{
    // Kept above the window that was active, as a dialog of it.
    QWidget* owner = QApplication::activeWindow();
    window->setWindowModality(Qt::NonModal);
    window->winId();
    if (owner && owner != window && owner->isVisible())
        window->windowHandle()->setTransientParent(owner->windowHandle());

    QList<QPointer<QWidget>> waiting;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && isProgramWindow(w))
            waiting << w;
    InputBlocker blocker(waiting);
    qApp->installEventFilter(&blocker);
    g_modals << window;
    const auto restore = qScopeGuard([&] {
        g_modals.removeOne(window);
        qApp->removeEventFilter(&blocker);
    });

    QEventLoop loop;
    QuitOnHide quitOnHide(loop);
    window->installEventFilter(&quitOnHide);
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isVisible())
        loop.exec();
    window->removeEventFilter(&quitOnHide);
}

QWidget* currentModal()
{
    return g_modals.isEmpty() ? nullptr : g_modals.last();
}

} // namespace platform
