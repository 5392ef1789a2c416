// The children of an item's folders as entries: sized, dated, labelled and,
// for a few tools, annotated from what the child holds.
#include "inspectors/FolderListing.h"
#include "inspectors/Inspector.h"
#include "inspectors/ParallelFor.h"
#include "inspectors/PathName.h"
#include "inspectors/PropertyList.h"
#include "inspectors/TextFile.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "scanner/DiskScanner.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QMutex>
#include <algorithm>

namespace {

// The smallest number of children that folds a root into one entry: 120 are still listed one by
// one, 121 are not.
constexpr int foldThreshold = 121;
constexpr int activityBudget = 1500;

const QStringList neverListed{QStringLiteral(".DS_Store"), QStringLiteral(".localized")};
// Folders that are one thing to the user (a virtual machine, an archive, an app): never opened.
const QStringList bundleExtensions{QStringLiteral("vbvm"),         QStringLiteral("utm"),
                                   QStringLiteral("pvm"),          QStringLiteral("xcarchive"),
                                   QStringLiteral("avd"),          QStringLiteral("app"),
                                   QStringLiteral("photoslibrary")};
// Bundles whose ending is cut from the label: "Windows.utm" reads "Windows", while an .app keeps
// its full name.
const QStringList labelExtensions{QStringLiteral("vbvm"), QStringLiteral("utm"), QStringLiteral("pvm"),
                                  QStringLiteral("xcarchive")};

QString homeRelative(const QString& path) {
    return PathUtil::abbreviate(path);
}

QString plural(qint64 n) {
    return n == 1 ? QString() : QStringLiteral("s");
}

// Gathers the paths to list, adding to one list across all roots; children() compares its length
// before and after a root to count what that root added. `skip` is a reference, so the caller's
// set must outlive the collector.
struct Collector {
    const QSet<QString>& skip;
    QStringList paths;

    // `level` starts at 1 for a root's direct children. With depth 2, root/a is opened and
    // root/a/b listed, but root/a itself is not; a folder opened and found empty leaves no entry.
    void collect(const QString& path, int level, int depth) {
        for (const QString& name : FolderListing::names(path)) {
            if (neverListed.contains(name)) continue;
            const QString child = path + QLatin1Char('/') + name;
            // Matched by exact path; a skipped folder is not opened either, so nothing below it is
            // listed.
            if (skip.contains(child)) continue;
            // A link holds nothing of the item: what it points at lies elsewhere,
            // another folder of the home or another disk. A volume mounted here
            // is not the item's either. Neither is listed, sized or opened.
            const FolderListing::Kind kind = FolderListing::kind(child);
            if (kind != FolderListing::Kind::folder && kind != FolderListing::Kind::file) continue;
            // Bundles end the descent at whatever level they appear and are listed whole.
            if (kind == FolderListing::Kind::folder && level < depth &&
                !bundleExtensions.contains(PathName::extension(name)))
                collect(child, level + 1, depth);
            else
                paths.append(child);
        }
    }
};

// "models--meta-llama--Llama-3.1-8B" reads meta-llama/Llama-3.1-8B; hyphens stay as they are.
QString huggingFaceLabel(const QString& name) {
    for (const char* prefix : {"models--", "datasets--"}) {
        if (!name.startsWith(QLatin1String(prefix))) continue;
        const QString rest = name.mid(qsizetype(qstrlen(prefix)));
        // Only the first "--" after the prefix becomes a slash: "datasets--org--a--b" reads
        // "org/a--b", and "models--gpt2" reads "gpt2".
        const qsizetype split = rest.indexOf(QLatin1String("--"));
        return split < 0 ? rest : rest.left(split) + QLatin1Char('/') + rest.mid(split + 2);
    }
    return name;
}

// Rules for single items come first, then those that go by the path's shape. The first root
// containing the path is its root; the added "/" keeps "/a/b" from claiming "/a/bc/x". If none
// contains it, its parent folder stands in.
QString label(const QString& path, const QStringList& roots, const QString& itemID) {
    const QString name = PathName::lastComponent(path);
    QString root = PathUtil::parentPath(path);
    for (const QString& r : roots)
        if (path.startsWith(r + QLatin1Char('/'))) {
            root = r;
            break;
        }
    const QString rel = path.mid(root.size() + 1);
    const QString parent = PathName::lastComponent(root);

    if (itemID == QLatin1String("xcode-derived")) {
        // Build folders are named after the project plus "-" and a 20-letter hash.
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        // The 21 characters are the dash and the hash. "My-App-" plus 20 letters gives "My-App";
        // in plain "My-App" only 4 characters follow from the last dash, so it stays whole. Only
        // the length is tested, not the letters.
        return dash >= 0 && name.size() - dash >= 21 ? name.left(dash) : name;
    }
    if (itemID == QLatin1String("claude-history")) {
        // `parent` is the name of the root, not of the folder directly above. Only names below a
        // "projects" root are decoded to a project path, and one that cannot be decoded is shown
        // as it is.
        if (parent != QLatin1String("projects")) return parent + QLatin1Char('/') + name;
        const auto decoded = Inspector::claudeProjectPath(name);
        return decoded ? homeRelative(*decoded) : name;
    }
    if (itemID == QLatin1String("huggingface")) return huggingFaceLabel(name);
    if (itemID == QLatin1String("xctest-devices") || itemID == QLatin1String("sim-devices")) {
        // The device's readable name is in its device.plist; without a text value there, the
        // folder name is used.
        const auto device = PropertyList::dictionary(path + QStringLiteral("/device.plist"));
        const QVariant deviceName = device ? device->value(QStringLiteral("name")) : QVariant();
        return deviceName.typeId() == QMetaType::QString ? deviceName.toString() : name;
    }
    // Nested date folders become one label: "2025/03" below a "sessions" root reads "Sessions
    // 2025-03".
    if (parent == QLatin1String("sessions") && rel.contains(QLatin1Char('/')))
        return QStringLiteral("Sessions ") + QString(rel).replace(QLatin1Char('/'), QLatin1Char('-'));
    if (const QString ext = PathName::extension(name); labelExtensions.contains(ext))
        return name.left(name.size() - ext.size() - 1);
    // With several roots, the root's folder name goes in front, since two roots may hold children
    // of the same name.
    if (!rel.isEmpty()) return roots.size() < 2 ? rel : parent + QLatin1Char('/') + rel;
    return name;
}

// Runs inside the parallel loop of children(), so it may change only the entry it is given. A
// detail set here replaces the item count of a folded root.
void annotate(CleanupEntry& entry, const QString& itemID) {
    if (itemID == QLatin1String("xcode-derived")) {
        const auto info = PropertyList::dictionary(entry.path + QStringLiteral("/info.plist"));
        const QVariant workspace = info ? info->value(QStringLiteral("WorkspacePath")) : QVariant();
        if (workspace.typeId() != QMetaType::QString) return;
        entry.detail = homeRelative(workspace.toString());
        // Tests the full path from the plist; the abbreviated form in `detail` is for display
        // only.
        if (!FolderListing::exists(workspace.toString()))
            entry.tags.append(QStringLiteral("Project deleted"));
    } else if (itemID == QLatin1String("claude-history")) {
        // Only a folder directly inside "projects" stands for a project; other history folders get
        // neither a count nor a tag.
        if (!PathUtil::parentPath(entry.path).endsWith(QLatin1String("/projects"))) return;
        qint64 n = 0;
        for (const QString& name : FolderListing::names(entry.path))
            if (name.endsWith(QLatin1String(".jsonl"))) ++n;
        entry.detail = translatedFormat(QStringLiteral("%lld conversation%@"), {n, plural(n)});
        if (!Inspector::claudeProjectPath(PathName::lastComponent(entry.path)))
            entry.tags.append(QStringLiteral("Project deleted"));
    } else if (itemID == QLatin1String("codex") || itemID == QLatin1String("cursor-worktrees") ||
               itemID == QLatin1String("conductor") || itemID == QLatin1String("claude-code")) {
        // A linked worktree has a ".git" file pointing at its repository.
        const auto git = TextFile::readUtf8(entry.path + QStringLiteral("/.git"));
        if (git && git->startsWith(QLatin1String("gitdir:")))
            entry.tags.append(QStringLiteral("Git worktree"));
        if (PathName::lastComponent(entry.path).startsWith(QLatin1String("Sessions")) ||
            entry.path.contains(QLatin1String("/sessions/"))) {
            qint64 n = 0;
            // Hidden and system entries are included, and folders reached through links are not
            // entered, since QDirIterator follows links only on request.
            QDirIterator it(entry.path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                ++n;
            }
            entry.detail = translatedFormat(QStringLiteral("%lld session file%@"), {n, plural(n)});
        }
    }
}

} // namespace

// Works in stages that share one index: collect the paths, fold crowded roots, measure in one
// batch, then fill each entry in parallel. Dropping and sorting come last, because until then size
// i must belong to path i.
QList<CleanupEntry> Inspector::children(const QStringList& paths, int depth, const QSet<QString>& skip,
                                        const QString& itemID) {
    Collector collector{skip, {}};
    QHash<QString, qsizetype> folded;
    for (const QString& root : paths) {
        // A mounted volume is accepted as a root, though collect() passes over one found further
        // down: a root was named by the item itself.
        const FolderListing::Kind kind = FolderListing::kind(root);
        if (kind == FolderListing::Kind::file) {
            collector.paths.append(root);
            continue;
        }
        // A root that is a link is not opened either.
        if (kind != FolderListing::Kind::folder && kind != FolderListing::Kind::mountPoint) continue;
        // Opens one level more than a depth of 1 would, so that these sessions appear as folders
        // like 2025/03, which label() turns into "Sessions 2025-03".
        const int effectiveDepth = root.endsWith(QLatin1String("/.codex/sessions")) ? 2 : depth;
        const qsizetype before = collector.paths.size();
        collector.collect(root, 1, effectiveDepth);
        const qsizetype added = collector.paths.size() - before;
        if (added >= foldThreshold) {
            // Cutting back to `before` removes just this root's children; what earlier roots added
            // stays. The root then stands for them as one entry, and its count is kept for the
            // detail text.
            collector.paths.resize(before);
            collector.paths.append(root);
            folded.insert(root, added);
        }
    }
    const QStringList& collected = collector.paths;
    const QList<qint64> sizes = DiskScanner::quickSizes(collected);

    // One slot per path, written by index, so the result does not depend on the order in which the
    // parallel work finishes.
    QList<std::optional<CleanupEntry>> filled(collected.size());
    QMutex lock;
    const QSet<QString> roots(paths.begin(), paths.end());
    parallelFor(collected.size(), [&](qsizetype i) {
        const QString& path = collected[i];
        const auto dates = DiskScanner::activityDates(path, activityBudget);
        CleanupEntry entry;
        entry.path = path;
        // A root listed as itself is a plain file or a folded folder. label() expects a path below
        // a root, so it is not used here, and a lone root gets no label at all.
        if (roots.contains(path)) {
            if (paths.size() >= 2) entry.label = PathName::lastComponent(path);
        } else {
            entry.label = label(path, paths, itemID);
        }
        // A path without a measured size counts as 0 and is dropped below.
        entry.size = i < sizes.size() ? sizes[i] : 0;
        entry.created = dates.created;
        entry.lastUsed = dates.touched;
        if (const auto count = folded.constFind(path); count != folded.constEnd())
            entry.detail = translatedFormat(QStringLiteral("%@ items"), {QLocale().toString(qint64(*count))});
        annotate(entry, itemID);
        // Taken only for the store, so the slow reading of dates and files runs in parallel. The
        // store needs it because writing through a non-const QList may detach the shared list.
        QMutexLocker locker(&lock);
        filled[i] = std::move(entry);
    });

    QList<CleanupEntry> out;
    for (auto& slot : filled)
        if (slot && slot->size > 0) out.append(std::move(*slot));
    // Largest first; entries of equal size keep the order in which they were collected.
    std::stable_sort(out.begin(), out.end(),
                     [](const CleanupEntry& a, const CleanupEntry& b) { return a.size > b.size; });
    return out;
}

// Keeps the number and order of entries. One that already has a last use, or whose path is gone,
// is returned as it came; for the others both dates are replaced, including a creation date
// already set.
QList<CleanupEntry> Inspector::withDates(const QList<CleanupEntry>& entries) {
    QList<CleanupEntry> out = entries;
    for (CleanupEntry& entry : out) {
        if (entry.lastUsed || !FolderListing::exists(entry.path)) continue;
        const auto dates = DiskScanner::activityDates(entry.path, activityBudget);
        entry.created = dates.created;
        entry.lastUsed = dates.touched;
    }
    return out;
}
