#include "alarm/Alarm.h"
#include "alarm/ClockTicks.h"
#include "alarm/RxClock.h"
#include "platform/desktop/MockClock.h"
#include "platform/desktop/Seams.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/RepeatTimer.h"

#include <QtTest>
#include <optional>

namespace {

using Look = std::pair<bool, QString>; // armed, alarm text

// One alarm on a mock clock, with the clock's alarm event passed to it as
// the main window passes it, and everything it asks of the windows recorded.
struct AlarmRun {
    MockClock clock{at(0, 10, 20, 30)};
    RunFolder folder;
    TRxClock strip{nullptr};
    Alarm alarm{&strip};
    QList<QDateTime> firedAt;
    QStringList rings;
    QStringList failures;
    int messages = 0;
    int ringingEnds = 0;
    QList<Look> looks;
    // Runs inside the report of a missing file, as the error box's own loop would.
    std::function<void()> whileFailureShown;

    AlarmRun()
    {
        QObject::connect(&strip, &TRxClock::OnAlarm, &alarm, &Alarm::fire);
        QObject::connect(&alarm, &Alarm::fired, [this] { firedAt << clock.now(); });
        QObject::connect(&alarm, &Alarm::ring, [this](const QString& path) { rings << path; });
        QObject::connect(&alarm, &Alarm::ringFailed, [this](const QString& error) {
            failures << error;
            if (whileFailureShown)
                whileFailureShown();
        });
        QObject::connect(&alarm, &Alarm::showMessage, [this] { ++messages; });
        QObject::connect(&alarm, &Alarm::ringingEnded, [this] { ++ringingEnds; });
        QObject::connect(&alarm, &Alarm::armedChanged, [this](bool armed, const QString& text) {
            looks << Look{armed, text};
        });
    }

    static AlarmActions actions(bool ring, bool message, const QString& sound = QStringLiteral("Alarm 1"))
    {
        return {ring, message, SignalFilePath(sound)};
    }
    void tickUntil(const QDateTime& end) { ::tickUntil(clock, strip, end); }
    bool ringing() const { return alarm.Timer1->Enabled(); }
    // Fires at 10:21:00, with the ring and the message.
    void fireAlarm()
    {
        alarm.arm({10, 21, 0}, actions(true, true));
        tickUntil(at(0, 10, 21, 0, 200));
    }
    void disarmWhenEventsRun()
    {
        QMetaObject::invokeMethod(
            &alarm, [this] { alarm.disarm(); }, Qt::QueuedConnection);
    }
};

QString wavPath(const QString& file)
{
    return QStringLiteral("wav") + QDir::separator() + file;
}

} // namespace

// The alarm's life without any window: armed, fired, ringing, switched off.
class TestAlarm : public QObject {
    Q_OBJECT
private slots:
    void init() { run_.emplace(); }
    void cleanup() { run_.reset(); }

    void refusal_data();
    void refusal();
    void arming_data();
    void arming();
    void firingRunsTheChosenActions_data();
    void firingRunsTheChosenActions();
    void switchedOffAtEachPointOfARing_data();
    void switchedOffAtEachPointOfARing();
    void soundFileGoneWhileRinging();
    void soundFileSystemNotAnswering();
    void rearming_data();
    void rearming();

private:
    std::optional<AlarmRun> run_;
};

void TestAlarm::refusal_data()
{
    QTest::addColumn<bool>("ring");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("error"); // empty: arming goes on

    const QString missing = QStringLiteral("Не найден файл сигнала - ");
    QTest::newRow("no action") << false << false << QStringLiteral("Alarm 1")
                               << QStringLiteral("Необходимо указать ДЕЙСТВИЕ");
    QTest::newRow("ring, sound there") << true << false << QStringLiteral("Alarm 1") << QString();
    QTest::newRow("message only, sound there") << false << true << QStringLiteral("Alarm 1") << QString();
    QTest::newRow("message only, no sound file")
        << false << true << QStringLiteral("Alarm 7") << missing + wavPath(QStringLiteral("Alarm 7.wav!"));
    QTest::newRow("a folder of the name")
        << true << true << QStringLiteral("folder") << missing + wavPath(QStringLiteral("folder.wav!"));
    // The typed name as it stands, with no trimming.
    QTest::newRow("typed name with blanks") << true << false << QStringLiteral(" Alarm 1 ")
                                            << missing + wavPath(QStringLiteral(" Alarm 1 .wav!"));
    QTest::newRow("empty name") << true << false << QString() << missing + wavPath(QStringLiteral(".wav!"));
}

void TestAlarm::refusal()
{
    QFETCH(bool, ring);
    QFETCH(bool, message);
    QFETCH(QString, sound);
    QFETCH(QString, error);

    QDir(run_->folder.dir.path()).mkpath(QStringLiteral("wav/folder.wav"));
    const std::optional<QString> refused = Alarm::refusal(AlarmRun::actions(ring, message, sound));
    QCOMPARE(refused.value_or(QString()), error);
}

void TestAlarm::arming_data()
{
    QTest::addColumn<TimeParts>("target");
    QTest::addColumn<bool>("ring");
    QTest::addColumn<QString>("text");

    QTest::newRow("ring at 10:21:00")
        << TimeParts{10, 21, 0} << true << QStringLiteral("Будильник на 10:21:0");
    QTest::newRow("message at 7:05:00")
        << TimeParts{7, 5, 0} << false << QStringLiteral("Будильник на 7:5:0");
    QTest::newRow("midnight") << TimeParts{0, 0, 0} << true << QStringLiteral("Будильник на 0:0:0");
    QTest::newRow("last second of the day")
        << TimeParts{23, 59, 59} << true << QStringLiteral("Будильник на 23:59:59");
}

void TestAlarm::arming()
{
    QFETCH(TimeParts, target);
    QFETCH(bool, ring);
    QFETCH(QString, text);

    run_->alarm.arm(target, AlarmRun::actions(ring, true));
    QCOMPARE(run_->alarm.state(), Alarm::State::Armed);
    QCOMPARE(QTime(run_->strip.AlarmHour(), run_->strip.AlarmMinute(), run_->strip.AlarmSecond()),
        QTime(target.hour, target.minute, target.second));
    QVERIFY(run_->strip.AlarmEnabled);
    QCOMPARE(run_->alarm.RingArmed(), ring);
    QCOMPARE(run_->looks, QList<Look>{Look(true, text)});
    QVERIFY(!run_->ringing());

    run_->alarm.disarm();
    QCOMPARE(run_->alarm.state(), Alarm::State::Disarmed);
    QVERIFY(!run_->strip.AlarmEnabled);
    QVERIFY(!run_->alarm.RingArmed());
    QCOMPARE(run_->looks.last(), Look(false, QString()));
    // Nothing is left to go off: not at the target, nor a day later.
    for (int day : {0, 1}) {
        run_->clock.set(at(day, target.hour, target.minute, target.second).addSecs(-2));
        run_->tickUntil(at(day, target.hour, target.minute, target.second).addSecs(2));
    }
    QVERIFY(run_->firedAt.isEmpty());
    QVERIFY(run_->rings.isEmpty());
}

void TestAlarm::firingRunsTheChosenActions_data()
{
    QTest::addColumn<bool>("ring");
    QTest::addColumn<bool>("message");
    QTest::addColumn<int>("delay");

    QTest::newRow("ring, every 2 s") << true << false << 2;
    QTest::newRow("ring, every 3 s") << true << false << 3;
    QTest::newRow("ring, every 4 s") << true << false << 4;
    QTest::newRow("ring, every 5 s") << true << false << 5;
    QTest::newRow("message only") << false << true << 2;
    QTest::newRow("ring and message, every 5 s") << true << true << 5;
}

void TestAlarm::firingRunsTheChosenActions()
{
    QFETCH(bool, ring);
    QFETCH(bool, message);
    QFETCH(int, delay);

    AlarmRun& run = *run_;
    run.alarm.setRingDelay(7 - delay);
    run.alarm.arm({10, 21, 0}, AlarmRun::actions(ring, message));
    // The delay is the one at firing.
    run.alarm.setRingDelay(delay);
    run.tickUntil(at(0, 10, 20, 59, 500));
    QVERIFY(run.firedAt.isEmpty());
    run.tickUntil(at(0, 10, 21, 0, 450));
    QCOMPARE(run.firedAt.size(), 1);
    QVERIFY(run.firedAt[0] >= at(0, 10, 21, 0));
    QCOMPARE(run.alarm.state(), Alarm::State::Fired);
    QVERIFY(!run.strip.AlarmEnabled);
    QCOMPARE(run.rings.size(), ring ? 1 : 0);
    QCOMPARE(run.messages, message ? 1 : 0);
    QCOMPARE(run.ringing(), ring);
    if (ring)
        QCOMPARE(run.alarm.Timer1->Interval(), delay * 1000);

    // Each repeat rings the same file again, while the look stays armed.
    for (int repeat = 0; ring && repeat < 3; ++repeat)
        emit run.alarm.Timer1->OnTimer();
    QCOMPARE(run.rings, QStringList(ring ? 4 : 0, SignalFilePath(QStringLiteral("Alarm 1"))));
    QCOMPARE(run.looks.size(), 1);
    QCOMPARE(run.ringing(), ring);

    // One arming fires once: not again in its minute, nor a day later.
    run.tickUntil(at(0, 10, 22, 0));
    run.clock.set(at(1, 10, 20, 0));
    run.tickUntil(at(1, 10, 22, 0));
    QCOMPARE(run.firedAt.size(), 1);
    QCOMPARE(run.messages, message ? 1 : 0);
}

// The alarm is switched off at each point of its life; afterwards nothing
// rings, and the look is the disarmed one.
void TestAlarm::switchedOffAtEachPointOfARing_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("soundThere");
    QTest::addColumn<int>("fired");
    QTest::addColumn<int>("rings");
    QTest::addColumn<int>("failures");

    QTest::newRow("before the target") << "before" << true << 0 << 0 << 0;
    QTest::newRow("while the first ring lets events run") << "first ring" << true << 1 << 1 << 0;
    QTest::newRow("while a repeat lets events run") << "repeat" << true << 1 << 2 << 0;
    QTest::newRow("between two repeats") << "between" << true << 1 << 2 << 0;
    QTest::newRow("while the first ring's missing file is shown") << "first failure" << false << 1 << 0 << 1;
    QTest::newRow("while a repeat's missing file is shown") << "repeat failure" << false << 1 << 0 << 2;
}

void TestAlarm::switchedOffAtEachPointOfARing()
{
    QFETCH(QString, when);
    QFETCH(bool, soundThere);
    QFETCH(int, fired);
    QFETCH(int, rings);
    QFETCH(int, failures);

    AlarmRun& run = *run_;
    run.alarm.arm({10, 21, 0}, AlarmRun::actions(true, true));
    if (!soundThere)
        run.folder.removeSound(QStringLiteral("Alarm 1"));

    if (when == QLatin1String("before")) {
        run.tickUntil(at(0, 10, 20, 50));
        run.alarm.disarm();
    } else if (when == QLatin1String("first ring")) {
        run.tickUntil(at(0, 10, 20, 59, 500));
        run.disarmWhenEventsRun();
    } else if (when == QLatin1String("first failure")) {
        run.whileFailureShown = [&] { run.alarm.disarm(); };
    }
    run.tickUntil(at(0, 10, 21, 1));
    if (when == QLatin1String("repeat")) {
        run.disarmWhenEventsRun();
        emit run.alarm.Timer1->OnTimer();
    } else if (when == QLatin1String("between")) {
        emit run.alarm.Timer1->OnTimer();
        run.alarm.disarm();
    } else if (when == QLatin1String("repeat failure")) {
        run.whileFailureShown = [&] { run.alarm.disarm(); };
        emit run.alarm.Timer1->OnTimer();
    }

    QCOMPARE(run.firedAt.size(), fired);
    QCOMPARE(run.rings.size(), rings);
    QCOMPARE(run.failures.size(), failures);
    QCOMPARE(run.alarm.state(), Alarm::State::Disarmed);
    QVERIFY(!run.ringing());
    QVERIFY(!run.alarm.RingArmed());
    QVERIFY(!run.strip.AlarmEnabled);
    QCOMPARE(run.looks.last(), Look(false, QString()));
    // Rings still on their way are dropped once the fired alarm is off.
    QCOMPARE(run.ringingEnds, fired);
    // The message of a fired alarm was shown; switching off doesn't take it back.
    QCOMPARE(run.messages, fired);
    run.clock.set(at(1, 10, 20, 50));
    run.tickUntil(at(1, 10, 22, 0));
    QCOMPARE(run.firedAt.size(), fired);
    QCOMPARE(run.rings.size(), rings);
}

// The sound file goes while the alarm rings: each repeat reports it, one
// report at a time, the repeats go on, and the rings come back with the file.
void TestAlarm::soundFileGoneWhileRinging()
{
    AlarmRun& run = *run_;
    run.fireAlarm();
    QCOMPARE(run.rings.size(), 1);

    run.folder.removeSound(QStringLiteral("Alarm 1"));
    int shown = 0, mostShown = 0;
    run.whileFailureShown = [&] {
        mostShown = qMax(mostShown, ++shown);
        // Two repeats fall due while the first report is shown.
        if (run.failures.size() == 1) {
            emit run.alarm.Timer1->OnTimer();
            emit run.alarm.Timer1->OnTimer();
        }
        --shown;
    };
    emit run.alarm.Timer1->OnTimer();
    QCOMPARE(run.failures, QStringList{missingSoundText(SignalFilePath(QStringLiteral("Alarm 1")))});
    QCOMPARE(mostShown, 1);
    QVERIFY(run.ringing());
    // Once it is no longer shown, the next repeat reports again.
    emit run.alarm.Timer1->OnTimer();
    QCOMPARE(run.failures.size(), 2);
    QCOMPARE(run.rings.size(), 1);
    QVERIFY(run.ringing());

    run.folder.addSound(QStringLiteral("Alarm 1"));
    emit run.alarm.Timer1->OnTimer();
    QCOMPARE(run.rings.size(), 2);
    QCOMPARE(run.failures.size(), 2);
    QVERIFY(run.ringing());
}

// The sound's file system does not answer (a hung network mount): arming
// goes on, and each ring sounds the tone and reports nothing. Once the file
// system answers, the file rings again.
void TestAlarm::soundFileSystemNotAnswering()
{
    AlarmRun& run = *run_;
    const QString sound = SignalFilePath(QStringLiteral("Alarm 1"));
    HungFileSystem hung;
    QCOMPARE(Alarm::refusal(AlarmRun::actions(true, false)), std::nullopt);
    run.fireAlarm();
    emit run.alarm.Timer1->OnTimer();
    QCOMPARE(run.rings, QStringList(2, QString()));
    QVERIFY(run.failures.isEmpty());
    QVERIFY(run.ringing());

    hung.release();
    emit run.alarm.Timer1->OnTimer();
    QCOMPARE(run.rings.last(), sound);
    QVERIFY(run.failures.isEmpty());
}

// Arming again, as a key on the ticked arm box does: the new target and
// actions replace the old ones, and a ringing alarm stops ringing.
void TestAlarm::rearming_data()
{
    QTest::addColumn<bool>("afterFiring");
    QTest::addColumn<bool>("ringAgain");

    QTest::newRow("armed, again with the ring") << false << true;
    QTest::newRow("armed, again with the message only") << false << false;
    QTest::newRow("ringing, again with the ring") << true << true;
    QTest::newRow("ringing, again with the message only") << true << false;
}

void TestAlarm::rearming()
{
    QFETCH(bool, afterFiring);
    QFETCH(bool, ringAgain);

    AlarmRun& run = *run_;
    if (afterFiring)
        run.fireAlarm();
    else
        run.alarm.arm({10, 21, 0}, AlarmRun::actions(true, false));
    const qsizetype ringsBefore = run.rings.size();

    run.alarm.arm({10, 30, 0}, AlarmRun::actions(ringAgain, true));
    QCOMPARE(run.alarm.state(), Alarm::State::Armed);
    QVERIFY(!run.ringing());
    QCOMPARE(run.alarm.RingArmed(), ringAgain);
    QCOMPARE(run.looks.last(), Look(true, QStringLiteral("Будильник на 10:30:0")));
    QCOMPARE(run.ringingEnds, afterFiring ? 1 : 0);

    run.tickUntil(at(0, 10, 30, 1));
    QCOMPARE(run.firedAt.size(), afterFiring ? 2 : 1);
    QCOMPARE(run.firedAt.last().time().minute(), 30);
    QCOMPARE(run.rings.size(), ringsBefore + (ringAgain ? 1 : 0));
    QCOMPARE(run.ringing(), ringAgain);
    QCOMPARE(run.messages, afterFiring ? 2 : 1);
}

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    TestAlarm test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_alarm.moc"
