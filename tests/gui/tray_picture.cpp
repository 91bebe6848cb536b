// Writes the icon as an X11 tray shows it in a slot of its size: the dial's
// picture at the side that fits, centred over the tray's background (a
// colour, or "transparent" in a tray that offers a visual with alpha). An
// OUT ending in .raw gets the pixels as such a tray's server holds them,
// 32-bit premultiplied in this machine's order.
// Usage: tray_picture startup|idle|armed WIDTH HEIGHT BACKGROUND OUT.png|OUT.raw

#include "pictures/Pictures.h"
#include "platform/desktop/TrayPicture.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QMap<QString, DialPicture> kinds{
        {"startup", DialPicture::StartUp}, {"idle", DialPicture::Idle}, {"armed", DialPicture::Armed}};
    if (args.size() != 6 || !kinds.contains(args[1])) {
        std::fprintf(
            stderr, "usage: tray_picture startup|idle|armed WIDTH HEIGHT BACKGROUND OUT.png|OUT.raw\n");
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
    if (!args[5].endsWith(QLatin1String(".raw")))
        return slot.convertToFormat(QImage::Format_RGB32).save(args[5]) ? 0 : 1;
    QSaveFile out(args[5]);
    const bool written = out.open(QIODevice::WriteOnly)
        && out.write(reinterpret_cast<const char*>(slot.constBits()), slot.sizeInBytes())
            == slot.sizeInBytes();
    return written && out.commit() ? 0 : 1;
}
