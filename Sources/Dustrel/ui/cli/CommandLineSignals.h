#pragma once

// Ctrl+C, SIGTERM and SIGHUP during a command-line mode. The inspectors'
// children run in process groups of their own, so the terminal's signal never
// reaches them: the program ends them first (ProcessRunner::endChildren) and
// then ends as the signal would have ended it. A signal that was ignored when
// the program started (nohup) stays ignored.
namespace CommandLineSignals {
// Call first thing, before any other thread exists: the signals are blocked in
// every thread and taken by one that waits for them.
void endChildrenOnSignals();
} // namespace CommandLineSignals
