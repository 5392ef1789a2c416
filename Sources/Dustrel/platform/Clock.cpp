/*
 * Serves the current time from a replaceable function; the mutex stays held while that function
 * runs, so it must not call back into Clock.
 */
#include "platform/Clock.h"

#include <QMutex>

namespace {
QMutex clockLock;
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now() {
    QMutexLocker lock(&clockLock);
    if (source()) return source()();
    return QDateTime::currentDateTimeUtc();
}

void Clock::setNow(std::function<QDateTime()> fn) {
    QMutexLocker lock(&clockLock);
    source() = std::move(fn);
}
