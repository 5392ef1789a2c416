#pragma once

#include "model/Models.h"
#include "ui/dashboard/DiskBarPart.h"

#include <QList>
#include <optional>

class AppModel;

// The arithmetic of the disk bar and its legend: which share of the volume each
// segment holds, how wide it is drawn and how its share is written.
namespace DiskBarParts {

// What the segments are computed from: the volume's figures and the model's lists.
struct Figures {
    qint64 volumeTotal = 0;
    qint64 volumeFree = 0;
    qint64 scannedBytes = 0;
    QList<CleanupItem> safeItems;     // safe, size above 0
    QList<CleanupItem> reviewItems;   // review, size above 0
    QList<CleanupItem> selectedItems; // every selected item, whatever its safety
};

// The figures of the model's current result and selection (all zero without a result).
Figures figures(const AppModel& model);

// Used space outside the scanned bytes: the system, applications and other volumes.
qint64 notScanned(const Figures& figures);

// The six segments in bar order: free, selected, safe rest, review rest, own files, outside.
QList<DiskBarPart> parts(const Figures& figures);

// The points between neighbouring segments; every segment gives them up from its width.
constexpr qreal gap = 2;

// Segment widths for a bar `width` points wide; shares of max(total, 1), never negative.
QList<qreal> widths(const QList<DiskBarPart>& parts, qint64 total, qreal width);
// The width of one segment that holds `share` (0 to 1) of the bar.
qreal segmentWidth(double share, qreal width);

// The legend's rows: every part above 0 bytes, and "Free" always, in bar order.
QList<DiskBarPart> legendRows(const QList<DiskBarPart>& parts);

// "free → free + selected" when the first "Selected for cleanup" part holds more than 0 bytes.
std::optional<QString> freeAfterCleanup(const QList<DiskBarPart>& parts);

// The share of `total` that `bytes` make, as the legend writes it: "<1%", "13%".
QString percent(qint64 bytes, qint64 total);

// The sample legend of the rendering mode: its five parts, total and hovered part.
QList<DiskBarPart> sampleParts();
constexpr qint64 sampleTotal = 994'000'000'000;
constexpr int sampleHovered = 2;

} // namespace DiskBarParts
