#include "info/Unit3.h"

#include "pictures/Pictures.h"
#include "platform/desktop/Shell.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

TFabout* Fabout = nullptr;

namespace {

QLabel* label(QGroupBox* box, const char* name, int left, int top, const QString& text)
{
    auto* l = new QLabel(text, box);
    l->setObjectName(QLatin1String(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

} // namespace

void TFabout::fitColumns(const QList<QLabel*>& left, const QList<QLabel*>& right)
{
    // The desktop's font may be wider than the one the layout was drawn for:
    // move the right column clear of the left one and widen the window so
    // that nothing is cut off; never make either smaller.
    constexpr int kGap = 6;
    constexpr int kMargin = 10;
    int column = 138;
    for (QLabel* l : left)
        column = std::max(column, l->x() + l->width() + kGap);
    int groupWidth = GroupBox1->width();
    for (QLabel* r : right) {
        r->move(column, r->y());
        groupWidth = std::max(groupWidth, column + r->width() + kMargin);
    }
    GroupBox1->resize(groupWidth, GroupBox1->height());
    setClientSize({GroupBox1->x() + groupWidth, height()});
}

TFabout::TFabout()
    : platform::Form(QStringLiteral("Звонибор - О программе"), QSize(300, 100),
        platform::Form::Buttons::CloseOnly, QAccessible::Dialog)
{
    Fabout = this;
    setObjectName(QStringLiteral("Fabout"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 15, 32, 32);
    Image1->setPixmap(dialPicture(DialPicture::Armed));
    Image1->setAccessibleName(QStringLiteral("Логотип"));

    Button1 = new platform::PushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(10, 64, 32, 25);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);

    GroupBox1 = new QGroupBox(QStringLiteral("   About   "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(50, 0, 250, 100);
    GroupBox1->setFocusPolicy(Qt::NoFocus);
    const QList<QLabel*> left{
        label(GroupBox1, "Label9", 20, 14, QStringLiteral("Программа:")),
        label(GroupBox1, "Label1", 20, 30, QStringLiteral("Автор:")),
        label(GroupBox1, "Label3", 20, 46, QStringLiteral("Авторские права:")),
        label(GroupBox1, "Label7", 20, 80, QStringLiteral("Домашняя страница:")),
    };
    Label8 = label(GroupBox1, "Label8", 138, 80, about::kHomePage);
    const QList<QLabel*> right{
        label(GroupBox1, "Label10", 138, 14, QStringLiteral("Звонибор v1.0")),
        label(GroupBox1, "Label2", 138, 30, about::kAuthor),
        label(GroupBox1, "Label4", 138, 46, about::kRightsHolder),
        Label8,
    };
    fitColumns(left, right);
    QPalette blue = Label8->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label8->setPalette(blue);
    Label8->setCursor(Qt::PointingHandCursor);
    Label8->installEventFilter(this);
    Button1->setFocus();
}

bool TFabout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label8 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        platform::runGuarded([this] { Label8Click(); });
    return platform::Form::eventFilter(watched, event);
}

void TFabout::Label8Click()
{
    platform::shellOpen(QUrl(about::kHomePage));
}
