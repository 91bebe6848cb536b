#include "app/Startup.h"

#include "actions/Unit2.h"
#include "app/Unit1.h"
#include "info/Unit3.h"
#include "platform/toolkit/Application.h"

#include <QSessionManager>

Forms::Forms()
    : form1_(std::make_unique<TForm1>())
    , form2_(std::make_unique<TForm2>())
    , fabout_(std::make_unique<TFabout>())
{
    form1_->connectAlarmWindow(form2_.get());
}

Forms::~Forms()
{
    // The main window goes first, with the clock and everything it owns.
    form1_.reset();
    Form1 = nullptr;
    form2_.reset();
    Form2 = nullptr;
    fabout_.reset();
    Fabout = nullptr;
}

int runProgram()
{
    platform::Application::setTitle(QStringLiteral("Звонибор"));
    QGuiApplication::setApplicationName(QStringLiteral("zvonibor"));

    Forms forms;
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, Form1,
        [](QSessionManager& manager) { Form1->sessionCloseQuery(manager); });
    Form1->show();
    QCoreApplication::exec();
    return 0;
}
