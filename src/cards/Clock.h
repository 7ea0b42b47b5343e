#pragma once
// The one place the program reads "now" from; tests set it.

#include <QDateTime>

namespace Clock {
QDateTime now();
// A valid value fixes the clock; an invalid one returns it to the system clock.
void setNowForTesting(const QDateTime& fixed);
} // namespace Clock
