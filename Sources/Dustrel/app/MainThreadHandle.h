#pragma once

#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>

// Lets background work hand results back to one object on that object's thread,
// and stops doing so once the object is gone. Copies share one state, so a worker
// keeps its own copy while the owner calls `release()` from its destructor.
// Work queued before the release and not yet run is dropped with the object.
class MainThreadHandle {
public:
    explicit MainThreadHandle(QObject* target);

    // Queues `work` onto the target's thread; false when the target is gone.
    bool post(std::function<void()> work) const;
    // Whether the target still exists (a hint for long waits; `post` decides).
    bool alive() const;
    // Called by the target before it is destroyed; later posts are refused.
    void release() const;

private:
    struct State {
        QMutex lock;
        QObject* target = nullptr;
    };
    std::shared_ptr<State> state;
};
