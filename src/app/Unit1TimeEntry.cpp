#include "app/Unit1.h"

#include "alarm/Alarm.h"
#include "alarm/TimeEntry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/SpinEdit.h"

#include <QSlider>

using platform::guarded;
using platform::SpinEdit;

namespace {

// Writing the carry runs the next field's change handler, whose own rule may
// carry on.
void applyWrapAndCarry(SpinEdit* field, int largest, SpinEdit* next)
{
    const FieldValue changed = wrapAndCarry(field->Value(), largest);
    if (!changed.carry)
        return;
    field->setValue(changed.value);
    if (next)
        next->setValue(next->Value() + 1);
}

void setRowEnabled(std::initializer_list<SpinEdit*> row, bool enabled)
{
    for (SpinEdit* field : row)
        field->setEnabled(enabled);
}

} // namespace

void TForm1::connectTimeEntry()
{
    connect(RadioButton1, &platform::RadioButton::Click, this, guarded([this] { RadioButton1Click(); }));
    connect(RadioButton2, &platform::RadioButton::Click, this, guarded([this] { RadioButton2Click(); }));
    connect(SpinEdit1, &SpinEdit::OnChange, this, guarded([this] { SpinEdit1Change(); }));
    connect(SpinEdit2, &SpinEdit::OnChange, this, guarded([this] { SpinEdit2Change(); }));
    connect(SpinEdit3, &SpinEdit::OnChange, this, guarded([this] { SpinEdit3Change(); }));
    connect(SpinEdit4, &SpinEdit::OnChange, this, guarded([this] { SpinEdit4Change(); }));
    connect(SpinEdit5, &SpinEdit::OnChange, this, guarded([this] { SpinEdit5Change(); }));
    connect(SpinEdit6, &SpinEdit::OnChange, this, guarded([this] { SpinEdit6Change(); }));
}

void TForm1::FormCreate()
{
    const TimeParts now = CurrentTimeParts();
    SpinEdit1->setValue(now.hour);
    SpinEdit2->setValue(now.minute);
    SpinEdit3->setValue(now.second);
    SpinEdit4->setValue(0);
    SpinEdit5->setValue(0);
    SpinEdit6->setValue(0);
    CheckBox2Click();
    alarm_->setRingDelay(TrackBar1->value());
    RadioButton1Click();
}

void TForm1::RadioButton1Click()
{
    setRowEnabled({SpinEdit1, SpinEdit2, SpinEdit3}, true);
    setRowEnabled({SpinEdit4, SpinEdit5, SpinEdit6}, false);
}

void TForm1::RadioButton2Click()
{
    setRowEnabled({SpinEdit1, SpinEdit2, SpinEdit3}, false);
    setRowEnabled({SpinEdit4, SpinEdit5, SpinEdit6}, true);
}

void TForm1::SpinEdit1Change()
{
    applyWrapAndCarry(SpinEdit1, kLargestHour, nullptr);
}
void TForm1::SpinEdit2Change()
{
    applyWrapAndCarry(SpinEdit2, kLargestMinute, SpinEdit1);
}
void TForm1::SpinEdit3Change()
{
    applyWrapAndCarry(SpinEdit3, kLargestSecond, SpinEdit2);
}
void TForm1::SpinEdit4Change()
{
    applyWrapAndCarry(SpinEdit4, kLargestHour, nullptr);
}
void TForm1::SpinEdit5Change()
{
    applyWrapAndCarry(SpinEdit5, kLargestMinute, SpinEdit4);
}
void TForm1::SpinEdit6Change()
{
    applyWrapAndCarry(SpinEdit6, kLargestSecond, SpinEdit5);
}
