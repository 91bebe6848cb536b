#pragma once

#include "alarm/TimeEntry.h"

#include <QObject>
#include <QString>
#include <optional>

class TRxClock;

namespace platform {
class RepeatTimer;
}

// The sound file of a name in the sound list, relative to the working
// directory: "wav" + separator + name + ".wav".
QString SignalFilePath(const QString& name);

// The error shown when there is no sound file at a path.
QString missingSoundText(const QString& path);

// What a fired alarm does, as chosen at arming.
struct AlarmActions {
    bool ring = false;    // ring now and again every RingDelay seconds
    bool message = false; // show the alarm message window
    QString soundPath;    // checked at arming whatever the actions
};

// The program's one alarm: armed with a target time and its actions, fired
// by the clock's alarm event, ringing every RingDelay seconds until it is
// disarmed. The windows show what its signals say.
class Alarm : public QObject {
    Q_OBJECT
public:
    enum class State { Disarmed, Armed, Fired };

    // The alarm sets the clock's alarm time and switch; the clock's alarm
    // event is to be passed to fire().
    explicit Alarm(TRxClock* clock, QObject* parent = nullptr);

    // Why arming with these actions is refused, as the error box says it;
    // nothing when arming may go on.
    static std::optional<QString> refusal(const AlarmActions& actions);

    // Arms anew, also an alarm that is armed or ringing: its ringing stops.
    void arm(TimeParts target, const AlarmActions& actions);
    // Harmless when nothing is armed.
    void disarm();
    // The clock reached the target: ring at once and every RingDelay
    // seconds, and show the message, as the actions say.
    void fire();
    // Ring once: the repeat timer's expiry, and the first ring at firing.
    void Timer1Timer();

    State state() const { return state_; }
    // Whether the armed alarm rings: the ringing goes on only while it holds.
    bool RingArmed() const { return state_ != State::Disarmed && actions_.ring; }
    // Seconds between rings, read at firing.
    int RingDelay() const { return ringDelay_; }
    void setRingDelay(int seconds) { ringDelay_ = seconds; }

    platform::RepeatTimer* const Timer1; // repeats the ring while it rings

signals:
    // Armed, with the alarm text "Будильник на H:M:S", or disarmed, with
    // an empty text.
    void armedChanged(bool armed, const QString& alarmText);
    void fired();
    // Play this file now, cutting off any sound still playing; an empty
    // path when the file system did not answer in time: the tone.
    void ring(const QString& path);
    // A ring found no file to play; never a second one while the first is
    // still being shown.
    void ringFailed(const QString& errorText);
    // The fired alarm was disarmed or armed anew: a ring asked for and not
    // yet heard is not to be heard.
    void ringingEnded();
    void showMessage();

private:
    // The path to ring with: the file's, empty when its file system did
    // not answer; nothing when the file is not there.
    std::optional<QString> ringPath();
    // Leaves the fired state, if in it, for `state`.
    void leaveFired(State state);

    TRxClock* const clock_;
    AlarmActions actions_;
    State state_ = State::Disarmed;
    int ringDelay_ = 2; // the delay slider's start
    bool ringErrorOpen_ = false;
};
