#include "alarm/Alarm.h"

#include "alarm/RxClock.h"
#include "platform/desktop/Files.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/RepeatTimer.h"

#include <QDir>
#include <QScopedValueRollback>

QString SignalFilePath(const QString& name)
{
    return QStringLiteral("wav") + QDir::separator() + name + QStringLiteral(".wav");
}

QString missingSoundText(const QString& path)
{
    return QStringLiteral("Не найден файл сигнала - ") + path + QLatin1Char('!');
}

Alarm::Alarm(TRxClock* clock, QObject* parent)
    : QObject(parent)
    , Timer1(new platform::RepeatTimer(this))
    , clock_(clock)
{
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &platform::RepeatTimer::OnTimer, this, platform::guarded([this] { Timer1Timer(); }));
}

std::optional<QString> Alarm::refusal(const AlarmActions& actions)
{
    if (!actions.ring && !actions.message)
        return QStringLiteral("Необходимо указать ДЕЙСТВИЕ");
    // A file system that does not answer may be back by the time it rings;
    // if not, the ring sounds the tone.
    if (platform::lookUpFile(actions.soundPath) == platform::FileLook::Missing)
        return missingSoundText(actions.soundPath);
    return std::nullopt;
}

void Alarm::arm(TimeParts target, const AlarmActions& actions)
{
    clock_->setAlarmHour(quint8(target.hour));
    clock_->setAlarmMinute(quint8(target.minute));
    clock_->setAlarmSecond(quint8(target.second));
    clock_->AlarmEnabled = true;

    actions_ = actions;
    Timer1->setEnabled(false);
    leaveFired(State::Armed);
    emit armedChanged(
        true, QStringLiteral("Будильник на %1:%2:%3").arg(target.hour).arg(target.minute).arg(target.second));
}

void Alarm::disarm()
{
    clock_->AlarmEnabled = false;
    Timer1->setEnabled(false);
    leaveFired(State::Disarmed);
    emit armedChanged(false, QString());
}

void Alarm::leaveFired(State state)
{
    const bool wasFired = state_ == State::Fired;
    state_ = state;
    if (wasFired)
        emit ringingEnded();
}

void Alarm::fire()
{
    // One arming fires once.
    clock_->AlarmEnabled = false;
    state_ = State::Fired;
    emit fired();
    if (actions_.ring) {
        Timer1Timer();
        // The first ring lets pending events run: a disarm among them ends
        // the ringing here, before the repeats start.
        if (RingArmed()) {
            Timer1->setInterval(ringDelay_ * 1000);
            Timer1->setEnabled(true);
        }
    }
    if (actions_.message)
        emit showMessage();
}

void Alarm::Timer1Timer()
{
    const std::optional<QString> path = ringPath();
    if (!path)
        return;
    emit ring(*path);
    // A disarm waiting in the queue takes effect before the decision below.
    platform::Application::processMessages();
    if (!RingArmed())
        Timer1->setEnabled(false);
}

std::optional<QString> Alarm::ringPath()
{
    switch (platform::lookUpFile(actions_.soundPath)) {
    case platform::FileLook::Found: return actions_.soundPath;
    case platform::FileLook::NoAnswer:
        // The player would wait for that file system as well.
        return QString();
    case platform::FileLook::Missing: break;
    }
    // A ring that falls due while an earlier ring's error is shown reports
    // nothing, so error boxes never pile up.
    if (!ringErrorOpen_) {
        const QScopedValueRollback<bool> open(ringErrorOpen_, true);
        emit ringFailed(missingSoundText(actions_.soundPath));
    }
    return std::nullopt;
}
