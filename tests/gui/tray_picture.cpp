// Writes the icon as an X11 tray shows it in a slot of its size: the dial's
// picture at the side that fits, centred over the tray's background.
// Usage: tray_picture startup|idle|armed WIDTH HEIGHT #RRGGBB OUT.png

#include "pictures/Pictures.h"
#include "platform/desktop/TrayPicture.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QMap<QString, DialPicture> kinds{
        {"startup", DialPicture::StartUp}, {"idle", DialPicture::Idle}, {"armed", DialPicture::Armed}};
    if (args.size() != 6 || !kinds.contains(args[1])) {
        std::fprintf(stderr, "usage: tray_picture startup|idle|armed WIDTH HEIGHT #RRGGBB OUT.png\n");
        return 2;
    }
    const int width = args[2].toInt();
    const int height = args[3].toInt();
    QImage slot(width, height, QImage::Format_ARGB32_Premultiplied);
    slot.fill(QColor(args[4]));
    const int side = qMin(width, height);
    QPainter painter(&slot);
    painter.drawImage(QPoint((width - side) / 2, (height - side) / 2),
        platform::trayPicture(QIcon(dialPicture(kinds[args[1]])), side));
    painter.end();
    return slot.convertToFormat(QImage::Format_RGB32).save(args[5]) ? 0 : 1;
}
