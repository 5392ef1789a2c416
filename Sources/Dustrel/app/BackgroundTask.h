#pragma once

#include <functional>

// Runs work off the main thread on the application's shared pool. A task starts
// at once even when every pool thread is busy (a long inspection or the Docker
// wait must not hold up a scan). The application waits for running tasks when it
// ends, so a task never outlives the program's statics.
namespace BackgroundTask {
void start(std::function<void()> work);
} // namespace BackgroundTask
