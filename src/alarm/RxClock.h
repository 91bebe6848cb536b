#pragma once

#include <QHash>
#include <QPixmap>
#include <QTime>
#include <QTimer>
#include <QWidget>

// The digital clock strip with the program's one alarm time. It ticks every
// 450 ms on the interface thread and raises OnAlarm at most once each time
// the alarm time is reached.
class TRxClock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 450;

    explicit TRxClock(QWidget* parent);

    quint8 AlarmHour() const { return quint8(alarm_.hour()); }
    quint8 AlarmMinute() const { return quint8(alarm_.minute()); }
    quint8 AlarmSecond() const { return quint8(alarm_.second()); }
    // Each replaces one element of the alarm time; an out-of-range result is
    // refused with an error and changes nothing.
    void setAlarmHour(quint8 hour);
    void setAlarmMinute(quint8 minute);
    void setAlarmSecond(quint8 second);

    // A plain value: the next tick is the first to act on it.
    bool AlarmEnabled = false;

    QString Hint() const { return hint_; }
    void setHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void setShowHint(bool show);

    // One tick: read the time, redraw what changed, check the alarm.
    void tick();

    // The character cell of the eight-character face, 0 to 7.
    QRect cellRect(int index) const;
    // The time as the face shows it, such as 07:05:09.
    QString faceText() const;

signals:
    void OnAlarm(TRxClock* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setAlarmTime(int hour, int minute, int second);
    void checkAlarm(QTime now);
    bool aheadOfAlarm(QTime now) const;
    QSize cellSize() const;
    const QPixmap& glyph(QChar character);
    void updateHint();

    QTimer pacer_;
    QTime shown_;
    QTime alarm_{0, 0, 0};
    bool alarmWaiting_ = true;
    QString hint_;
    bool showHint_ = false;
    QString separator_;
    // Each character drawn once into a cell of its own, so that a tick only
    // copies the changed cells instead of laying out text.
    QHash<char16_t, QPixmap> glyphs_;
};
