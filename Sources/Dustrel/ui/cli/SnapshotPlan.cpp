/*
 * Prepares what the picture modes show and print, without creating any view. Options come from the
 * raw arguments, file names are derived from the picture's path, and the model steps work on an
 * AppModel the caller owns. scanInto has to come first, because openFolder, inspectForDetails and
 * gatherProjectFacts read the result it stores. Those that change items edit a copy of the result
 * and hand it back through setResult.
 */
#include "ui/cli/SnapshotPlan.h"

#include "app/AgeLabel.h"
#include "inspectors/InspectorProjectInfo.h"
#include "inspectors/ParallelFor.h"
#include "model/Bytes.h"
#include "model/Catalog.h"
#include "model/PathUtil.h"
#include "platform/Clock.h"
#include "ui/cli/DumpReport.h"
#include "ui/cli/DustrelApp.h"

#include <QMutex>
#include <algorithm>

using namespace SnapshotPlan;

Options Options::parse(const QStringList& arguments) {
    Options o;
    // Compares whole arguments, so the order does not matter but "--dark=1" would not count as
    // --dark.
    const auto has = [&](const char* flag) { return arguments.contains(QString::fromLatin1(flag)); };
    o.access = has("--access");
    o.cleanup = has("--cleanup");
    o.highlight = has("--highlight");
    o.projects = has("--projects");
    o.dark = has("--dark");
    o.both = has("--both");
    o.open = DustrelApp::operandOf(arguments, QStringLiteral("--open"));
    o.details = DustrelApp::operandOf(arguments, QStringLiteral("--details"));
    return o;
}

// "a,,b" gives "a" and "b"; "a, b" gives "a" and " b", and the space then takes part in the id
// comparison.
QStringList SnapshotPlan::detailIDs(const QString& list) {
    return list.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString SnapshotPlan::scriptFile(const QString& picture) {
    return picture + QStringLiteral(".sh");
}

// "%" is encoded too, so a literal "%2F" becomes "%252F" and cannot collide with an encoded "/".
// U+2028 takes three bytes and becomes "%E2%80%A8".
QString SnapshotPlan::fileNamePiece(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool encoded = u == '%' || u == '/' || u < 0x20 || (u >= 0x7F && u <= 0x9F) ||
                             c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (!encoded) {
            out += c;
            continue;
        }
        // Two hex digits with a leading zero: a tab gives "%09". The uchar cast keeps bytes from
        // 0x80 up from turning negative.
        for (const char byte : QString(c).toUtf8())
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// The picture "out.png" and the id "a/b" give "out.png-a%2Fb.png". The encoded slash keeps the
// file in the picture's folder.
QString SnapshotPlan::detailFile(const QString& picture, const QString& requestedID) {
    return picture + QLatin1Char('-') + fileNamePiece(requestedID) + QStringLiteral(".png");
}

QString SnapshotPlan::projectsFile(const QString& picture) {
    return picture + QStringLiteral("-projects.png");
}

QString SnapshotPlan::popoverFile(const QString& picture) {
    return picture + QStringLiteral(".popover.png");
}

QString SnapshotPlan::iconFile(const QString& folder, const QString& key) {
    return folder + QLatin1Char('/') + fileNamePiece(key) + QStringLiteral(".png");
}

// 90,000 seconds give 1 day. The division rounds towards zero, so a date less than a day ahead
// also gives 0.
qint64 SnapshotPlan::idleDays(const OptDate& touched) {
    return touched ? touched->secsTo(Clock::now()) / 86'400 : 0;
}

std::optional<CleanupItem> SnapshotPlan::longestUntouched(const QList<CleanupItem>& items) {
    QList<CleanupItem> candidates;
    for (const auto& item : items)
        if (item.isProject && item.size > 0) candidates.append(item);
    if (candidates.isEmpty()) return std::nullopt;
    // Compares whole days: projects idle for 40 days and 2 hours or 40 days and 20 hours tie, and
    // the stable sort keeps the earlier one in front. A project without a date counts as 0 days.
    std::stable_sort(candidates.begin(), candidates.end(), [](const CleanupItem& a, const CleanupItem& b) {
        return idleDays(a.lastTouched) > idleDays(b.lastTouched);
    });
    return candidates.first();
}

QString SnapshotPlan::detailsLine(const QString& requestedID, qsizetype entries, qint64 idleBytes) {
    return DumpReport::escaped(requestedID) + QStringLiteral(": ") + QString::number(entries) + QStringLiteral(" entries, idle ") +
           Bytes::format(idleBytes);
}

QString SnapshotPlan::entryLine(const CleanupEntry& e) {
    QStringList tags;
    for (const QString& tag : e.tags)
        tags << DumpReport::quoted(tag);
    // Indexed by VerdictInfo::rawValue, so the words must keep the order of the raw values, and a
    // new verdict needs its word here.
    static const char* verdictWords[] = {"safe", "review", "keep"};
    const QString verdict = e.verdict ? QString::fromLatin1(verdictWords[VerdictInfo::rawValue(*e.verdict)])
                                      : QStringLiteral("?");
    // Missing values keep their place in the line: the path stands in for a label, "[]" for a
    // detail, "?" for a verdict and "-" for the last use.
    return QStringLiteral("   ") + Bytes::format(e.size) + QStringLiteral("  ") +
           DumpReport::escaped(e.label.value_or(e.path)) + QStringLiteral("  [") +
           DumpReport::escaped(e.detail.value_or(QString())) + QStringLiteral("] [") +
           tags.join(QStringLiteral(", ")) + QStringLiteral("] ") + verdict + QStringLiteral(": ") +
           DumpReport::escaped(e.reason.value_or(QString())) + QStringLiteral(" used:") +
           (e.lastUsed ? AgeLabel::text(*e.lastUsed) : QStringLiteral("-"));
}

QString SnapshotPlan::iconKind(const Brand& brand, bool appIconFound) {
    // A brand without bundle ids has no app to look for, so `appIconFound` plays no part.
    if (brand.bundleIDs.isEmpty()) return QStringLiteral("badge");
    return appIconFound ? QStringLiteral("app icon") : QStringLiteral("badge (app not installed)");
}

QStringList SnapshotPlan::brandKeys() {
    QStringList keys = Brands::byKey().keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

void SnapshotPlan::scanInto(AppModel& model) {
    const AppServices& svc = model.services();
    // Blocks until the scan is done. The result goes into the model before the selection, whose
    // ids refer to its items.
    const ScanResult scanned = svc.scan(PathUtil::home(), svc.accessProbe(), svc.currentRules(), {});
    model.setResult(scanned);
    Selection safe;
    for (const auto& item : scanned.items)
        if (item.safety == Safety::safe) safe.insert(item.id);
    model.setSelection(safe);
}

// Looks at the direct children of the root and takes the first match. Without a match the trail
// stays as it was.
void SnapshotPlan::openFolder(AppModel& model, const QString& name) {
    if (!model.result() || !model.result()->root) return;
    for (const auto& child : model.result()->root->children)
        if (child->name == name) {
            model.setTrail({child});
            return;
        }
}

std::optional<CleanupItem> SnapshotPlan::inspectForDetails(AppModel& model, const QString& requestedID,
                                                           QStringList& lines) {
    const QList<CleanupItem> items = model.result() ? model.result()->items : QList<CleanupItem>();
    std::optional<CleanupItem> found;
    // The word "project" is not an id but asks for the project idle the longest; lines and file
    // names still carry the word as requested.
    if (requestedID == QLatin1String("project")) {
        found = longestUntouched(items);
    } else {
        for (const auto& item : items)
            if (item.id == requestedID) {
                found = item;
                break;
            }
    }
    if (!found) {
        lines << QStringLiteral("missing ") + DumpReport::escaped(requestedID);
        return std::nullopt;
    }
    CleanupItem item = *found;
    InspectContext context;
    // The inspection gets the roots of all projects found, not just that of the inspected item.
    for (const auto& other : items)
        if (other.isProject && other.projectRoot) context.projectRoots << *other.projectRoot;
    if (model.result()) context.alternates = model.result()->alternates;

    const AppServices& svc = model.services();
    const Inspector::Outcome outcome = svc.inspect(item, {}, context, int(model.idleDays()));
    InspectionMap inspections = model.inspections();
    if (outcome.kind == Inspector::Outcome::entries) item.entries = outcome.list;
    if (outcome.kind == Inspector::Outcome::needsDocker)
        inspections[item.id].state = Inspection::State::of(Inspection::State::needsDocker);
    // Fetched here because the scan result may not carry the project facts the sheet is to show.
    if (item.projectRoot) item.project = svc.projectInfo(*item.projectRoot);

    // The item is looked up again by id and replaced in a copy, so the views and the returned item
    // agree.
    if (const auto at = model.index(item.id); at && model.result()) {
        ScanResult result = *model.result();
        result.items[*at] = item;
        model.setResult(result);
    }
    // Keeps a state that is already there, such as needsDocker from above. The map was copied
    // before setResult and is stored after it, so these states win.
    if (!inspections.contains(item.id))
        inspections[item.id].state = Inspection::State::of(Inspection::State::ready);
    model.setInspections(inspections);

    lines << detailsLine(requestedID, item.entries.size(), model.idleBytes(item));
    // At most six entries are printed, while the line above gives the full count: with 9 entries
    // it says 9 and six lines follow.
    for (const auto& entry : item.entries.mid(0, 6))
        lines << entryLine(entry);
    return item;
}

void SnapshotPlan::gatherProjectFacts(AppModel& model) {
    if (!model.result()) return;
    QList<CleanupItem> projects;
    for (const auto& item : model.result()->items)
        if (item.isProject) projects.append(item);

    // One slot per project, at the same index, so the order in which the workers finish does not
    // matter. A project without a root keeps an empty slot.
    QList<std::optional<ProjectInfo>> facts(projects.size());
    QMutex lock;
    const auto projectInfo = model.services().projectInfo;
    parallelFor(
        projects.size(),
        [&](qsizetype i) {
            if (!projects[i].projectRoot) return;
            // Runs outside the lock; holding it here would make the probes run one after another.
            // The lock covers just the store into the shared list.
            ProjectInfo info = projectInfo(*projects[i].projectRoot);
            QMutexLocker locked(&lock);
            facts[i] = std::move(info);
        },
        GitProbe::projectsAtOnce());

    // Merged by id on the calling thread once parallelFor is done, with a single setResult, so the
    // model's result is replaced once.
    ScanResult result = *model.result();
    for (qsizetype i = 0; i < projects.size(); ++i)
        for (auto& item : result.items)
            if (item.id == projects[i].id) {
                item.project = facts[i];
                break;
            }
    model.setResult(result);
}
