#pragma once

class AppModel;
class QWidget;

// With DUSTREL_TIMING=1 in the environment (read once), a window writes one line
// to standard error for each step a user waits for:
//
//     dustrel-timing <step> <seconds>
//
// the seconds read from the monotonic clock (CLOCK_MONOTONIC, which a measuring
// process reads too). The steps: "scan" (a scan starts), "scanned" (its result is
// published), "dashboard" (the window has painted that result for the first
// time), "analysed" (the background analysis of that result has ended). Without
// the variable nothing is attached.
namespace TimingLog {

void attach(QWidget* window, AppModel* model);

// Whether the background analysis of the model's result has ended: every
// project has its facts and its size, every item with a breakdown (Docker's
// aside) its finished inspection.
bool analysed(const AppModel& model);

} // namespace TimingLog
