/*
 * Answers with the current date and time from one process-wide moment while that is valid,
 * otherwise from the system clock.
 */
#include "platform/clock.h"

namespace talvora::Clock {

namespace {
QDateTime &fixed()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime now()
{
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime &moment)
{
    fixed() = moment;
}

} // namespace talvora::Clock
