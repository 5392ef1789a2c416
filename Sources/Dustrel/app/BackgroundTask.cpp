#include "app/BackgroundTask.h"

#include <QThreadPool>

void BackgroundTask::start(std::function<void()> work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->tryStart(work)) return;
    pool->reserveThread();
    pool->startOnReservedThread(std::move(work));
}
