#include "platform/LocalClock.h"

#include <QLocale>
#include <QRegularExpression>

namespace platform {

namespace {
const LocalClock g_system;
const LocalClock* g_current = &g_system;
} // namespace

QDateTime LocalClock::now() const { return QDateTime::currentDateTime(); }

const LocalClock& LocalClock::current() { return *g_current; }

void LocalClock::install(const LocalClock* clock) { g_current = clock ? clock : &g_system; }

QString timeSeparator()
{
    // The first character after the hour field of the locale's time format.
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    qsizetype i = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (i < 0)
        return QStringLiteral(":");
    while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
        ++i;
    if (i < format.size() && !format[i].isLetterOrNumber() && !format[i].isSpace()
        && format[i] != u'\'')
        return QString(format[i]);
    return QStringLiteral(":");
}

} // namespace platform
