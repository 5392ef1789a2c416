#pragma once

#include <QDateTime>
#include <functional>

// The one source of "now" for day-boundary decisions, so tests can pin it.
namespace Clock {
QDateTime now();
// Replaces the clock; an empty function restores the system clock.
void setNow(std::function<QDateTime()> source);
} // namespace Clock
