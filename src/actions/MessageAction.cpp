#include "actions/Unit2.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/InputBox.h"
#include "platform/MessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBoundaryFinder>

using platform::guarded;

namespace {

constexpr int kLongestMessage = 45;

// Characters as a person counts them: a letter with its accents is one.
int visibleLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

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
    QString text = platform::InputBox(QStringLiteral("Будильник"),
        QStringLiteral("Введите сообщение (45 символов)"), TForm2::kDefaultMessage);
    if (visibleLength(text) > kLongestMessage) {
        platform::errorBox(QStringLiteral("Сообщение должно быть короче 45 символов!"));
        return;
    }
    if (text.isEmpty())
        text = TForm2::kDefaultMessage;
    Form2->Label1->setText(text);
}

void TForm1::Button4Click()
{
    Form2->showModal();
}
