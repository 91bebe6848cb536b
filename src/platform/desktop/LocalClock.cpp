/*
 * Reads local time through one replaceable clock, and derives the separator between time fields
 * from the system locale's long format.
 */
#include "platform/desktop/LocalClock.h"

#include <QLocale>

#include <algorithm>

namespace platform {

namespace {
const LocalClock g_system;
const LocalClock* g_current = &g_system;
} // namespace

QDateTime LocalClock::now() const
{
    return QDateTime::currentDateTime();
}

const LocalClock& LocalClock::current()
{
    return *g_current;
}

// Keeps only the pointer, so the clock must outlive its installation.
void LocalClock::install(const LocalClock* clock)
{
    g_current = clock ? clock : &g_system;
}

QString timeSeparator()
{
    return timeSeparator(QLocale::system().timeFormat(QLocale::LongFormat));
}

QString timeSeparator(const QString& timeFormat)
{
    // The first character after the hour field, when it is a separator.
    const auto isHour = [](QChar c) { return c == u'h' || c == u'H'; };
    const auto hour = std::find_if(timeFormat.begin(), timeFormat.end(), isHour);
    // "HH.mm" stops at the dot and gives it; "H 'h' mm" stops at a space and so gives ":", as does
    // a format without hours.
    const auto after = std::find_if_not(hour, timeFormat.end(), isHour);
    if (after != timeFormat.end() && !after->isLetterOrNumber() && !after->isSpace() && *after != u'\'')
        return QString(*after);
    return QStringLiteral(":");
}

} // namespace platform
