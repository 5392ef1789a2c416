#pragma once

#include <functional>

class QThreadPool;

// Runs the model's work off the main thread. Every task starts at once on a
// thread of its own pool (a long inspection or the Docker wait never holds up a
// scan). When the application object goes, running tasks are waited for, so a
// task never outlives the program's statics; long waits ask `stopping()` and end
// early.
namespace BackgroundTask {
void start(std::function<void()> work);
// True once the application is ending.
bool stopping();
// The pool the tasks run on (tests wait on it).
QThreadPool& pool();
} // namespace BackgroundTask
