#include "app/Unit1.h"

#include "actions/MessageAction.h"
#include "actions/Unit2.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/InputBox.h"
#include "platform/toolkit/MessageBox.h"

#include <QLabel>
#include <QPushButton>

using platform::guarded;

void TForm1::connectMessageAction()
{
    connect(CheckBox3, &QCheckBox::toggled, this, guarded([this] { CheckBox3Click(); }));
    connect(CheckBox3, &platform::CheckBox::KeyDown, this, guarded([this] { CheckBox3KeyDown(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
    connect(Button4, &QPushButton::clicked, this, guarded([this] { Button4Click(); }));
}

void TForm1::CheckBox3Click()
{
    const bool message = CheckBox3->isChecked();
    Button2->setEnabled(message);
    Button4->setEnabled(message);
}

void TForm1::CheckBox3KeyDown()
{
    CheckBox3Click();
}

void TForm1::Button2Click()
{
    const QString entered = platform::InputBox(QStringLiteral("Будильник"), messagePrompt(), kDefaultMessage);
    const std::optional<QString> message = messageFromEntry(entered);
    if (!message) {
        platform::errorBox(messageTooLongText());
        return;
    }
    alarmWindow_->Label1->setText(*message);
}

void TForm1::Button4Click()
{
    alarmWindow_->showModal();
}
