#include "platform/desktop/TrayPicture.h"

#include <QPainter>
#include <QPixmap>

namespace platform {

QImage trayPicture(const QIcon& icon, int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (size <= 0 || icon.isNull())
        return picture;
    // QIcon never scales up: a larger size gets the largest picture, drawn
    // to the size here.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pixmap = icon.pixmap(QSize(size, size));
    const QSize drawn = pixmap.size().scaled(size, size, Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint((size - drawn.width()) / 2, (size - drawn.height()) / 2), drawn), pixmap);
    painter.end();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace platform
