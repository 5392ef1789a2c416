#pragma once

#include <QObject>
#include <functional>

// Runs work on the calling thread after a delay. Views that wait (the hover
// previews) take one, so that tests step time instead of waiting; the program
// uses the timer-driven one.
class DelayScheduler {
public:
    using Handle = quint64; // never 0

    virtual ~DelayScheduler() = default;
    // Runs `work` once after `seconds` (0: on the next turn of the event loop),
    // unless it is cancelled or `context` is destroyed first.
    virtual Handle after(double seconds, QObject* context, std::function<void()> work) = 0;
    // Forgets pending work; an unknown or finished handle is ignored.
    virtual void cancel(Handle handle) = 0;

    // The scheduler of the event loop, backed by single-shot timers.
    static DelayScheduler& timers();
};
