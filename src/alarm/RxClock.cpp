#include "alarm/RxClock.h"

#include "platform/desktop/LocalClock.h"
#include "platform/toolkit/Accessible.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Error.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

using platform::LocalClock;

namespace {
constexpr int kCells = 8;
constexpr int kBevels = 2; // outer raised and inner lowered, one pixel each
} // namespace

TRxClock::TRxClock(QWidget* parent)
    : QWidget(parent)
    , shown_(LocalClock::timeOfDay())
    , separator_(platform::timeSeparator())
{
    // Screen readers read the shown time when they ask; announcing every
    // tick would have them speak each second.
    platform::provideAccessible<TRxClock, platform::TextInterface<TRxClock, &TRxClock::faceText>>();
    setFont(platform::sansFont(16, true));
    // Single shot, restarted once a tick has run: ticks never overlap and
    // never pile up, also while the alarm handler runs a modal loop.
    pacer_.setSingleShot(true);
    pacer_.setInterval(kTickMs);
    connect(&pacer_, &QTimer::timeout, this, [this] {
        platform::runGuarded([this] { tick(); });
        pacer_.start();
    });
    pacer_.start();
}

void TRxClock::setAlarmHour(quint8 hour)
{
    setAlarmTime(hour, alarm_.minute(), alarm_.second());
}
void TRxClock::setAlarmMinute(quint8 minute)
{
    setAlarmTime(alarm_.hour(), minute, alarm_.second());
}
void TRxClock::setAlarmSecond(quint8 second)
{
    setAlarmTime(alarm_.hour(), alarm_.minute(), second);
}

void TRxClock::setAlarmTime(int hour, int minute, int second)
{
    if (hour > 23 || minute > 59 || second > 59) {
        throw platform::Error(QStringLiteral("Неверное время сигнала %1:%2:%3")
                                  .arg(hour)
                                  .arg(minute, 2, 10, QLatin1Char('0'))
                                  .arg(second, 2, 10, QLatin1Char('0')));
    }
    alarm_ = QTime(hour, minute, second);
    alarmWaiting_ = aheadOfAlarm(LocalClock::timeOfDay());
}

bool TRxClock::aheadOfAlarm(QTime now) const
{
    return now < alarm_ || alarm_ == QTime(0, 0);
}

void TRxClock::checkAlarm(QTime now)
{
    const bool matches
        = now.hour() == alarm_.hour() && now.minute() == alarm_.minute() && now.second() >= alarm_.second();
    if (AlarmEnabled && matches) {
        if (alarmWaiting_) {
            alarmWaiting_ = false;
            emit OnAlarm(this);
        }
        return;
    }
    alarmWaiting_ = aheadOfAlarm(now);
}

void TRxClock::tick()
{
    const QTime now = LocalClock::timeOfDay();
    // Only the cells that changed; the rest of the face stays as drawn.
    QRegion changed;
    if (now.hour() != shown_.hour()) {
        changed = rect();
    } else {
        if (now.second() != shown_.second())
            changed += cellRect(6).united(cellRect(7));
        if (now.minute() != shown_.minute())
            changed += cellRect(3).united(cellRect(4));
    }
    shown_ = now;
    // Painted at once: a queued update would wake the event loop once more.
    if (!changed.isEmpty())
        repaint(changed);
    checkAlarm(now);
}

QSize TRxClock::cellSize() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('8')), metrics.height()};
}

QRect TRxClock::cellRect(int index) const
{
    const QSize cell = cellSize();
    // Face edges as right/bottom-exclusive coordinates, halves truncated.
    const int faceLeft = kBevels, faceTop = kBevels;
    const int faceRight = width() - kBevels, faceBottom = height() - kBevels;
    const int left = (faceLeft + faceRight - kCells * cell.width()) / 2;
    const int top = (faceTop + faceBottom - cell.height()) / 2;
    return QRect(left + index * cell.width(), top, cell.width(), cell.height());
}

QString TRxClock::faceText() const
{
    return shown_.toString(QStringLiteral("HH")) + separator_ + shown_.toString(QStringLiteral("mm"))
        + separator_ + shown_.toString(QStringLiteral("ss"));
}

const QPixmap& TRxClock::glyph(QChar character)
{
    auto cached = glyphs_.find(character.unicode());
    if (cached != glyphs_.end() && cached->devicePixelRatio() == devicePixelRatio())
        return *cached;
    const QSize cell = cellSize();
    QPixmap picture(cell * devicePixelRatio());
    picture.setDevicePixelRatio(devicePixelRatio());
    picture.fill(palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(QPoint(), cell), Qt::AlignCenter, QString(character));
    return *glyphs_.insert(character.unicode(), picture);
}

void TRxClock::paintEvent(QPaintEvent* event)
{
    // Qt clips to the requested region: a tick's repaint touches only its cells.
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window));

    const QRect outer = rect().adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    auto bevel = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    bevel(outer, colours.color(QPalette::Light), colours.color(QPalette::Dark));
    bevel(inner, colours.color(QPalette::Dark), colours.color(QPalette::Light));

    const QString text = faceText();
    for (int i = 0; i < kCells && i < text.size(); ++i) {
        const QRect cell = cellRect(i);
        if (event->region().intersects(cell))
            painter.drawPixmap(cell.topLeft(), glyph(text[i]));
    }
}

void TRxClock::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LocaleChange:
        separator_ = platform::timeSeparator();
        update();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange: glyphs_.clear(); break;
    default: break;
    }
    QWidget::changeEvent(event);
}

void TRxClock::setHint(const QString& hint)
{
    hint_ = hint;
    updateHint();
}

void TRxClock::setShowHint(bool show)
{
    showHint_ = show;
    updateHint();
}

void TRxClock::updateHint()
{
    platform::setHint(this, showHint_ ? hint_ : QString());
}
