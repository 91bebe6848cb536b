#include "actions/Unit2.h"
#include "alarm/Alarm.h"
#include "alarm/RxClock.h"
#include "app/ProgramFixture.h"
#include "info/Unit3.h"
#include "pictures/Pictures.h"
#include "platform/desktop/Shell.h"
#include "platform/desktop/TrayIcon.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/BoxScript.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Modal.h"
#include "platform/toolkit/RepeatTimer.h"
#include "platform/toolkit/SpinEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <optional>

using namespace platform;

namespace {

bool samePicture(const QIcon& icon, DialPicture kind)
{
    return icon.pixmap(32, 32).toImage() == dialPicture(kind).toImage();
}

} // namespace

class TestAlarmRoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void targetTime_data();
    void targetTime();
    void armedAndDisarmedLook();
    void armingChecks_data();
    void armingChecks();
    void firesRingsAndShowsMessage();
    void disarmBeforeTargetNeverFires();
    void disarmDuringFirstRingEndsRinging();
    void closingMessageWindowDisarms();
    void keyOnArmBoxRearms();
    void trayHintIsCut();
    void trayMenu();
    void aboutAndHelp();
    void soundRemovedWhileRinging_data();
    void soundRemovedWhileRinging();
    void helpFileMissing_data();
    void helpFileMissing();
    void suspendOfHours_data();
    void suspendOfHours();
    void ringingSurvivesSuspend();

private:
    void arm(bool interval, const QList<int>& fields);
    void armInterval(int seconds);

    std::optional<Program> program_;
    QList<QDateTime> firedAt_;
};

void TestAlarmRoad::init()
{
    Application::setTitle(QStringLiteral("Звонибор"));
    program_.emplace();
    firedAt_.clear();
    connect(&Form1->alarm(), &Alarm::fired, this, [this] { firedAt_ << program_->clock.now(); });
}

void TestAlarmRoad::cleanup()
{
    program_.reset();
}

// Arms in the interval mode or at a time of day, with hours, minutes, seconds.
void TestAlarmRoad::arm(bool interval, const QList<int>& fields)
{
    (interval ? Form1->RadioButton2 : Form1->RadioButton1)->setChecked(true);
    SpinEdit* row[3] = {Form1->SpinEdit1, Form1->SpinEdit2, Form1->SpinEdit3};
    if (interval) {
        row[0] = Form1->SpinEdit4;
        row[1] = Form1->SpinEdit5;
        row[2] = Form1->SpinEdit6;
    }
    for (int i = 0; i < 3; ++i)
        row[i]->setValue(fields[i]);
    Form1->CheckBox1->setChecked(true);
}

void TestAlarmRoad::armInterval(int seconds)
{
    arm(true, {0, 0, seconds});
}

void TestAlarmRoad::targetTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("hint");

    QTest::newRow("30 s from 10:20:30")
        << at(0, 10, 20, 30, 700) << true << QList<int>{0, 0, 30} << QStringLiteral("Будильник на 10:21:0");
    QTest::newRow("45 s from 23:59:30")
        << at(0, 23, 59, 30) << true << QList<int>{0, 0, 45} << QStringLiteral("Будильник на 0:0:15");
    QTest::newRow("5 h from 22:00") << at(0, 22, 0, 0) << true << QList<int>{5, 0, 0}
                                    << QStringLiteral("Будильник на 3:0:0");
    QTest::newRow("23:59:59 from 12:00:01")
        << at(0, 12, 0, 1) << true << QList<int>{23, 59, 59} << QStringLiteral("Будильник на 12:0:0");
    QTest::newRow("time of day 7:05:00")
        << at(0, 10, 0, 0) << false << QList<int>{7, 5, 0} << QStringLiteral("Будильник на 7:5:0");
}

void TestAlarmRoad::targetTime()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, interval);
    QFETCH(QList<int>, fields);
    QFETCH(QString, hint);

    program_->clock.set(now);
    arm(interval, fields);

    TRxClock* rx = Form1->RxClock1;
    QCOMPARE(QStringLiteral("Будильник на %1:%2:%3")
                 .arg(rx->AlarmHour())
                 .arg(rx->AlarmMinute())
                 .arg(rx->AlarmSecond()),
        hint);
    QCOMPARE(rx->Hint(), hint);
    QCOMPARE(rx->toolTip(), hint);
    QCOMPARE(Form1->Panel5->toolTip(), hint);
    QCOMPARE(Form1->RxTrayIcon1->toolTip(), hint);
    QVERIFY(rx->AlarmEnabled);
}

void TestAlarmRoad::armedAndDisarmedLook()
{
    QVERIFY(samePicture(Form1->RxTrayIcon1->Icon(), DialPicture::StartUp));
    Form1->CheckBox1->setChecked(true);
    QCOMPARE(Form1->Panel5->palette().color(QPalette::Window), QColor(0, 128, 0));
    QVERIFY(!Form1->Panel2->isEnabled());
    QVERIFY(Form1->alarm().RingArmed());
    QVERIFY(samePicture(Form1->RxTrayIcon1->Icon(), DialPicture::Armed));

    Form1->CheckBox1->setChecked(false);
    QVERIFY(!Form1->RxClock1->AlarmEnabled);
    QVERIFY(!Form1->alarm().RingArmed());
    QVERIFY(Form1->Panel2->isEnabled());
    QCOMPARE(Form1->Panel5->palette().color(QPalette::Window), QColor(Qt::red));
    QVERIFY(Form1->RxClock1->toolTip().isEmpty());
    QVERIFY(Form1->Panel5->toolTip().isEmpty());
    QVERIFY(Form1->RxTrayIcon1->toolTip().isEmpty());
    QVERIFY(samePicture(Form1->RxTrayIcon1->Icon(), DialPicture::Idle));
    // The settings survive the arming untouched.
    QCOMPARE(Form1->SpinEdit1->Value(), 10);
}

void TestAlarmRoad::armingChecks_data()
{
    QTest::addColumn<bool>("ring");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("error");

    QTest::newRow("no action") << false << false << QStringLiteral("Alarm 1")
                               << QStringLiteral("Необходимо указать ДЕЙСТВИЕ");
    QTest::newRow("message only, no sound file")
        << false << true << QStringLiteral("Alarm 7")
        << QStringLiteral("Не найден файл сигнала - wav%1Alarm 7.wav!").arg(QDir::separator());
    QTest::newRow("message only, sound there") << false << true << QStringLiteral("Alarm 1") << QString();
}

void TestAlarmRoad::armingChecks()
{
    QFETCH(bool, ring);
    QFETCH(bool, message);
    QFETCH(QString, sound);
    QFETCH(QString, error);

    BoxScript boxes;
    Form1->CheckBox2->setChecked(ring);
    Form1->CheckBox3->setChecked(message);
    Form1->ComboBox1->setCurrentText(sound);
    Form1->CheckBox1->setChecked(true);

    if (error.isEmpty()) {
        QVERIFY(boxes.asked.isEmpty());
        QVERIFY(Form1->CheckBox1->isChecked());
        QVERIFY(!Form1->alarm().RingArmed());
        return;
    }
    QCOMPARE(boxes.texts(), QStringList{error});
    QCOMPARE(boxes.asked[0].caption, QStringLiteral("Ошибка"));
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->RxClock1->AlarmEnabled);
    QVERIFY(Form1->Panel2->isEnabled());
    QCOMPARE(Form1->Panel5->palette().color(QPalette::Window), QColor(Qt::red));
}

void TestAlarmRoad::firesRingsAndShowsMessage()
{
    Form1->TrackBar1->setValue(3);
    Form1->RadioButton2->setChecked(true);
    Form1->SpinEdit6->setValue(30);
    QCOMPARE(program_->player.prepares, 0);
    Form1->CheckBox1->setChecked(true); // 10:21:00
    // Made ready to ring at the arming, under limits reached before it fires.
    QCOMPARE(program_->player.prepares, 1);

    program_->tickUntil(at(0, 10, 20, 59, 500));
    QCOMPARE(firedAt_.size(), 0);
    QVERIFY(program_->player.played.isEmpty());
    program_->tickUntil(at(0, 10, 21, 1));
    QCOMPARE(firedAt_.size(), 1);
    QCOMPARE(program_->player.played.size(), 1);
    QVERIFY(Form2->isVisible());
    QVERIFY(Form1->alarm().Timer1->Enabled());
    QCOMPARE(Form1->alarm().Timer1->Interval(), 3000);
    // Still armed-looking after firing, and the clock's alarm is off.
    QVERIFY(Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->Panel2->isEnabled());
    QVERIFY(!Form1->RxClock1->AlarmEnabled);

    // Each repeat rings again while armed.
    emit Form1->alarm().Timer1->OnTimer();
    emit Form1->alarm().Timer1->OnTimer();
    QCOMPARE(program_->player.played.size(), 3);
    // Every ring sounds the tone when its file cannot be played.
    QCOMPARE(
        program_->player.ifUnplayable, QList<platform::IfUnplayable>(3, platform::IfUnplayable::PlayTone));

    Form1->CheckBox1->setChecked(false);
    QVERIFY(!Form1->alarm().Timer1->Enabled());
    QVERIFY(Form2->isVisible()); // disarming leaves the window
    program_->tickUntil(at(1, 10, 22, 0));
    QCOMPARE(firedAt_.size(), 1);
}

void TestAlarmRoad::disarmBeforeTargetNeverFires()
{
    Form1->SpinEdit1->setValue(10);
    Form1->SpinEdit2->setValue(25);
    Form1->SpinEdit3->setValue(0);
    Form1->CheckBox1->setChecked(true);
    program_->tickUntil(at(0, 10, 24, 0));
    Form1->CheckBox1->setChecked(false);
    program_->tickUntil(at(0, 10, 30, 0));
    QCOMPARE(firedAt_.size(), 0);
    QVERIFY(program_->player.played.isEmpty());
    QVERIFY(Form2->isHidden());
}

// The user unticks the box while the first ring lets pending events run:
// no repeat starts, so no further ring sounds.
void TestAlarmRoad::disarmDuringFirstRingEndsRinging()
{
    armInterval(5); // 10:20:35
    program_->tickUntil(at(0, 10, 20, 34, 500));
    QMetaObject::invokeMethod(
        Form1->CheckBox1, [] { Form1->CheckBox1->setChecked(false); }, Qt::QueuedConnection);
    program_->tickUntil(at(0, 10, 20, 36));
    QCOMPARE(firedAt_.size(), 1);
    QCOMPARE(program_->player.played.size(), 1);
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->alarm().Timer1->Enabled());
}

void TestAlarmRoad::closingMessageWindowDisarms()
{
    Form1->RadioButton2->setChecked(true);
    Form1->SpinEdit6->setValue(5);
    Form1->CheckBox1->setChecked(true);
    program_->tickUntil(at(0, 10, 20, 36));
    QVERIFY(Form2->isVisible());
    QVERIFY(Form1->alarm().Timer1->Enabled());

    // Disarmed by hand, re-armed, then the old window is closed: it disarms
    // the new alarm too.
    Form1->CheckBox1->setChecked(false);
    Form1->CheckBox1->setChecked(true);
    QVERIFY(Form1->RxClock1->AlarmEnabled);
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    QVERIFY(Form2->isHidden());
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->RxClock1->AlarmEnabled);
    QVERIFY(!Form1->alarm().Timer1->Enabled());

    // Closing it again with the box already unticked runs nothing further.
    BoxScript boxes;
    Form2->showModeless();
    Form2->close();
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(boxes.asked.isEmpty());
}

void TestAlarmRoad::keyOnArmBoxRearms()
{
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->RadioButton2->setChecked(true);
    Form1->SpinEdit5->setValue(1);
    Form1->CheckBox1->setChecked(true); // 10:21:30
    QCOMPARE(Form1->RxClock1->AlarmMinute(), 21);
    Form1->alarm().Timer1->setEnabled(true); // as if ringing

    program_->clock.set(at(0, 10, 40, 0));
    Form1->CheckBox1->setFocus();
    QTest::keyClick(Form1->CheckBox1, Qt::Key_A);
    QVERIFY(Form1->CheckBox1->isChecked());
    QCOMPARE(Form1->RxClock1->AlarmMinute(), 41);
    QVERIFY(!Form1->alarm().Timer1->Enabled());

    // Space: re-armed on the way down, disarmed when the box unticks.
    program_->clock.set(at(0, 10, 50, 0));
    QTest::keyPress(Form1->CheckBox1, Qt::Key_Space);
    QCOMPARE(Form1->RxClock1->AlarmMinute(), 51);
    QVERIFY(Form1->RxClock1->AlarmEnabled);
    QTest::keyRelease(Form1->CheckBox1, Qt::Key_Space);
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->RxClock1->AlarmEnabled);
}

void TestAlarmRoad::trayHintIsCut()
{
    TrayIcon* tray = Form1->RxTrayIcon1;
    tray->setHint(QString(70, QChar(u'я')));
    QCOMPARE(tray->toolTip(), QString(63, QChar(u'я')));
    tray->setHint(QStringLiteral("Короткий|длинный"));
    QCOMPARE(tray->toolTip(), QStringLiteral("Короткий"));
    QCOMPARE(tray->Hint(), QStringLiteral("Короткий|длинный"));
    tray->setHint(QString());
    QVERIFY(tray->toolTip().isEmpty());
}

void TestAlarmRoad::trayMenu()
{
    QStringList items;
    for (QAction* action : Form1->PopupMenu1->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items,
        QStringList({QStringLiteral("Открыть"), QStringLiteral("Настройка"), QStringLiteral("-"),
            QStringLiteral("Справка"), QStringLiteral("О программе"), QStringLiteral("-"),
            QStringLiteral("Выход")}));

    // "Открыть" and a left click bring a hidden compact window back compact.
    Form1->show();
    Form1->Button3Click();
    Form1->hide();
    emit Form1->RxTrayIcon1->OnClick();
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->isCompact());
    Form1->hide();
    Form1->N1->trigger();
    QVERIFY(Form1->isVisible() && Form1->isCompact());
    // "Настройка" always returns the full view.
    Form1->hide();
    Form1->N4->trigger();
    QVERIFY(Form1->isVisible() && !Form1->isCompact());
}

void TestAlarmRoad::aboutAndHelp()
{
    BoxScript boxes;
    QList<QUrl> opened;
    setShellOpener([&](const QUrl& url) { opened << url; });

    // The help file is looked up in the working directory; a folder does not count.
    QDir().mkdir(QStringLiteral("help.chm"));
    Form1->N7->trigger();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Не найден файл справки help.chm!")});
    QDir().rmdir(QStringLiteral("help.chm"));
    QFile(QStringLiteral("help.chm")).open(QIODevice::WriteOnly);
    Form1->N7->trigger();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0], QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("help.chm"))));
    // A working directory whose file system does not answer: no box, no viewer.
    {
        HungFileSystem hung;
        Form1->N7->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(boxes.texts().size(), 1);
    }

    // The about window is modal; its link opens the home page; OK closes it.
    bool modal = false;
    QTimer::singleShot(0, [&] {
        modal = platform::currentModal() == Fabout;
        QCOMPARE(Fabout->windowTitle(), QStringLiteral("Звонибор - О программе"));
        QTest::mouseClick(Fabout->Label8, Qt::LeftButton);
        QTest::mouseClick(Fabout->Button1, Qt::LeftButton);
    });
    Form1->N5->trigger();
    QVERIFY(modal);
    QVERIFY(Fabout->isHidden());
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[1], QUrl(about::kHomePage));
    QCOMPARE(Fabout->Label8->text(), about::kHomePage);
    setShellOpener(nullptr);
}

// The sound file goes while the alarm rings (or between arming and firing):
// every repeat reports it, one box at a time, the repeats go on, and the
// rings come back with the file; disarming ends it all.
void TestAlarmRoad::soundRemovedWhileRinging_data()
{
    QTest::addColumn<bool>("goneBeforeFiring");
    QTest::addColumn<bool>("offByAlarmWindow");

    QTest::newRow("gone while ringing, off by the alarm window") << false << true;
    QTest::newRow("gone while ringing, off by the arm box") << false << false;
    QTest::newRow("gone before firing, off by the alarm window") << true << true;
    QTest::newRow("gone before firing, off by the arm box") << true << false;
}

void TestAlarmRoad::soundRemovedWhileRinging()
{
    QFETCH(bool, goneBeforeFiring);
    QFETCH(bool, offByAlarmWindow);

    BoxScript boxes;
    int open = 0, mostOpen = 0;
    // Repeats fall due while a box is open: two expiries, as the timer
    // keeps running behind the box.
    boxes.onAsk = [&](const BoxRequest&) {
        mostOpen = qMax(mostOpen, ++open);
        if (open == 1 && Form1->alarm().Timer1->Enabled()) {
            emit Form1->alarm().Timer1->OnTimer();
            emit Form1->alarm().Timer1->OnTimer();
        }
        --open;
    };
    armInterval(5); // 10:20:35
    if (goneBeforeFiring)
        program_->folder.removeSound(QStringLiteral("Alarm 1"));
    program_->tickUntil(at(0, 10, 20, 36));
    QCOMPARE(firedAt_.size(), 1);
    QCOMPARE(program_->player.played.size(), goneBeforeFiring ? 0 : 1);
    QCOMPARE(boxes.asked.size(), goneBeforeFiring ? 1 : 0);
    QVERIFY(Form2->isVisible());
    QVERIFY(Form1->alarm().Timer1->Enabled());
    QCOMPARE(Form1->alarm().Timer1->Interval(), 2000);

    program_->folder.removeSound(QStringLiteral("Alarm 1"));
    const qsizetype boxesAtFiring = boxes.asked.size();
    for (int repeat = 1; repeat <= 3; ++repeat) {
        emit Form1->alarm().Timer1->OnTimer();
        QCOMPARE(boxes.asked.size(), boxesAtFiring + repeat);
        QVERIFY(Form1->alarm().Timer1->Enabled());
    }
    QCOMPARE(mostOpen, 1);
    const QString error
        = QStringLiteral("Не найден файл сигнала - wav") + QDir::separator() + QStringLiteral("Alarm 1.wav!");
    for (const BoxRequest& box : boxes.asked) {
        QCOMPARE(box.text, error);
        QCOMPARE(box.caption, QStringLiteral("Ошибка"));
        QCOMPARE(box.flags, MB_OK | MB_ICONERROR);
    }
    QCOMPARE(program_->player.played.size(), goneBeforeFiring ? 0 : 1);
    QVERIFY(Form1->CheckBox1->isChecked());
    QCOMPARE(Form1->alarm().Timer1->Interval(), 2000);

    // Put back, it rings again at the next repeat.
    program_->folder.addSound(QStringLiteral("Alarm 1"));
    emit Form1->alarm().Timer1->OnTimer();
    QCOMPARE(program_->player.played.size(), goneBeforeFiring ? 1 : 2);
    program_->folder.removeSound(QStringLiteral("Alarm 1"));

    if (offByAlarmWindow)
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    else
        Form1->CheckBox1->setChecked(false);
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->alarm().Timer1->Enabled());
    QVERIFY(!Form1->alarm().RingArmed());
    QVERIFY(Form1->Panel2->isEnabled());
    const qsizetype boxesAtOff = boxes.asked.size();
    program_->tickUntil(at(1, 10, 21, 0));
    QCOMPARE(boxes.asked.size(), boxesAtOff);
    QCOMPARE(firedAt_.size(), 1);
}

// "Справка" with no help file to be found: the error box and nothing else,
// whether the window is in the tray or the about window is open; an alarm
// due meanwhile fires behind the box, and everything goes on afterwards.
void TestAlarmRoad::helpFileMissing_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("fromAboutWindow");

    QTest::newRow("nowhere, window in the tray") << false << false;
    QTest::newRow("beside the program only, window in the tray") << true << false;
    QTest::newRow("nowhere, about window open") << false << true;
}

void TestAlarmRoad::helpFileMissing()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, fromAboutWindow);

    QFile beside(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help.chm")));
    QVERIFY(!beside.exists());
    if (besideProgram)
        QVERIFY(beside.open(QIODevice::WriteOnly));
    const auto removeBeside = qScopeGuard([&] { beside.remove(); });

    BoxScript boxes;
    QList<QUrl> opened;
    setShellOpener([&](const QUrl& url) { opened << url; });
    const auto noOpener = qScopeGuard([] { setShellOpener(nullptr); });
    // The alarm comes due while the help's box is open.
    boxes.onAsk = [&](const BoxRequest&) { program_->tickUntil(at(0, 10, 20, 36)); };

    Form1->show();
    armInterval(5); // 10:20:35
    Form1->hide();
    if (fromAboutWindow) {
        QTimer::singleShot(0, [&] {
            Form1->N7->trigger();
            Fabout->Button1->click();
        });
        Form1->N5->trigger();
    } else {
        Form1->N7->trigger();
    }

    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Не найден файл справки help.chm!")});
    QCOMPARE(boxes.asked[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.asked[0].flags, MB_OK | MB_ICONERROR);
    QVERIFY(opened.isEmpty());
    QVERIFY(Form1->isHidden());
    QVERIFY(Fabout->isHidden());
    QCOMPARE(firedAt_.size(), 1);
    QCOMPARE(program_->player.played.size(), 1);
    QVERIFY(Form2->isVisible());

    // The ringing and the command go on.
    emit Form1->alarm().Timer1->OnTimer();
    QCOMPARE(program_->player.played.size(), 2);
    Form1->N7->trigger();
    QCOMPARE(boxes.asked.size(), 2);
    QVERIFY(opened.isEmpty());
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    QVERIFY(!Form1->alarm().Timer1->Enabled());
}

// The computer sleeps for hours while an alarm is armed: on waking the clock
// reads the new time at its next tick, and the alarm fires by the same rule
// as ever (at the first tick within its minute, else at that time the next
// day), once.
void TestAlarmRoad::suspendOfHours_data()
{
    QTest::addColumn<QDateTime>("armedAt");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QDateTime>("sleeps");
    QTest::addColumn<QDateTime>("wakes");
    QTest::addColumn<QDateTime>("firesFrom"); // the first tick at or after it fires

    QTest::newRow("time of day, wakes before it") << at(0, 10, 20, 30) << false << QList<int>{15, 0, 0}
                                                  << at(0, 10, 21, 0) << at(0, 14, 59, 0) << at(0, 15, 0, 0);
    QTest::newRow("time of day, wakes within its minute")
        << at(0, 10, 20, 30) << false << QList<int>{15, 0, 0} << at(0, 10, 21, 0) << at(0, 15, 0, 20, 300)
        << at(0, 15, 0, 20, 300);
    QTest::newRow("time of day, wakes after its minute")
        << at(0, 10, 20, 30) << false << QList<int>{15, 0, 0} << at(0, 10, 21, 0) << at(0, 15, 1, 0)
        << at(1, 15, 0, 0);
    QTest::newRow("interval, target passed asleep")
        << at(0, 10, 20, 30) << true << QList<int>{0, 30, 0} << at(0, 10, 21, 0) << at(0, 14, 0, 0)
        << at(1, 10, 50, 30);
    QTest::newRow("interval, wakes a day later within its minute")
        << at(0, 10, 20, 30) << true << QList<int>{0, 30, 0} << at(0, 10, 21, 0) << at(1, 10, 50, 40)
        << at(1, 10, 50, 40);
    QTest::newRow("interval past midnight, wakes before it")
        << at(0, 22, 0, 0) << true << QList<int>{5, 0, 0} << at(0, 22, 1, 0) << at(1, 2, 30, 0)
        << at(1, 3, 0, 0);
    QTest::newRow("interval past midnight, target passed asleep")
        << at(0, 22, 0, 0) << true << QList<int>{5, 0, 0} << at(0, 22, 1, 0) << at(1, 8, 0, 0)
        << at(2, 3, 0, 0);
}

void TestAlarmRoad::suspendOfHours()
{
    QFETCH(QDateTime, armedAt);
    QFETCH(bool, interval);
    QFETCH(QList<int>, fields);
    QFETCH(QDateTime, sleeps);
    QFETCH(QDateTime, wakes);
    QFETCH(QDateTime, firesFrom);

    program_->clock.set(armedAt);
    arm(interval, fields);

    program_->tickUntil(sleeps);
    program_->clock.set(wakes);
    // Every tick before firesFrom, then the first one at or after it.
    program_->tickUntil(firesFrom.addMSecs(-TRxClock::kTickMs));
    QVERIFY(firedAt_.isEmpty());
    program_->tickUntil(firesFrom.addMSecs(1));
    QCOMPARE(firedAt_.size(), 1);
    QVERIFY(firedAt_[0] >= firesFrom && firedAt_[0] <= firesFrom.addMSecs(TRxClock::kTickMs));
    QCOMPARE(program_->player.played.size(), 1);
    QVERIFY(Form2->isVisible());
    QVERIFY(Form1->alarm().Timer1->Enabled());

    // Never again, though it stays ticked and rings: neither in the rest of
    // its minute nor, after another sleep, at the same time a day on.
    program_->tickUntil(firesFrom.addSecs(60));
    program_->clock.set(firesFrom.addDays(1).addSecs(-60));
    program_->tickUntil(firesFrom.addDays(1).addSecs(60));
    QCOMPARE(firedAt_.size(), 1);
    QVERIFY(Form1->CheckBox1->isChecked());
}

// A sleep while it rings: the repeats go on when it wakes, and the clock
// brings the alarm back neither when it wakes in the alarm's minute a day on
// nor when the time is then set back before it.
void TestAlarmRoad::ringingSurvivesSuspend()
{
    armInterval(30); // 10:21:00
    program_->tickUntil(at(0, 10, 21, 3));
    QCOMPARE(firedAt_.size(), 1);
    emit Form1->alarm().Timer1->OnTimer();
    QCOMPARE(program_->player.played.size(), 2);

    program_->clock.set(at(1, 10, 21, 10));
    program_->tickUntil(at(1, 10, 21, 30));
    program_->clock.set(at(1, 9, 0, 0));
    program_->tickUntil(at(1, 10, 22, 0));
    QCOMPARE(firedAt_.size(), 1);
    QVERIFY(Form1->alarm().Timer1->Enabled());
    QCOMPARE(Form1->alarm().Timer1->Interval(), 2000);
    emit Form1->alarm().Timer1->OnTimer();
    QCOMPARE(program_->player.played.size(), 3);
    QVERIFY(Form2->isVisible());

    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    QVERIFY(!Form1->alarm().Timer1->Enabled());
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestAlarmRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_alarmroad.moc"
