#include "platform/desktop/x11/XEmbedIcon.h"

#include "platform/desktop/TrayPicture.h"
#include "platform/desktop/x11/Xcb.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QtEndian>

namespace platform {

using x11::atom;
using x11::owned;

namespace {

// The system tray protocol's and XEmbed's numbers.
constexpr uint32_t kRequestDock = 0;
constexpr uint32_t kXEmbedVersion = 0;
constexpr uint32_t kXEmbedMapped = 1;
// The side the icon asks for until the tray sets its own, GNOME's as Qt's.
constexpr uint16_t kFirstSide = 22;
constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kRightButton = 3;
constexpr uint16_t kAnyButton
    = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;

// A place in the X server's pixels as Qt's coordinates: Qt keeps each
// screen's origin and scales what lies beyond it.
QPoint fromNative(QPoint native)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        if (QRect(logical.topLeft(), logical.size() * ratio).contains(native))
            return logical.topLeft() + (native - logical.topLeft()) / ratio;
    }
    return native;
}

// Images travel in the server's byte order, QImage's pixels are words of
// this machine's: the same both ways.
void toOtherOrderIfNeeded(xcb_connection_t* c, QImage& image)
{
    const bool serverBigEndian = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    if (serverBigEndian == (Q_BYTE_ORDER == Q_BIG_ENDIAN))
        return;
    auto* pixels = reinterpret_cast<quint32*>(image.bits());
    for (qsizetype i = 0; i < image.sizeInBytes() / 4; ++i)
        pixels[i] = qbswap(pixels[i]);
}

uint8_t depthOfVisual(xcb_connection_t* c, xcb_visualid_t visual)
{
    const xcb_screen_t* screen = x11::screenOf(c);
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == visual)
                return depths.data->depth;
        }
    }
    return 0;
}

} // namespace

XEmbedIcon::XEmbedIcon(QObject* parent)
    : Tray(parent)
    , tipDelay_(new QTimer(this))
{
    // As the program's other tips wait; by then Qt has also delivered the
    // leave of the window the pointer came from, at which a tip shown
    // before would close.
    tipDelay_->setSingleShot(true);
    tipDelay_->setInterval(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    connect(tipDelay_, &QTimer::timeout, this, &XEmbedIcon::showTip);
    connection_ = x11::connection();
    if (!connection_)
        return;
    xcb_connection_t* c = connection_;
    const xcb_screen_t* screen = x11::screenOf(c);
    root_ = screen->root;
    rootDepth_ = screen->root_depth;
    rootVisual_ = screen->root_visual;
    traySelection_ = atom(c, ("_NET_SYSTEM_TRAY_S" + QByteArray::number(x11::screenNumber())).constData());
    managerAtom_ = atom(c, "MANAGER");
    opcodeAtom_ = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    xembedInfoAtom_ = atom(c, "_XEMBED_INFO");
    visualAtom_ = atom(c, "_NET_SYSTEM_TRAY_VISUAL");
    // Listening first: a tray that starts from now on is heard of.
    QCoreApplication::instance()->installNativeEventFilter(this);
    const auto owner
        = owned(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, traySelection_), nullptr));
    watchTray(owner ? owner->owner : XCB_NONE);
}

XEmbedIcon::~XEmbedIcon()
{
    if (!connection_)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // Going, it tells nobody that it leaves the tray.
    blockSignals(true);
    undock();
}

void XEmbedIcon::setPicture(const QIcon& picture)
{
    picture_ = picture;
    paint();
}

void XEmbedIcon::setToolTip(const QString& tip)
{
    tip_ = tip;
    if (hovered_ && !tipDelay_->isActive())
        showTip();
}

void XEmbedIcon::setWanted(bool wanted)
{
    wanted_ = wanted;
    if (wanted)
        dock();
    else
        undock();
}

void XEmbedIcon::watchTray(uint32_t manager)
{
    undock();
    manager_ = XCB_NONE;
    if (manager != XCB_NONE) {
        // Its end comes as its window's destruction. A tray that has
        // already ended refuses this; a new one will announce itself.
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_connection_t* c = connection_;
        const auto refused = owned(xcb_request_check(
            c, xcb_change_window_attributes_checked(c, manager, XCB_CW_EVENT_MASK, &events)));
        if (!refused)
            manager_ = manager;
    }
    dock();
}

void XEmbedIcon::dock()
{
    if (!wanted_ || manager_ == XCB_NONE || window_ != XCB_NONE)
        return;
    xcb_connection_t* c = connection_;
    // A tray with a visual of its own that has alpha shows the picture's
    // over whatever it draws; in any other the window shows the tray's
    // background through (ParentRelative) and the picture is blended over
    // it, as Qt 6.4 does for its own icon.
    const QList<uint32_t> offered = x11::property(c, manager_, visualAtom_, XCB_ATOM_VISUALID);
    argb_ = !offered.isEmpty() && depthOfVisual(c, offered[0]) == 32;
    const xcb_visualid_t visual = argb_ ? offered[0] : rootVisual_;
    depth_ = argb_ ? 32 : rootDepth_;
    xcb_create_window_value_list_t values{};
    uint32_t mask = XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    if (argb_) {
        colormap_ = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap_, root_, visual);
        values.background_pixel = 0;
        values.colormap = colormap_;
        mask |= XCB_CW_BACK_PIXEL | XCB_CW_COLORMAP;
    } else {
        values.background_pixmap = XCB_BACK_PIXMAP_PARENT_RELATIVE;
        mask |= XCB_CW_BACK_PIXMAP;
    }
    values.border_pixel = 0;
    // Kept from the window manager: when a tray ends, the server puts the
    // icon back on the root, mapped, until it is destroyed here.
    values.override_redirect = 1;
    values.event_mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
        | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW
        | XCB_EVENT_MASK_LEAVE_WINDOW;
    window_ = xcb_generate_id(c);
    xcb_create_window_aux(c, depth_, window_, root_, 0, 0, kFirstSide, kFirstSide, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, &values);
    size_ = QSize(kFirstSide, kFirstSide);
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window_, 0, nullptr);

    const uint32_t xembedInfo[] = {kXEmbedVersion, kXEmbedMapped};
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window_, xembedInfoAtom_, xembedInfoAtom_, 32, 2, xembedInfo);
    // Trays size the icon from its least size (trayer gives one without it
    // a single column): flags PMinSize, then the fields up to it.
    constexpr uint32_t kMinSize = 1u << 4;
    const uint32_t sizeHints[18] = {kMinSize, 0, 0, 0, 0, kFirstSide, kFirstSide};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
        32, 18, sizeHints);
    // Named as Qt names the program's other windows.
    const QByteArray instance = QFileInfo(QCoreApplication::arguments().value(0)).fileName().toLocal8Bit();
    const QByteArray wmClass = instance + '\0' + QCoreApplication::applicationName().toLocal8Bit() + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        uint32_t(wmClass.size()), wmClass.constData());

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = manager_;
    request.type = opcodeAtom_;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = kRequestDock;
    request.data.data32[2] = window_;
    xcb_send_event(c, 0, manager_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(c);
}

void XEmbedIcon::undock()
{
    if (window_ == XCB_NONE)
        return;
    hideTip();
    pressed_ = 0;
    xcb_connection_t* c = connection_;
    xcb_free_gc(c, gc_);
    xcb_destroy_window(c, window_);
    if (colormap_ != XCB_NONE)
        xcb_free_colormap(c, colormap_);
    xcb_flush(c);
    window_ = gc_ = colormap_ = XCB_NONE;
    embedded_ = mapped_ = false;
    updateDocked();
}

void XEmbedIcon::updateDocked()
{
    const bool docked = window_ != XCB_NONE && embedded_ && mapped_;
    if (docked == docked_)
        return;
    docked_ = docked;
    emit shownChanged();
}

bool XEmbedIcon::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Qt listens to the root window's structure, which carries a tray's
    // announcement, and passes on every event, also those of the icon's
    // window, which it does not know.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* announced = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (announced->type == managerAtom_ && announced->format == 32
            && announced->data.data32[1] == traySelection_ && announced->data.data32[2] != manager_)
            watchTray(announced->data.data32[2]);
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (manager_ != XCB_NONE
            && reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == manager_)
            watchTray(XCB_NONE);
        break;
    case XCB_REPARENT_NOTIFY: {
        const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (window_ == XCB_NONE || moved->window != window_)
            break;
        embedded_ = moved->parent != root_;
        // Back on the root, the tray has let the icon go or ended: it is
        // never left there, and waits for the next tray.
        if (!embedded_)
            undock();
        updateDocked();
        break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
        // Both have the window at the same place.
        if (window_ != XCB_NONE
            && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_) {
            mapped_ = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            updateDocked();
        }
        break;
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        const QSize size(configured->width, configured->height);
        if (window_ != XCB_NONE && configured->window == window_ && size != size_) {
            size_ = size;
            paint();
        }
        break;
    }
    case XCB_EXPOSE: {
        const auto* exposed = reinterpret_cast<const xcb_expose_event_t*>(event);
        if (window_ != XCB_NONE && exposed->window == window_ && exposed->count == 0)
            paint();
        break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: pointerEvent(event); break;
    default: break;
    }
    return false;
}

void XEmbedIcon::pointerEvent(const void* event)
{
    // Enter, leave, press and release share their layout.
    const auto* pointer = static_cast<const xcb_button_press_event_t*>(event);
    if (window_ == XCB_NONE || pointer->event != window_)
        return;
    const uint8_t button = pointer->detail;
    const uint32_t bit = 1u << button;
    const uint8_t type = pointer->response_type & 0x7f;
    switch (type) {
    case XCB_ENTER_NOTIFY:
        // Only when the pointer comes onto the icon, as Qt's tips show
        // after a move: not when a menu or a grab lets it go there, nor
        // while a button held down elsewhere drags it over.
        pointer_ = QPoint(pointer->root_x, pointer->root_y);
        hovered_ = static_cast<const xcb_enter_notify_event_t*>(event)->mode == XCB_NOTIFY_MODE_NORMAL
            && !(pointer->state & kAnyButton);
        if (hovered_)
            tipDelay_->start();
        break;
    case XCB_LEAVE_NOTIFY:
    case XCB_BUTTON_PRESS:
        hideTip();
        if (type == XCB_BUTTON_PRESS && (button == kLeftButton || button == kRightButton))
            pressed_ |= bit;
        break;
    case XCB_BUTTON_RELEASE: {
        // The press grabbed the pointer: its release comes here wherever
        // it is, and counts only over the icon.
        const bool pressedHere = pressed_ & bit;
        pressed_ &= ~bit;
        if (!pressedHere || !QRect(QPoint(0, 0), size_).contains(pointer->event_x, pointer->event_y))
            break;
        if (button == kLeftButton)
            emit clicked();
        else
            emit menuRequested(fromNative(QPoint(pointer->root_x, pointer->root_y)));
        break;
    }
    default: break;
    }
}

void XEmbedIcon::showTip()
{
    if (tip_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(fromNative(pointer_), tip_);
}

void XEmbedIcon::hideTip()
{
    if (hovered_ && !tipDelay_->isActive() && !tip_.isEmpty())
        QToolTip::hideText();
    tipDelay_->stop();
    hovered_ = false;
}

void XEmbedIcon::paint()
{
    if (!docked_ || size_.isEmpty())
        return;
    xcb_connection_t* c = connection_;
    const int width = size_.width();
    const int height = size_.height();
    QImage frame;
    if (argb_) {
        frame = QImage(size_, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
    } else {
        // The tray's background as the cleared window shows it.
        xcb_clear_area(c, 0, window_, 0, 0, 0, 0);
        xcb_generic_error_t* error = nullptr;
        const auto shown = owned(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0, width, height, ~0u), &error));
        std::free(error);
        if (!shown || xcb_get_image_data_length(shown.get()) != width * height * 4)
            return;
        QImage background(xcb_get_image_data(shown.get()), width, height, QImage::Format_RGB32);
        frame = background.copy();
        toOtherOrderIfNeeded(c, frame);
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    const int side = qMin(width, height);
    QPainter painter(&frame);
    painter.drawImage(QPoint((width - side) / 2, (height - side) / 2), trayPicture(picture_, side));
    painter.end();
    toOtherOrderIfNeeded(c, frame);
    // In strips that fit in a request.
    const auto line = uint32_t(frame.bytesPerLine());
    const auto longest = xcb_get_maximum_request_length(c) * 4 - uint32_t(sizeof(xcb_put_image_request_t));
    const int rows = qMax(1, int(longest / line));
    for (int y = 0; y < height; y += rows) {
        const int strip = qMin(rows, height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, uint16_t(width), uint16_t(strip), 0,
            int16_t(y), 0, depth_, strip * line, frame.constScanLine(y));
    }
    xcb_flush(c);
}

Tray* makeX11Tray(QObject* parent)
{
    return new XEmbedIcon(parent);
}

} // namespace platform
