#pragma once

#include <QDate>
#include <QDateTime>

namespace talvora::Clock {

QDateTime now();
QDate today();

// Tests fix the clock; an invalid value gives the real clock back.
void setFixed(const QDateTime &moment);

} // namespace talvora::Clock
