#pragma once

// The windowed application: the one model, the first window, the event loop.
namespace WindowedApp {
// Runs until the last window closes; returns the exit code.
int run();
} // namespace WindowedApp
