#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>
#include <utility>

namespace platform {

// The application object: carries the title, runs the event loop and shows
// any error that escapes a handler instead of letting it end the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    // Settings of the process's environment, made before the application
    // object exists and never over the user's: the display platform, and
    // what only makes start-up cheaper.
    static void prepareEnvironment(int argc, char** argv);

    static QString title();
    static void setTitle(const QString& title);

    // Lets pending events run, timers and clock ticks included.
    static void processMessages();

    // The general error handler: the error's text in an error box captioned
    // with the title.
    static void showException(const std::exception& error);
    static QString errorBoxText(QString text);

    // Qt's own texts, such as the Yes and No of message boxes, follow the
    // given language, as the desktop's own boxes do. False when Qt has no
    // translation for it.
    bool useQtTranslations(const QLocale& locale);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator qtTranslator_;
};

// Runs a handler so that an error escaping it is shown and the program goes on.
template <class F>
void runGuarded(F&& handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& error) {
        Application::showException(error);
    }
}

// Wraps a handler for connect(): signal arguments are dropped.
template <class F>
auto guarded(F handler)
{
    return [handler = std::move(handler)]() { runGuarded(handler); };
}

} // namespace platform
