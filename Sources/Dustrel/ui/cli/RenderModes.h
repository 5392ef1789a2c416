#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The developer rendering modes: views drawn off screen into PNG files, run
// before the event loop; each returns the process's exit code: 0, or 1 when a
// file or a printed line could not be written (said on standard error).
namespace RenderModes {

// --snapshot P and its options (read from `arguments`).
int snapshot(const QString& picture, const QStringList& arguments);
// --snapshot-disk-legend P: the legend with sample values at its fitting size.
int snapshotDiskLegend(const QString& picture);
// --export-icons D: one 128 × 128 PNG per built-in brand.
int exportIcons(const QString& folder);

// Keeps the offscreen platform's notes about window size hints and the
// session's runtime folder off standard error (call before the application
// object is made).
void keepStandardErrorOwn();

// Lets `view` settle at `size` for `settleSeconds` without ever showing it,
// then writes its picture to `path` (a failed write is said and sets the exit code). The view's
// own background fills the picture.
void render(QWidget* view, QSize size, double settleSeconds, const QString& path);
// Runs the event loop for a while so the views' pending work happens.
void settle(double seconds);

} // namespace RenderModes
