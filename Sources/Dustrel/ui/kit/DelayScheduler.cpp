/*
 * Keeps one single-shot QTimer per pending piece of work, found by its handle. The timer is a
 * child of the context, so destroying the context also drops the work.
 */
#include "ui/kit/DelayScheduler.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {
class TimerScheduler : public DelayScheduler {
public:
    Handle after(double seconds, QObject* context, std::function<void()> work) override {
        // Counting starts at 1, which keeps 0 free.
        const Handle handle = ++last;
        auto* timer = new QTimer(context);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, handle, timer, work = std::move(work)] {
            // The entry goes first, so cancelling this handle from inside `work` finds nothing.
            // Deletion is deferred because the timer is still emitting its signal.
            pending.remove(handle);
            timer->deleteLater();
            work();
        });
        // A timer that dies with its context leaves nothing behind.
        QObject::connect(timer, &QObject::destroyed, [this, handle] { pending.remove(handle); });
        pending.insert(handle, timer);
        // Rounds to milliseconds: 0.25 becomes 250, and a negative delay counts as 0.
        timer->start(int(std::lround(std::max(0.0, seconds) * 1000)));
        return handle;
    }
    void cancel(Handle handle) override {
        if (QPointer<QTimer> timer = pending.take(handle)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    Handle last = 0;
    QHash<Handle, QPointer<QTimer>> pending;
};
} // namespace

DelayScheduler& DelayScheduler::timers() {
    static TimerScheduler scheduler;
    return scheduler;
}
