/*
 * Turns the disk figures into the data of the four summary cards. It reads one set of figures and
 * returns finished values, keeping nothing between calls, so a change in the selection or the scan
 * needs a new call. The two item cards take their bytes, count and preview from the same list,
 * which keeps the three in step.
 */
#include "ui/dashboard/MetricFigures.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/ViewTheme.h"

namespace {

qint64 sum(const QList<CleanupItem>& items) {
    qint64 total = 0;
    for (const auto& item : items)
        total += item.size;
    return total;
}

// The count is not made plural on purpose: one item reads "1 items", as the other figures do.
QString countSuffix(const QList<CleanupItem>& items) {
    return QString::number(items.size()) + QStringLiteral(" items");
}

} // namespace

QList<MetricFigure> MetricFigures::figures(const DiskBarParts::Figures& f) {
    const qint64 selected = sum(f.selectedItems);
    const QColor secondary = ViewTheme::secondaryLabel();

    MetricFigure free;
    free.title = translated(QStringLiteral("Free after cleanup"));
    // Counts the selected items as already removed: with 50 GB free and 3 GB selected, bytes
    // stands for 53 GB and the suffix carries the 3 GB. The dot stays unset, so this card has
    // none.
    free.bytes = f.volumeFree + selected;
    free.suffix = QStringLiteral("+") + Bytes::format(selected);
    free.suffixColor = ViewTheme::color(Theme::safe());

    MetricFigure safe;
    safe.title = translated(QStringLiteral("Safe to remove"));
    safe.dot = ViewTheme::color(Theme::safe());
    safe.bytes = sum(f.safeItems);
    safe.suffix = countSuffix(f.safeItems);
    safe.suffixColor = secondary;
    safe.previewID = QStringLiteral("card-safe");
    // The preview gets the same list that was summed and counted above.
    safe.previewItems = f.safeItems;

    MetricFigure review;
    review.title = translated(QStringLiteral("Needs review"));
    review.dot = ViewTheme::color(Theme::review());
    review.bytes = sum(f.reviewItems);
    review.suffix = countSuffix(f.reviewItems);
    review.suffixColor = secondary;
    review.previewID = QStringLiteral("card-review");
    review.previewItems = f.reviewItems;

    MetricFigure outside;
    outside.title = translated(QStringLiteral("Not scanned"));
    outside.bytes = DiskBarParts::notScanned(f);
    outside.suffix = QStringLiteral("system & apps");
    outside.suffixColor = secondary;
    outside.tooltip =
        translated(QStringLiteral("Used space outside your home folder: Linux, installed "
                                  "applications, other volumes, snapshots and reserved space."));
    return {free, safe, review, outside};
}
