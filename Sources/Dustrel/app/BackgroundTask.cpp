#include "app/BackgroundTask.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <atomic>
#include <limits>

namespace {
std::atomic<bool> ending{false};
} // namespace

QThreadPool& BackgroundTask::pool() {
    static QThreadPool* const shared = [] {
        auto* created = new QThreadPool;
        // Tasks block on child processes, the network and sleeps: none waits for a free thread.
        created->setMaxThreadCount(std::numeric_limits<int>::max());
        // Runs first thing when the application object goes, before its children.
        qAddPostRoutine([] {
            ending = true;
            BackgroundTask::pool().waitForDone();
        });
        return created;
    }();
    return *shared;
}

bool BackgroundTask::stopping() {
    return ending;
}

void BackgroundTask::start(std::function<void()> work) {
    pool().start(std::move(work));
}
