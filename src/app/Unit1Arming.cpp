#include "app/Unit1.h"

#include "actions/Unit2.h"
#include "alarm/Alarm.h"
#include "alarm/RxClock.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/TrayIcon.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/SpinEdit.h"

#include <QComboBox>

#include <array>

using platform::guarded;

void TForm1::connectArming()
{
    connect(CheckBox1, &QCheckBox::toggled, this, guarded([this] { CheckBox1Click(); }));
    connect(CheckBox1, &platform::CheckBox::KeyDown, this, guarded([this] { CheckBox1KeyDown(); }));
    connect(RxClock1, &TRxClock::OnAlarm, this, guarded([this] { RxClock1Alarm(); }));
    connect(alarm_, &Alarm::armedChanged, this, &TForm1::showArmed);
}

void TForm1::connectAlarmWindow(TForm2* alarmWindow)
{
    alarmWindow_ = alarmWindow;
    // Both run at once, nested: the untick inside the window's close, the
    // showing inside firing.
    connect(alarmWindow, &TForm2::switchedOff, this, [this] { CheckBox1->setChecked(false); });
    connect(alarm_, &Alarm::showMessage, alarmWindow, &TForm2::showModeless);
}

void TForm1::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        arm();
    else
        alarm_->disarm();
}

void TForm1::CheckBox1KeyDown()
{
    CheckBox1Click();
}

void TForm1::arm()
{
    const AlarmActions actions{
        CheckBox2->isChecked(), CheckBox3->isChecked(), SignalFilePath(ComboBox1->currentText())};
    if (const std::optional<QString> refused = Alarm::refusal(actions)) {
        platform::errorBox(*refused);
        CheckBox1->setChecked(false);
        return;
    }
    alarm_->arm(targetTime(), actions);
    if (alarm_->RingArmed())
        platform::preloadSoundPlayer();
}

TimeParts TForm1::targetTime()
{
    // A field may still hold a number out of range while it has the focus,
    // when the box is switched without moving it (by a screen reader's
    // action): the time armed is the one leaving the field would show.
    const bool timeOfDay = RadioButton1->isChecked();
    const std::array row = timeOfDay ? std::array{SpinEdit3, SpinEdit2, SpinEdit1}
                                     : std::array{SpinEdit6, SpinEdit5, SpinEdit4};
    for (platform::SpinEdit* field : row)
        field->clampText();
    if (timeOfDay)
        return {SpinEdit1->Value(), SpinEdit2->Value(), SpinEdit3->Value()};
    return afterInterval(CurrentTimeParts(), {SpinEdit4->Value(), SpinEdit5->Value(), SpinEdit6->Value()});
}

void TForm1::showArmed(bool armed, const QString& alarmText)
{
    Panel2->setEnabled(!armed);
    platform::setBackground(Panel5, armed ? QColor(0, 128, 0) : QColor(Qt::red));
    // Disarmed, the clock keeps its hint unseen.
    if (armed)
        RxClock1->setHint(alarmText);
    RxClock1->setShowHint(armed);
    platform::setHint(Panel5, alarmText);
    // The box has no hint; screen readers hear the alarm time with its state.
    platform::setAccessibleDescription(CheckBox1, alarmText);
    RxTrayIcon1->setHint(alarmText);
    RxTrayIcon1->showListIcon(armed ? 1 : 0);
}

void TForm1::RxClock1Alarm()
{
    alarm_->fire();
}
