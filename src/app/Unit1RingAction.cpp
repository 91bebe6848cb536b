#include "app/Unit1.h"

#include "actions/RingAction.h"
#include "platform/desktop/Files.h"
#include "platform/desktop/Sound.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/RepeatTimer.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopedValueRollback>

using platform::guarded;

void TForm1::connectRingAction()
{
    connect(CheckBox2, &QCheckBox::toggled, this, guarded([this] { CheckBox2Click(); }));
    connect(CheckBox2, &platform::CheckBox::KeyDown, this, guarded([this] { CheckBox2KeyDown(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(TrackBar1, &platform::TrackBar::Change, this, guarded([this] { TrackBar1Change(); }));
    connect(Timer1, &platform::RepeatTimer::OnTimer, this, guarded([this] { Timer1Timer(); }));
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
    if (confirmSoundFile(path))
        platform::soundPlayer().playAsync(path, platform::IfUnplayable::Silence);
}

void TForm1::TrackBar1Change()
{
    RingDelay = TrackBar1->value();
    platform::setHint(TrackBar1, QStringLiteral("Задержка %1 сек.").arg(RingDelay));
}

bool TForm1::ringFileFound(const QString& path)
{
    // A ring that falls due while an earlier ring's error box is open shows
    // none, so boxes never pile up.
    if (ringErrorOpen_)
        return platform::fileExists(path);
    QScopedValueRollback<bool> open(ringErrorOpen_, true);
    return confirmSoundFile(path);
}

void TForm1::Timer1Timer()
{
    const QString path = SignalFilePath(ComboBox1->currentText());
    if (!ringFileFound(path))
        return;
    // A file that is there but cannot be played must not leave a fired alarm
    // silent.
    platform::soundPlayer().playAsync(path, platform::IfUnplayable::PlayTone);
    // A disarm waiting in the queue takes effect before the decision below.
    platform::Application::processMessages();
    if (!(CheckBox1->isChecked() && RingArmed))
        Timer1->setEnabled(false);
}
