#include "app/Unit1.h"

#include "alarm/Alarm.h"
#include "platform/desktop/Files.h"
#include "platform/desktop/Sound.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/MessageBox.h"

#include <QComboBox>
#include <QPushButton>

using platform::guarded;

void TForm1::connectRingAction()
{
    connect(CheckBox2, &QCheckBox::toggled, this, guarded([this] { CheckBox2Click(); }));
    connect(CheckBox2, &platform::CheckBox::KeyDown, this, guarded([this] { CheckBox2KeyDown(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(TrackBar1, &platform::TrackBar::Change, this, guarded([this] { TrackBar1Change(); }));
    // A file that is there but cannot be played must not leave a fired alarm
    // silent.
    connect(alarm_, &Alarm::ring, this, [](const QString& path) {
        platform::soundPlayer().playAsync(path, platform::IfUnplayable::PlayTone);
    });
    connect(alarm_, &Alarm::ringingEnded, this, [] { platform::soundPlayer().dropUnstarted(); });
    connect(alarm_, &Alarm::ringFailed, this, [](const QString& error) { platform::errorBox(error); });
}

void TForm1::CheckBox2Click()
{
    const bool ring = CheckBox2->isChecked();
    ComboBox1->setEnabled(ring);
    Button1->setEnabled(ring);
    TrackBar1->setEnabled(ring);
}

void TForm1::CheckBox2KeyDown()
{
    CheckBox2Click();
}

void TForm1::Button1Click()
{
    const QString path = SignalFilePath(ComboBox1->currentText());
    switch (platform::lookUpFile(path)) {
    case platform::FileLook::Found:
        platform::soundPlayer().playAsync(path, platform::IfUnplayable::Silence);
        break;
    case platform::FileLook::Missing: platform::errorBox(missingSoundText(path)); break;
    case platform::FileLook::NoAnswer:
        // Silent, as for any file that cannot be played; the player is not
        // left waiting on it.
        break;
    }
}

QString TForm1::delayText(int seconds)
{
    return QStringLiteral("Задержка %1 сек.").arg(seconds);
}

void TForm1::TrackBar1Change()
{
    alarm_->setRingDelay(TrackBar1->value());
    platform::setHint(TrackBar1, delayText(alarm_->RingDelay()));
}
