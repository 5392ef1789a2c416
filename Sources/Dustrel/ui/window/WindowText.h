#pragma once

#include "app/Alert.h"
#include "model/Models.h"

#include <QString>
#include <optional>

// The texts and choices of the main window that depend only on the model's state.
namespace WindowText {

enum class Screen { dashboard, access, scanning };
// The dashboard once a result exists; the onboarding screen while access must be
// asked for; the scanning screen otherwise.
Screen screen(bool hasResult, bool needsAccessPrompt);

// The window's subtitle: "Scanning…" or nothing before the first result; with a
// result "Scanned <when> · <bytes> in <s>s", and " · limited access" without
// full access.
QString subtitle(const std::optional<ScanResult>& result, bool isScanning, bool hasFullDiskAccess,
                 const QDateTime& now);

// How long the relative date of `date` reads the same from `now` on, in
// milliseconds: until its count or unit next changes ("now", "1 second ago",
// …, "1 minute ago" at the minute). Never more than an hour, so that a clock
// that jumps is caught up with.
qint64 relativeDateStaysFor(const QDateTime& date, const QDateTime& now);

// The toolbar's counters during a rescan: "<files> files · <bytes>".
QString rescanCounters(const ScanProgress& progress);

// A file count with the locale's digit grouping.
QString fileCount(qint64 files);

// The tooltip of the Rescan button, naming this platform's shortcut.
QString rescanTooltip();

// Said once when the projects' git facts could not be gathered because git is
// not installed: the projects then show no git claims.
AlertSpec gitMissingAlert();

} // namespace WindowText
