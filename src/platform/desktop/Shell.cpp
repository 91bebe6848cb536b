#include "platform/desktop/Shell.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <unistd.h>
#include <utility>

// WORKAROUND(glibc 2.36, Debian 12's; unreported): <sys/pidfd.h> lacks
// __BEGIN_DECLS, so C++ looks for pidfd_open with C++ linkage and does not
// link. Can go: once every glibc built against declares it so itself.
extern "C" {
#include <sys/pidfd.h>
}

namespace platform {

namespace {

std::function<void(const QUrl&)> g_opener;

// The targets whose openings are still starting.
QList<QUrl> g_starting;

// One opening while it starts: until its launcher has ended (`ended`, a
// descriptor that becomes readable then, -1 when it cannot be watched) or
// kShellStartBound has passed. The launcher is not the program's child, so
// nothing waits for it: the descriptor tells its end.
class Starting : public QObject {
public:
    Starting(const QUrl& target, int ended)
        : QObject(QCoreApplication::instance())
        , target_(target)
        , ended_(ended)
    {
        g_starting.append(target_);
        if (ended_ >= 0) {
            watch_ = new QSocketNotifier(ended_, QSocketNotifier::Read, this);
            connect(watch_, &QSocketNotifier::activated, this, &Starting::end);
        }
        QTimer::singleShot(kShellStartBound, this, &Starting::end);
    }
    ~Starting() override
    {
        // The notifier goes before its descriptor.
        delete watch_;
        if (ended_ >= 0)
            ::close(ended_);
    }

private:
    void end()
    {
        if (std::exchange(over_, true))
            return;
        g_starting.removeOne(target_);
        deleteLater();
    }

    QUrl target_;
    int ended_;
    QSocketNotifier* watch_ = nullptr;
    bool over_ = false;
};

void launch(const QUrl& target)
{
    qint64 launcher = 0;
    if (!QProcess::startDetached(
            QStringLiteral("xdg-open"), {QString::fromLatin1(target.toEncoded())}, {}, &launcher))
        return;
    const int ended = ::pidfd_open(pid_t(launcher), 0);
    // Gone already: it has done its part.
    if (ended < 0 && errno == ESRCH)
        return;
    new Starting(target, ended);
}

} // namespace

void shellOpen(const QUrl& target)
{
    if (g_opener)
        g_opener(target);
    else if (!shellOpening(target))
        launch(target);
}

bool shellOpening(const QUrl& target)
{
    return g_starting.contains(target);
}

void setShellOpener(std::function<void(const QUrl&)> opener)
{
    // An empty function brings the desktop back.
    g_opener = std::move(opener);
}

} // namespace platform
