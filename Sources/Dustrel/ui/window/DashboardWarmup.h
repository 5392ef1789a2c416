#pragma once

// Work the first dashboard would otherwise do between the scan's end and its
// first frame, done while the scan runs and the main thread waits: the icon
// theme and the home folders' icons of the treemap, and the language data of
// the title's relative date. Once per process; what it loads is what the
// dashboard loads anyway.
namespace DashboardWarmup {
void prepare();
} // namespace DashboardWarmup
