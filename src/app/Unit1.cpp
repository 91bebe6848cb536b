#include "app/Unit1.h"

#include "alarm/Alarm.h"
#include "alarm/RxClock.h"
#include "pictures/Pictures.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/SpinEdit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSlider>

using platform::guarded;

TForm1* Form1 = nullptr;

namespace {

constexpr int kStripHeight = 40;

template <class W>
W* place(W* widget, const char* name, QRect geometry, const QString& hint = {})
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    platform::setHint(widget, hint);
    return widget;
}

QFrame* panel(QWidget* parent, const char* name, QRect geometry, int style)
{
    auto* frame = place(new platform::Panel(parent), name, geometry);
    frame->setFrameStyle(style);
    frame->setLineWidth(1);
    return frame;
}

QPushButton* button(
    QWidget* parent, const char* name, QRect geometry, const QString& caption, const QString& hint, bool bold)
{
    auto* b = place(new platform::PushButton(caption, parent), name, geometry, hint);
    b->setFocusPolicy(Qt::ClickFocus);
    if (bold)
        b->setFont(platform::sansFont(11, true));
    return b;
}

// Lets a check box or radio button grow up to maxRight when the desktop's
// font needs more room than the form's width gives its caption.
void fitCaption(QAbstractButton* box, int maxRight)
{
    const int wanted = std::min(box->sizeHint().width(), maxRight - box->x());
    if (wanted > box->width())
        box->resize(wanted, box->height());
}

platform::SpinEdit* spinEdit(
    QWidget* parent, const char* name, int left, int maxValue, const QString& hint, bool fixedHeight)
{
    auto* edit = new platform::SpinEdit(maxValue, parent);
    edit->setFont(platform::sansFont(13, true));
    // Auto-size: the height follows the font, as a single-line edit's would.
    const int height = fixedHeight ? 26 : edit->editor()->sizeHint().height();
    place(edit, name, QRect(left, 20, 40, height), hint);
    edit->setText(QStringLiteral("20"));
    return edit;
}

} // namespace

TForm1::TForm1()
    : platform::Form(QStringLiteral("Звонибор"), kFullClientSize, platform::Form::Buttons::MinimiseAndClose)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(QIcon(dialPicture(DialPicture::StartUp)));
    buildForm();
    buildTray();
    connectHandlers();
    platform::runGuarded([this] { FormCreate(); });
}

void TForm1::buildForm()
{
    using platform::CheckBox;
    using platform::RadioButton;

    RxClock1 = place(new TRxClock(this), "RxClock1", {0, 0, kFullClientSize.width(), kStripHeight});
    alarm_ = new Alarm(RxClock1, this);
    // Children are created in tab order: it also orders the focus chain.
    Button3 = button(
        RxClock1, "Button3", {182, 2, 15, 36}, QStringLiteral(" < "), QStringLiteral("Скрыть"), true);
    Panel5 = panel(RxClock1, "Panel5", {2, 2, 15, 36}, QFrame::Panel | QFrame::Raised);
    platform::setBackground(Panel5, Qt::red);
    // It speaks by colour alone: screen readers need a name for it.
    Panel5->setAccessibleName(QStringLiteral("Индикатор будильника"));

    Panel1 = panel(this, "Panel1", {0, 40, kFullClientSize.width(), 40}, QFrame::NoFrame);
    CheckBox1
        = place(new CheckBox(QStringLiteral("Включить звонибор"), Panel1), "CheckBox1", {10, 20, 159, 17});
    CheckBox4 = place(new CheckBox(QStringLiteral("Поверх всех"), Panel1), "CheckBox4", {10, 1, 97, 17},
        QStringLiteral("Показывать часы поверх всех окон"));

    Panel2 = panel(this, "Panel2", {0, 80, kFullClientSize.width(), 210}, QFrame::Panel | QFrame::Raised);
    RadioButton1 = place(new RadioButton(QStringLiteral("Время"), Panel2), "RadioButton1", {2, 2, 60, 15},
        QStringLiteral("Сигнал в заданное время"));
    RadioButton2 = place(new RadioButton(QStringLiteral("Звонибор"), Panel2), "RadioButton2", {2, 58, 60, 15},
        QStringLiteral("Сигнал через заданное время"));
    Panel4 = panel(Panel2, "Panel4", {1, 57, 198, 56}, QFrame::Panel | QFrame::Sunken);
    SpinEdit4 = spinEdit(Panel4, "SpinEdit4", 30, 24, QStringLiteral("Часы"), true);
    SpinEdit5 = spinEdit(Panel4, "SpinEdit5", 80, 60, QStringLiteral("Минуты"), false);
    SpinEdit6 = spinEdit(Panel4, "SpinEdit6", 130, 60, QStringLiteral("Секунды"), false);
    Panel3 = panel(Panel2, "Panel3", {1, 1, 198, 56}, QFrame::Panel | QFrame::Sunken);
    SpinEdit1 = spinEdit(Panel3, "SpinEdit1", 30, 24, QStringLiteral("Часы"), true);
    SpinEdit3 = spinEdit(Panel3, "SpinEdit3", 130, 60, QStringLiteral("Секунды"), false);
    SpinEdit2 = spinEdit(Panel3, "SpinEdit2", 80, 60, QStringLiteral("Минуты"), false);
    // The mode buttons read as the titles of their panels, on screen and to
    // screen readers, for which the two rows of fields are otherwise alike.
    RadioButton1->raise();
    RadioButton2->raise();
    Panel3->setAccessibleName(RadioButton1->text());
    Panel4->setAccessibleName(RadioButton2->text());
    RadioButton1->setChecked(true);
    fitCaption(RadioButton1, Panel3->width());
    fitCaption(RadioButton2, Panel4->width());

    GroupBox1 = place(new QGroupBox(QStringLiteral("  Действие  "), Panel2), "GroupBox1", {1, 113, 198, 96});
    CheckBox2 = place(new CheckBox(QStringLiteral("Звонок"), GroupBox1), "CheckBox2", {8, 17, 65, 17},
        QStringLiteral("Сигнализировать звонком"));
    CheckBox3 = place(new CheckBox(QStringLiteral("Сообщение"), GroupBox1), "CheckBox3", {8, 72, 81, 17},
        QStringLiteral("Сигнализировать сообщением"));
    QStringList sounds;
    for (int i = 1; i <= 8; ++i)
        sounds << QStringLiteral("Alarm %1").arg(i);
    ComboBox1 = place(new platform::ComboBox(sounds, GroupBox1), "ComboBox1", {80, 15, 89, 21},
        QStringLiteral("Выбрать звук звонка"));
    ComboBox1->setFocusPolicy(Qt::ClickFocus);
    ComboBox1->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    ComboBox1->setCurrentText(QStringLiteral("Alarm 1"));
    ComboBox1->setItemHeight(13);
    Button1 = button(
        GroupBox1, "Button1", {176, 15, 17, 20}, QStringLiteral(">>"), QStringLiteral("Прослушать"), true);
    TrackBar1 = place(new platform::TrackBar(10, GroupBox1), "TrackBar1", {9, 38, 180, 20});
    TrackBar1->setFocusPolicy(Qt::ClickFocus);
    TrackBar1->setRange(2, 5);
    TrackBar1->setValue(2);
    TrackBar1->setSingleStep(5);
    TrackBar1->setPageStep(5);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    // No caption, and no hint before its first move: named after its hint,
    // and its value read in the hint's words.
    TrackBar1->setAccessibleName(QStringLiteral("Задержка"));
    TrackBar1->setValueText(delayText);
    Button2 = button(GroupBox1, "Button2", {100, 70, 57, 20}, QStringLiteral("Ввести"),
        QStringLiteral("Ввести текст сообщения"), false);
    Button4 = button(
        GroupBox1, "Button4", {176, 70, 17, 20}, QStringLiteral(">>"), QStringLiteral("Просмотр"), true);
    Bevel1 = panel(GroupBox1, "Bevel1", {2, 60, 194, 2}, QFrame::HLine | QFrame::Sunken);
    CheckBox2->setChecked(true);
    CheckBox3->setChecked(true);
    fitCaption(CheckBox2, ComboBox1->x() - 1);
    fitCaption(CheckBox3, Button2->x() - 1);
}

void TForm1::connectHandlers()
{
    connect(Button3, &QPushButton::clicked, this, guarded([this] { Button3Click(); }));
    connect(CheckBox4, &QCheckBox::toggled, this, guarded([this] { CheckBox4Click(); }));
    connect(CheckBox4, &platform::CheckBox::KeyDown, this, guarded([this] { CheckBox4KeyDown(); }));
    connectArming();
    connectTimeEntry();
    connectRingAction();
    connectMessageAction();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    // The strip, the check-box panel and the settings panel are docked to the
    // top; the settings panel takes what is left of the client height.
    const int w = width();
    RxClock1->setGeometry(0, 0, w, kStripHeight);
    Panel1->setGeometry(0, kStripHeight, w, kStripHeight);
    Panel2->setGeometry(0, 2 * kStripHeight, w, std::max(0, height() - 2 * kStripHeight));
    platform::Form::resizeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    platform::Form::showEvent(event);
    if (!focusPlaced_) {
        focusPlaced_ = true;
        (RadioButton1->isChecked() ? RadioButton1 : RadioButton2)->setFocus();
    }
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    const int answer = platform::messageBox(QStringLiteral("Выйти из программы?"),
        QStringLiteral("Подтверждение"), platform::MB_YESNO | platform::MB_ICONQUESTION);
    CanClose = answer == platform::IDYES;
}

void TForm1::N3Click()
{
    Form1->close();
}

bool TForm1::closeAllowed()
{
    // An error in the query abandons the close, as a refusal does.
    bool allowed = false;
    platform::runGuarded([&] {
        bool canClose = true;
        FormCloseQuery(canClose);
        allowed = canClose;
    });
    return allowed;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The main window is never hidden by a close: a confirmed close ends the
    // event loop directly.
    event->ignore();
    if (closeAllowed())
        QCoreApplication::exit(0);
}

void TForm1::sessionCloseQuery(QSessionManager& manager)
{
    if (!manager.allowsInteraction())
        return;
    const bool allowed = closeAllowed();
    if (!allowed)
        manager.cancel();
    manager.release();
    if (allowed)
        QCoreApplication::exit(0);
}
