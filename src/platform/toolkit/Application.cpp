#include "platform/toolkit/Application.h"

#include "platform/desktop/AccessibilityGuard.h"
#include "platform/desktop/DisplayServer.h"
#include "platform/desktop/Environment.h"
#include "platform/toolkit/Error.h"
#include "platform/toolkit/MessageBox.h"

#include <QLibraryInfo>

namespace platform {

namespace {
QString g_title;
} // namespace

void Application::prepareEnvironment(int argc, char** argv)
{
    choosePlatform(argc, argv);
    prepareSessionBus();
    prepareX11();
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Hiding the main window in the tray or closing a secondary window must
    // never end the program; only the main window's confirmed close does.
    setQuitOnLastWindowClosed(false);
    useQtTranslations(QLocale());
    guardAccessibilityBus();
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
