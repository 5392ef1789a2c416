#pragma once

class AppModel;

// The windowed application: the one model, the first window, the event loop.
namespace WindowedApp {
// Runs until the last window closes; returns the exit code.
int run();

// Whether a removal is under way: a cleanup's tasks or the explorer's deletion.
bool removing(const AppModel& model);

// Quit, a signal to end: the windows close as they do one by one. While a
// removal is under way the event loop ends at once instead (the sheet of a
// running cleanup refuses to close, and the request would be lost): the
// windows go, and the program ends when the step under way has finished,
// starting none after it.
void requestEnd(AppModel* model);
} // namespace WindowedApp
