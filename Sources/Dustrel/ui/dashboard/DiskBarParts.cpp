/*
 * Turns the scan figures and the selection into coloured, titled segments, and those into widths
 * and legend texts. figures() gathers what is needed from the model, parts() splits the volume
 * from those figures alone, and the functions after it work on the finished list. Nothing is kept
 * between calls, so a new selection shows only once figures() and parts() have run again. A
 * segment is recognised by its id, not by its place in the list.
 */
#include "ui/dashboard/DiskBarParts.h"

#include "app/AppModel.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/ViewTheme.h"

#include <QSet>
#include <cmath>

namespace {

QColor ownFilesColor() {
    return ViewTheme::color(Color{0x7C6FF0}, 0.55);
}

// Takes the texts as UTF-8 because some details hold characters outside ASCII, such as the
// ellipsis. The English wording is what translated() receives, so editing it here also changes
// what is looked up.
DiskBarPart part(int id, const char* title, const char* detail, const QColor& color, qint64 bytes) {
    return {id, translated(QString::fromUtf8(title)), translated(QString::fromUtf8(detail)), color, bytes};
}

// The texts of each segment id, shared by the bar and the sample legend.
DiskBarPart described(int id, const QColor& color, qint64 bytes) {
    switch (id) {
    case 5:
        return part(5, "Free", "Available right now on this disk.", color, bytes);
    case 4:
        return part(4, "Selected for cleanup", "Freed when you click Clean up.", color, bytes);
    case 3:
        return part(3, "Safe to remove",
                    "Caches and build output that come back on their own. Not selected yet.", color, bytes);
    case 2:
        return part(2, "Needs review",
                    "Could be reclaimed (simulators, Docker, AI models, old projects…) once you've checked "
                    "the details.",
                    color, bytes);
    case 1:
        return part(1, "Your files",
                    "Projects, documents, photos and everything Dustrel doesn't recommend removing. Kept as "
                    "is.",
                    color, bytes);
    // Also catches an id outside 0 to 5, which comes back as part 0.
    default:
        return part(0, "System & apps",
                    "Linux, your applications, other users and snapshots. Dustrel never touches them.", color,
                    bytes);
    }
}

// Matches by id, so a selected item drops out of its own list's sum and is counted in the selected
// share instead.
qint64 unselectedSum(const QList<CleanupItem>& items, const QSet<QString>& selectedIds) {
    qint64 sum = 0;
    for (const auto& item : items)
        if (!selectedIds.contains(item.id)) sum += item.size;
    return sum;
}

} // namespace

DiskBarParts::Figures DiskBarParts::figures(const AppModel& model) {
    Figures f;
    if (const auto& result = model.result()) {
        f.volumeTotal = result->volumeTotal;
        f.volumeFree = result->volumeFree;
        f.scannedBytes = result->scannedBytes;
    }
    // The lists are read even without a result; only the three volume figures depend on one.
    f.safeItems = model.safeItems();
    f.reviewItems = model.reviewItems();
    f.selectedItems = model.selectedItems();
    return f;
}

qint64 DiskBarParts::notScanned(const Figures& f) {
    // With 1000 in total, 400 free and 500 scanned this gives 100. With 700 scanned the difference
    // is -100 and the outer max makes it 0; the inner one covers a free figure above the total.
    return std::max<qint64>(0, std::max<qint64>(0, f.volumeTotal - f.volumeFree) - f.scannedBytes);
}

QList<DiskBarPart> DiskBarParts::parts(const Figures& f) {
    QSet<QString> selectedIds;
    qint64 selectedBytes = 0;
    for (const auto& item : f.selectedItems) {
        selectedIds.insert(item.id);
        selectedBytes += item.size;
    }
    // The cap keeps this segment within the scanned bytes: with 100 scanned and 120 selected it
    // holds 100, and own files then end at 0.
    const qint64 selectedShare = std::min(f.scannedBytes, selectedBytes);
    const qint64 safeRest = unselectedSum(f.safeItems, selectedIds);
    const qint64 reviewRest = unselectedSum(f.reviewItems, selectedIds);
    // What no list claims: 500 scanned less 50 selected, 100 safe and 150 for review leaves 200.
    const qint64 ownFiles = std::max<qint64>(0, f.scannedBytes - selectedShare - safeRest - reviewRest);
    const qint64 outside = notScanned(f);
    // While no clamp takes effect the six add up to volumeTotal: ids 4 to 1 share out
    // scannedBytes, and free and outside make up the rest.
    return {
        described(5, ViewTheme::color(Theme::free()), f.volumeFree),
        described(4, ViewTheme::color(Theme::safe()), selectedShare),
        described(3, ViewTheme::color(Theme::safe().withOpacity(0.4)), safeRest),
        described(2, ViewTheme::color(Theme::review().withOpacity(0.75)), reviewRest),
        described(1, ownFilesColor(), ownFiles),
        described(0, ViewTheme::color(Theme::system()), outside),
    };
}

QList<qreal> DiskBarParts::widths(const QList<DiskBarPart>& parts, qint64 total, qreal width) {
    // A total of 0 counts as 1, so the division below is always defined.
    const double t = double(std::max<qint64>(total, 1));
    QList<qreal> out;
    for (const auto& p : parts)
        out.append(segmentWidth(double(p.bytes) / t, width));
    return out;
}

qreal DiskBarParts::segmentWidth(double share, qreal width) {
    // A quarter of a 400 point bar is drawn 98 wide. A share worth 2 points or less, such as 0.004
    // of 400, gets no width at all.
    const double w = width * share - gap;
    // Not-a-number fails the comparison and draws nothing too.
    return w > 0 ? w : 0;
}

QList<DiskBarPart> DiskBarParts::legendRows(const QList<DiskBarPart>& parts) {
    QList<DiskBarPart> rows;
    for (const auto& p : parts)
        if (p.bytes > 0 || p.id == 5) rows.append(p);
    return rows;
}

std::optional<QString> DiskBarParts::freeAfterCleanup(const QList<DiskBarPart>& parts) {
    const DiskBarPart* selected = nullptr;
    const DiskBarPart* free = nullptr;
    for (const auto& p : parts) {
        // The first part with the id wins. The pointers refer into the caller's list and are used
        // only within this call.
        if (p.id == 4 && !selected) selected = &p;
        if (p.id == 5 && !free) free = &p;
    }
    if (!selected || selected->bytes <= 0) return std::nullopt;
    const qint64 freeBytes = free ? free->bytes : 0;
    return translatedFormat(QStringLiteral("%@ → %@"),
                            {Bytes::format(freeBytes), Bytes::format(freeBytes + selected->bytes)});
}

QString DiskBarParts::percent(qint64 bytes, qint64 total) {
    const double p = double(bytes) / double(std::max<qint64>(total, 1)) * 100.0;
    // Only a true zero reads "0%"; 0.4 becomes "<1%" and 12.6 becomes "13%". Each share is rounded
    // alone, so a legend's percentages need not add up to 100.
    if (p > 0 && p < 1) return QStringLiteral("<1%");
    return QString::number(qint64(std::round(p))) + QLatin1Char('%');
}

QList<DiskBarPart> DiskBarParts::sampleParts() {
    // Id 3 is left out, so code that reads this list must look parts up by id, not by index.
    return {
        described(5, ViewTheme::color(Theme::free()), 161'000'000'000),
        described(4, ViewTheme::color(Theme::safe()), 29'300'000'000),
        described(2, ViewTheme::color(Theme::review().withOpacity(0.75)), 350'000'000'000),
        described(1, ownFilesColor(), 226'000'000'000),
        described(0, ViewTheme::color(Theme::system()), 228'000'000'000),
    };
}
