#include "platform/toolkit/Application.h"

#include "platform/desktop/AccessibilityBus.h"
#include "platform/desktop/DisplayServer.h"
#include "platform/toolkit/Error.h"
#include "platform/toolkit/MessageBox.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>

namespace platform {

namespace {
QString g_title;
} // namespace

#ifdef ZVONIBOR_DBUS
namespace {

// With no session bus named, D-Bus looks for the user's bus and then forks
// dbus-launch to find one for the display, while start-up waits. Where
// neither can be there, that fork only fails.
bool sessionBusFindable()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return true;
    const QString launcher = QStringLiteral("dbus-launch");
    return !QStandardPaths::findExecutable(launcher).isEmpty()
        || !QStandardPaths::findExecutable(launcher, {QStringLiteral("/usr/bin")}).isEmpty();
}

} // namespace
#endif

void Application::prepareEnvironment(int argc, char** argv)
{
    choosePlatform(argc, argv);
#ifdef ZVONIBOR_DBUS
    if (!sessionBusFindable())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
#ifdef ZVONIBOR_X11
    // A shared-memory backing store makes every flush of the clock's changed
    // cells wait for the X server, a round trip that wakes Qt's X thread as
    // well; for a window this small, sending the pixels is cheaper.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
#endif
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Hiding the main window in the tray or closing a secondary window must
    // never end the program; only the main window's confirmed close does.
    setQuitOnLastWindowClosed(false);
    useQtTranslations(QLocale());
#ifdef ZVONIBOR_DBUS
    guardAccessibilityBus();
#endif
}

bool Application::useQtTranslations(const QLocale& locale)
{
    removeTranslator(&qtTranslator_);
    if (!qtTranslator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installTranslator(&qtTranslator_);
    return true;
}

QString Application::title()
{
    return g_title;
}
void Application::setTitle(const QString& title)
{
    g_title = title;
}

void Application::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString Application::errorBoxText(QString text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

void Application::showException(const std::exception& error)
{
    const auto* own = dynamic_cast<const Error*>(&error);
    const QString text = own ? own->text() : QString::fromLocal8Bit(error.what());
    messageBox(errorBoxText(text), title(), MB_OK | MB_ICONERROR);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Last line of defence for errors thrown from event overrides.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
        return false;
    }
}

} // namespace platform
