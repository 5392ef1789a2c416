/*
 * Turns detected projects and dependency folders into one cleanup item per outermost project.
 * Candidate roots come from the folders already noted as projects and from the parents of the
 * dependency artifacts; those that fail isCandidate are dropped, and so are roots inside another
 * root. Each artifact is then assigned to the root around it, activity dates are looked up in
 * parallel, and the items are filled in root order.
 */
#include "scanner/ProjectItems.h"

#include "model/Catalog.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "scanner/DiskScanner.h"
#include "scanner/SizeOrder.h"

#include <QTextBoundaryFinder>
#include <mutex>
#include <unistd.h>

namespace {

bool exists(const QString& path) {
    return access(PathUtil::encodeName(path).constData(), F_OK) == 0;
}

// The first marker found decides, so the order matters: a root with both pnpm-lock.yaml and
// package.json gets the pnpm brand, not the npm one. A root without a marker gets the general
// project brand.
const Brand& brandOf(const QString& root) {
    static const QList<QPair<const char*, const Brand& (*)()>> markers = {
        {"pnpm-lock.yaml", Brands::pnpm},
        {"yarn.lock", Brands::yarn},
        {"bun.lockb", Brands::bun},
        {"bun.lock", Brands::bun},
        {"package.json", Brands::npm},
        {"Package.swift", Brands::swift},
        {"Podfile", Brands::swift},
        {"Cargo.toml", Brands::rust},
        {"go.mod", Brands::go},
        {"pyproject.toml", Brands::python},
        {"requirements.txt", Brands::python},
        {"build.gradle", Brands::gradle},
        {"build.gradle.kts", Brands::gradle}};
    for (const auto& [file, brand] : markers)
        if (exists(root + QLatin1Char('/') + QLatin1String(file))) return brand();
    return Brands::project();
}

// User-perceived characters, so "é" written as e plus an accent counts once.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString depDetail(ArtifactKind kind) {
    if (kind == ArtifactKind::pythonVenv) return translated(QStringLiteral("Python environment"));
    if (kind == ArtifactKind::nodeModules) return translated(QStringLiteral("Dependencies"));
    return QStringLiteral("CocoaPods");
}

} // namespace

bool ProjectItems::isCandidate(const QString& path, const QString& home, const QSet<QString>& interest) {
    if (!path.startsWith(home + QLatin1Char('/'))) return false;
    static const char* const containers[] = {"",           "/Desktop",       "/Documents",  "/Downloads",
                                             "/Developer", "/Projects",      "/dev",        "/code",
                                             "/src",       "/Documents/dev", "/Desktop/dev"};
    // Compared for equality only: with home /home/a, /home/a/code is refused while
    // /home/a/code/app can pass.
    for (const char* c : containers)
        if (path == home + QLatin1String(c)) return false;
    const QString relative = path.mid(home.size() + 1);
    if (relative.startsWith(QLatin1String("Library/")) || relative.startsWith(QLatin1Char('.'))) return false;
    for (const char* inside : {"/node_modules/", "/.build/", "/Pods/"})
        if (path.contains(QLatin1String(inside))) return false;
    // Looks at the parents of the path up to but excluding home, so a path that is itself in the
    // set is not refused here.
    for (QString folder = PathUtil::parentPath(path); folder.size() > home.size();
         folder = PathUtil::parentPath(folder))
        if (interest.contains(folder)) return false;
    return true;
}

QString ProjectItems::title(const QString& root) {
    static const QSet<QString> genericNames = {
        "web",     "app",  "apps",   "frontend", "backend", "landing", "saas",      "web-app",
        "website", "site", "client", "server",   "api",     "mobile",  "dashboard", "docs"};
    const QString name = lastComponent(root);
    // Short names count as generic too: code/acme/web becomes "acme/web", and code/abc becomes
    // "code/abc".
    if (genericNames.contains(name.toLower()) || characterCount(name) <= 3)
        return lastComponent(PathUtil::parentPath(root)) + QLatin1Char('/') + name;
    return name;
}

QList<CleanupItem> DiskScanner::projectItems(const QList<Artifact>& deps) {
    using ProjectItems::isCandidate;
    QSet<QString> candidates;
    for (const QString& p : projects)
        if (isCandidate(p, home, interest)) candidates.insert(p);
    // Added without a test, since the next loop tests every candidate; the set merges a root that
    // was found both ways.
    for (const Artifact& a : deps)
        candidates.insert(PathUtil::parentPath(a.path));
    QList<QPair<qsizetype, QString>> byLength;
    for (const QString& p : candidates)
        if (isCandidate(p, home, interest)) byLength.append({characterCount(p), p});
    // Shortest first, so the outermost of nested candidates wins; equal lengths by name.
    std::sort(byLength.begin(), byLength.end());
    QStringList roots;
    for (const auto& [length, root] : byLength)
        roots.append(root);

    struct Group {
        QString root;
        QList<Artifact> deps;
    };
    QList<Group> groups;
    for (const QString& root : roots) {
        // An outer path is shorter than anything inside it, so it is already in groups when the
        // inner one comes up. The added slash keeps /a/app2 from counting as nested in /a/app.
        const bool nested = std::any_of(groups.begin(), groups.end(), [&](const Group& g) {
            return root.startsWith(g.root + QLatin1Char('/'));
        });
        if (!nested) groups.append({root, {}});
    }
    // Groups never nest, so at most one fits and the search can stop there. An artifact whose
    // parent lies in no group, because its candidate was refused, appears in no item.
    for (const Artifact& a : deps) {
        const QString parent = PathUtil::parentPath(a.path);
        for (Group& g : groups)
            if (parent == g.root || parent.startsWith(g.root + QLatin1Char('/'))) {
                g.deps.append(a);
                break;
            }
    }

    QList<ActivityDates> dates(groups.size());
    std::mutex lock;
    // Lookups run outside the lock and only the store is serialised. Each result goes to the index
    // of its group, so the order in which threads finish does not matter.
    parallelFor(groups.size(), loopThreads(), [&](qsizetype i) {
        const ActivityDates d = activityDates(groups[i].root, 6000);
        std::lock_guard guard(lock);
        dates[i] = d;
    });

    QList<CleanupItem> items;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        Group& g = groups[i];
        sortLargestFirst(g.deps);
        CleanupItem item;
        item.id = QStringLiteral("proj:") + g.root;
        item.title = ProjectItems::title(g.root);
        item.brand = brandOf(g.root);
        item.category = Category::code;
        item.safety = Safety::review;
        item.hint = PathUtil::abbreviate(g.root);
        for (const Artifact& a : g.deps) {
            CleanupEntry entry;
            entry.path = a.path;
            // Path relative to the root: for root /a/app, /a/app/web/node_modules is labelled
            // "web/node_modules".
            entry.label = a.path.mid(g.root.size() + 1);
            entry.size = a.size;
            entry.detail = depDetail(a.kind);
            item.entries.append(entry);
            // The item's size covers the dependencies alone; the size of the whole project is kept
            // apart in projectSize.
            item.size += a.size;
        }
        item.note = translated(
            item.entries.isEmpty()
                ? QStringLiteral("No installed dependencies. You can still move the whole project "
                                 "to the Trash.")
                : QStringLiteral("Installed dependencies can be removed and reinstalled later (npm "
                                 "/ pnpm / yarn install, uv sync, pod install)."));
        item.isProject = true;
        item.created = dates[i].created;
        item.lastTouched = dates[i].touched;
        item.projectRoot = g.root;
        // Without a measured node for the root, projectSize keeps its default.
        if (const FolderNode* folder = measuredFolder(g.root)) item.projectSize = folder->size;
        item.breakdown = Breakdown::of(Breakdown::none);
        items.append(item);
    }
    return items;
}
