#include "app/Unit1.h"
#include "pictures/Pictures.h"
#include "platform/desktop/TrayIcon.h"
#include "platform/toolkit/Application.h"

#include <QEvent>
#include <QMenu>

using platform::guarded;

void TForm1::buildTray()
{
    // A window of its own, not a child of the main window: it must stay
    // usable while the main window is disabled by a modal box.
    PopupMenu1 = new QMenu;
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* action = caption.isEmpty() ? PopupMenu1->addSeparator() : PopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    N1 = item("N1", QStringLiteral("Открыть"));
    N4 = item("N4", QStringLiteral("Настройка"));
    N6 = item("N6", {});
    N7 = item("N7", QStringLiteral("Справка"));
    N5 = item("N5", QStringLiteral("О программе"));
    N2 = item("N2", {});
    N3 = item("N3", QStringLiteral("Выход"));

    RxTrayIcon1 = new platform::TrayIcon(QIcon(dialPicture(DialPicture::StartUp)),
        {QIcon(dialPicture(DialPicture::Idle)), QIcon(dialPicture(DialPicture::Armed))}, PopupMenu1, this);
    RxTrayIcon1->setObjectName(QStringLiteral("RxTrayIcon1"));

    connect(RxTrayIcon1, &platform::TrayIcon::OnClick, this, guarded([this] { RxTrayIcon1Click(); }));
    connect(N1, &QAction::triggered, this, guarded([this] { N1Click(); }));
    connect(N4, &QAction::triggered, this, guarded([this] { N4Click(); }));
    connect(N7, &QAction::triggered, this, guarded([this] { N7Click(); }));
    connect(N5, &QAction::triggered, this, guarded([this] { N5Click(); }));
    connect(N3, &QAction::triggered, this, guarded([this] { N3Click(); }));
}

TForm1::~TForm1()
{
    delete RxTrayIcon1;
    delete PopupMenu1;
}

void TForm1::RxTrayIcon1Click()
{
    N1Click();
}

void TForm1::N1Click()
{
    // showNormal() rather than show(): a minimised window would stay iconified.
    showNormal();
    raise();
    activateWindow();
}

void TForm1::changeEvent(QEvent* event)
{
    // Minimising hides the program in the notification area, but only while
    // the icon is really there: otherwise there would be no way back.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)
        && RxTrayIcon1->isShown())
        hide();
    platform::Form::changeEvent(event);
}
