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

    void setVisible(bool visible) override;

private:
    bool shownBefore_ = false;
};

// The primary display's full size, task bar included.
QSize primaryScreenSize();

} // namespace platform
