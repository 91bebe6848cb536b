#include "pictures/Pictures.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

constexpr int kSize = 32;

// Made at the screen's pixel density, so that the pictures stay sharp on a
// scaled screen; drawing goes on in device-independent pixels.
QPixmap canvas(const QColor& background)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap picture(QSize(kSize, kSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(background);
    return picture;
}

} // namespace

QPixmap dialPicture(DialPicture kind)
{
    const int rim = kind == DialPicture::StartUp ? 1 : 2;
    const QColor face = kind == DialPicture::Armed ? QColor(0, 255, 0) : QColor(Qt::white);

    QPixmap picture = canvas(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF dial(rim / 2.0, rim / 2.0, kSize - rim, kSize - rim);
    painter.setPen(QPen(Qt::black, rim));
    painter.setBrush(face);
    painter.drawEllipse(dial);

    // Long hand to 12, short thick hand to about half past one.
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, QPointF(centre.x(), 5));
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(6, -6));
    return picture;
}

QPixmap stopPicture()
{
    QPixmap picture = canvas(QColor(192, 192, 192));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(96, 96, 96));
    painter.drawEllipse(QRectF(4, 4, 27, 27));
    painter.setPen(QPen(QColor(128, 0, 0), 2));
    painter.setBrush(QColor(230, 0, 0));
    painter.drawEllipse(QRectF(2, 2, 26, 26));

    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 10), QPointF(20, 20));
    painter.drawLine(QPointF(20, 10), QPointF(10, 20));
    return picture;
}
