#pragma once

#include <QAccessible>
#include <QWidget>

namespace platform {

// A top-level window with a fixed client size and a single frame, its frame
// centred on the primary screen at its first showing and left where it was
// afterwards.
class Form : public QWidget {
    Q_OBJECT
public:
    // The main window can be minimised; a secondary window has the close
    // button only and no task-bar entry of its own.
    enum class Buttons { CloseOnly, MinimiseAndClose };

    // The role tells screen readers what kind of window it is: a main
    // window, a dialog, or an alert that wants the user's attention.
    Form(const QString& caption, QSize clientSize, Buttons buttons,
        QAccessible::Role role = QAccessible::Window);

    QAccessible::Role accessibleRole() const { return role_; }

    // The frame follows at once: frameGeometry() read right after includes it.
    void setClientSize(QSize size);

    // Shows the window and returns when it is closed; the program's other
    // windows take no input meanwhile. A window already on screen is refused
    // with an error.
    void showModal();
    // Shows the window beside the others, or only brings it to the front when
    // it is already on screen.
    void showModeless();

    void setVisible(bool visible) override;

    // Whether its close handler runs, which may be waiting in a box for an
    // answer.
    bool isClosing() const { return closing_; }

protected:
    // Runs while the window is still invisible, each time it is about to appear.
    virtual void FormShow() {}

    bool event(QEvent* event) override;

private:
    QAccessible::Role role_;
    Buttons buttons_;
    bool shownBefore_ = false;
    bool closing_ = false;
};

// Takes a window that has just been shown off the task bar, where only the
// main window has an entry, and undoes the window manager's minimising of
// it: minimised without an entry, it could not be brought back.
void keepOffTaskbar(QWidget* window);

// Keeps a top-level window above others, or releases it, in place: the
// window is not re-created, moved, resized, hidden or activated.
void setStaysOnTop(QWidget* window, bool onTop);

// The primary display's full size, task bar included.
QSize primaryScreenSize();

} // namespace platform
