#pragma once

#include "platform/desktop/Tray.h"

#include <QAbstractNativeEventFilter>
#include <QSize>

#include <cstdint>

class QTimer;
struct xcb_connection_t;

namespace platform {

// The program's icon in an X11 notification area (the freedesktop system
// tray protocol: a small window of its own that the tray docks). It docks
// whenever it is wanted and a tray runs, also into a tray that starts or
// restarts later, and waits for one otherwise. Clicks count at the release,
// and only a release over the icon that follows a press on it.
// A right click asks for the menu at the release's position.
class XEmbedIcon : public Tray, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XEmbedIcon(QObject* parent);
    ~XEmbedIcon() override;

    void setPicture(const QIcon& picture) override;
    void setToolTip(const QString& tip) override;
    void setWanted(bool wanted) override;
    // Whether a running tray holds the icon now.
    bool isShown() const override { return docked_; }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // An xcb_generic_event_t of the pointer.
    void pointerEvent(const void* event);
    void watchTray(uint32_t manager);
    void dock();
    void undock();
    void updateDocked();
    void paint();
    void showTip();
    void hideTip();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint8_t rootDepth_ = 0;
    uint32_t rootVisual_ = 0;
    // Atoms: the tray's selection and its announcement, the dock request,
    // the XEmbed state, the tray's visual.
    uint32_t traySelection_ = 0;
    uint32_t managerAtom_ = 0;
    uint32_t opcodeAtom_ = 0;
    uint32_t xembedInfoAtom_ = 0;
    uint32_t visualAtom_ = 0;

    bool wanted_ = false;
    // The running tray's manager window, whose end is watched.
    uint32_t manager_ = 0;
    // The icon's window, from the dock request until the tray lets it go.
    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    uint32_t colormap_ = 0;
    bool argb_ = false;
    uint8_t depth_ = 0;
    bool embedded_ = false;
    bool mapped_ = false;
    bool docked_ = false;
    QSize size_;

    QIcon picture_;
    QString tip_;
    // Shows the tip once the pointer has rested on the icon.
    QTimer* tipDelay_;
    bool hovered_ = false;
    QPoint pointer_;
    // The buttons pressed on the icon, as X numbers them (bit 1 left, 3 right).
    uint32_t pressed_ = 0;
};

} // namespace platform
