#pragma once

#include <QWidget>

namespace platform {

// A top-level window with a fixed client size and a single frame, centred on
// the primary screen at its first showing and left where it was afterwards.
class Form : public QWidget {
public:
    enum class Buttons { CloseOnly, MinimiseAndClose };

    Form(const QString& caption, QSize clientSize, Buttons buttons);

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

protected:
    // Runs while the window is still invisible, each time it is about to appear.
    virtual void FormShow() {}

private:
    bool shownBefore_ = false;
};

// The primary display's full size, task bar included.
QSize primaryScreenSize();

} // namespace platform
