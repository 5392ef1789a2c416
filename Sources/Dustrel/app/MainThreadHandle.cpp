#include "app/MainThreadHandle.h"

#include <QMetaObject>

MainThreadHandle::MainThreadHandle(QObject* target) : state(std::make_shared<State>()) {
    state->target = target;
}

bool MainThreadHandle::post(std::function<void()> work) const {
    // Held while queuing, so the target cannot be destroyed between the test and
    // the call; a destroyed object's queued calls are discarded by Qt.
    QMutexLocker lock(&state->lock);
    if (!state->target) return false;
    return QMetaObject::invokeMethod(state->target, std::move(work), Qt::QueuedConnection);
}

bool MainThreadHandle::alive() const {
    QMutexLocker lock(&state->lock);
    return state->target != nullptr;
}

void MainThreadHandle::release() const {
    QMutexLocker lock(&state->lock);
    state->target = nullptr;
}
