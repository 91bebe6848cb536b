#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

class QWidget;

namespace platform {

// What the program asks of an X11 window manager beyond Qt's reach. On other
// display servers, or without a window manager, these do nothing.

// Takes a window that has just been shown off the task bar: only the main
// window has an entry there.
void skipTaskbar(QWidget* window);

// Tells the window manager that a window that has just been shown is modal
// for the window it is transient for: it then hands that window's
// activation to this one and keeps this one above it.
void markModal(QWidget* window);

// The frame the window manager will put around a window that is not shown
// yet, as far as it tells; no margins when it does not.
QMargins expectedFrame(QWidget* window);

// Whether an X11 notification area (a system tray that docks icons in
// windows of their own) runs on the screen.
bool systemTrayRunning();

// Raises started() whenever an X11 notification area starts on the screen:
// its manager announces itself on the root window.
class SystemTrayStarts : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit SystemTrayStarts(QObject* parent);
    ~SystemTrayStarts() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void started();

private:
    unsigned manager_ = 0;
    unsigned traySelection_ = 0;
};

} // namespace platform
