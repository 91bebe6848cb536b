#include "app/Unit1.h"

#include "actions/RingAction.h"
#include "actions/Unit2.h"
#include "alarm/RxClock.h"
#include "alarm/TimeEntry.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/TrayIcon.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/RepeatTimer.h"
#include "platform/toolkit/SpinEdit.h"

#include <QComboBox>

#include <array>

using platform::guarded;

void TForm1::connectArming()
{
    connect(CheckBox1, &QCheckBox::toggled, this, guarded([this] { CheckBox1Click(); }));
    connect(CheckBox1, &platform::CheckBox::KeyDown, this, guarded([this] { CheckBox1KeyDown(); }));
    connect(RxClock1, &TRxClock::OnAlarm, this, guarded([this] { RxClock1Alarm(); }));
}

void TForm1::connectAlarmWindow(TForm2* alarmWindow)
{
    // Run at once, nested inside the window's close.
    connect(alarmWindow, &TForm2::switchedOff, this, [this] { CheckBox1->setChecked(false); });
}

void TForm1::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        arm();
    else
        disarm();
}

void TForm1::CheckBox1KeyDown()
{
    CheckBox1Click();
}

void TForm1::arm()
{
    if (!CheckBox2->isChecked() && !CheckBox3->isChecked()) {
        platform::errorBox(QStringLiteral("Необходимо указать ДЕЙСТВИЕ"));
        CheckBox1->setChecked(false);
        return;
    }
    if (!confirmSoundFile(SignalFilePath(ComboBox1->currentText()))) {
        CheckBox1->setChecked(false);
        return;
    }

    // A field may still hold a number out of range while it has the focus,
    // when the box is switched without moving it (by a screen reader's
    // action): the time armed is the one leaving the field would show.
    const bool timeOfDay = RadioButton1->isChecked();
    const std::array row = timeOfDay ? std::array{SpinEdit3, SpinEdit2, SpinEdit1}
                                     : std::array{SpinEdit6, SpinEdit5, SpinEdit4};
    for (platform::SpinEdit* field : row)
        field->clampText();
    const TimeParts target = timeOfDay
        ? TimeParts{SpinEdit1->Value(), SpinEdit2->Value(), SpinEdit3->Value()}
        : afterInterval(CurrentTimeParts(), {SpinEdit4->Value(), SpinEdit5->Value(), SpinEdit6->Value()});
    RxClock1->setAlarmHour(quint8(target.hour));
    RxClock1->setAlarmMinute(quint8(target.minute));
    RxClock1->setAlarmSecond(quint8(target.second));
    RxClock1->AlarmEnabled = true;

    RingArmed = CheckBox2->isChecked();
    Timer1->setEnabled(false);
    Panel2->setEnabled(false);
    platform::setBackground(Panel5, QColor(0, 128, 0));
    const QString text
        = QStringLiteral("Будильник на %1:%2:%3").arg(target.hour).arg(target.minute).arg(target.second);
    RxClock1->setHint(text);
    RxClock1->setShowHint(true);
    platform::setHint(Panel5, text);
    RxTrayIcon1->setHint(text);
    RxTrayIcon1->showListIcon(1);
    if (RingArmed)
        platform::preloadSoundPlayer();
}

void TForm1::disarm()
{
    RxClock1->AlarmEnabled = false;
    Timer1->setEnabled(false);
    RingArmed = false;
    Panel2->setEnabled(true);
    platform::setBackground(Panel5, Qt::red);
    RxClock1->setShowHint(false);
    platform::setHint(Panel5, QString());
    RxTrayIcon1->setHint(QString());
    RxTrayIcon1->showListIcon(0);
}

void TForm1::RxClock1Alarm()
{
    RxClock1->AlarmEnabled = false;
    if (CheckBox2->isChecked()) {
        Timer1Timer();
        // The first ring lets pending events run: a disarm among them ends
        // the ringing here, before the repeats start.
        if (CheckBox1->isChecked() && RingArmed) {
            Timer1->setInterval(RingDelay * 1000);
            Timer1->setEnabled(true);
        }
    }
    if (CheckBox3->isChecked())
        Form2->showModeless();
}
