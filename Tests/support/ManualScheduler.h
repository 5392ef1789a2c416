/*
 * Queues delayed work with absolute due times and runs it inside advance(), on the caller's
 * thread. after() never runs work itself, even for a zero or negative delay. Nothing locks the
 * list, so calls belong on one thread.
 */
#pragma once

// A scheduler whose time moves only when the test says so.

#include "ui/kit/DelayScheduler.h"

#include <QList>
#include <QPointer>
#include <algorithm>

class ManualScheduler : public DelayScheduler {
public:
    Handle after(double seconds, QObject* context, std::function<void()> work) override {
        tasks.append({now + std::max(0.0, seconds), ++last, QPointer<QObject>(context), std::move(work)});
        return last;
    }
    void cancel(Handle handle) override {
        tasks.erase(
            std::remove_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.handle == handle; }),
            tasks.end());
    }

    // Moves time forward, running every task that falls due on the way (also
    // those scheduled meanwhile), earliest first.
    void advance(double seconds) {
        const double until = now + seconds;
        for (;;) {
            auto next = std::min_element(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
                return a.due < b.due || (a.due == b.due && a.handle < b.handle);
            });
            // The small tolerance absorbs rounding: ten advances of 0.1 end just below 1.0 and
            // must still run a task due at 1.0.
            if (next == tasks.end() || next->due > until + 1e-12) break;
            // Taken out before it runs, because the work may call after() or cancel() and so
            // invalidate the iterator.
            Task task = std::move(*next);
            tasks.erase(next);
            now = std::max(now, task.due);
            if (task.context) task.work();
        }
        now = until;
    }
    qsizetype pending() const { return tasks.size(); }
    double time() const { return now; }

private:
    struct Task {
        double due;
        Handle handle;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    QList<Task> tasks;
    Handle last = 0;
    double now = 0;
};
