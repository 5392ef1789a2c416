/*
 * Turns the artifact folders found by the walk into cleanup items. The folders are grouped by
 * kind, and each group takes one of three ways: large .git folders become a single item whose
 * entries start out blocked, dependency folders go to projectItems, and the others get one item
 * for each table row. The text helpers supply the labels, the hints and the worktree removal
 * command. The `artifacts` list has to be filled before this runs.
 */
#include "scanner/ArtifactItems.h"

#include "model/Catalog.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/Shell.h"
#include "scanner/CatalogItems.h"
#include "scanner/DiskScanner.h"
#include "scanner/SizeOrder.h"

#include <QDir>
#include <QMap>

namespace {

// Counts what lies directly in the folder, files as well as folders, leaving out dot names. A
// folder that is missing or cannot be read gives 0.
int worktreeCount(const QString& folder) {
    int count = 0;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.'))) ++count;
    return count;
}

struct KindItem {
    ArtifactKind kind;
    const char* id;
    const char* title;
    // Held as a function, so the brand is fetched when an item is built and not while this static
    // table is being initialised.
    const Brand& (*brand)();
    Safety safety;
    const char* note;
};

// The kinds that become one item each. nodeModules, pythonVenv, pods and gitDir are absent because
// artifactItems handles them apart; a new kind that gets neither a row here nor such handling
// would be found but never listed.
const KindItem kindItems[] = {
    {ArtifactKind::webBuild, "web-build", "Next.js & Turbo build output", Brands::nextjs, Safety::safe,
     "Framework build output and caches (.next, .turbo, .nuxt, .svelte-kit, .parcel-cache, .angular…). "
     "Regenerated "
     "by the next dev / build."},
    {ArtifactKind::rustTarget, "rust-target", "Rust target folders", Brands::rust, Safety::safe,
     "Cargo build output. Same as `cargo clean`."},
    {ArtifactKind::mavenTarget, "maven-target", "Maven target folders", Brands::maven, Safety::safe,
     "Maven build output. Same as `mvn clean`."},
    {ArtifactKind::gradleBuild, "gradle-build", "Gradle & Android build folders", Brands::gradle,
     Safety::safe, "Per-project build/ and .gradle/ folders. Same as `./gradlew clean`."},
    {ArtifactKind::swiftBuild, "swift-build", "SwiftPM .build folders", Brands::swift, Safety::safe,
     "Swift package build output. Same as `swift package clean`."},
    {ArtifactKind::claudeWorktrees, "claude-worktrees", "Claude Code worktrees", Brands::claude,
     Safety::review,
     "Git worktrees created by coding agents under .claude/worktrees. Make sure their branches are merged or "
     "pushed first."},
};

} // namespace

// For worktrees at /home/u/app/.claude/worktrees the parent is /home/u/app/.claude, so one more
// step up gives /home/u/app. For /home/u/app/target a single step is enough.
QString ArtifactItems::projectOf(const Artifact& artifact) {
    const QString parent = PathUtil::parentPath(artifact.path);
    return artifact.kind == ArtifactKind::claudeWorktrees ? PathUtil::parentPath(parent) : parent;
}

// One entry shows its own path. Several show the common ancestor of their parents and up to three
// distinct folder names in sorted order: build, out, .next and dist give ".next, build, dist", and
// the fourth is dropped.
QString ArtifactItems::hint(const QList<CleanupEntry>& entries) {
    if (entries.isEmpty()) return QString();
    if (entries.size() == 1) return PathUtil::abbreviate(entries.first().path);
    QStringList parents;
    QStringList names;
    for (const auto& e : entries) {
        parents.append(PathUtil::parentPath(e.path));
        if (!names.contains(lastComponent(e.path))) names.append(lastComponent(e.path));
    }
    names.sort();
    return PathUtil::abbreviate(PathUtil::commonAncestor(parents)) + QStringLiteral("/…/") +
           names.mid(0, 3).join(QStringLiteral(", "));
}

// The command needs zsh: `unset -m`, the `:A` path modifier and the `(N)` glob qualifier, which
// makes an empty worktrees folder loop zero times, are its syntax. The parentheses keep the unset
// variables and the exits inside a subshell. That part runs only when the first rm succeeded, and
// a project that is not a repository top exits 0, so the whole still counts as done. With
// w=/p/.claude/worktrees, a record reading /p/.claude/worktrees/fix/.git matches and is removed.
QString ArtifactItems::worktreeRemoval(const QString& worktrees, const QString& project) {
    // Then git forgets exactly the worktrees whose folders were inside the
    // removed one: a prune would also forget every other worktree whose folder
    // is missing at that moment (one on a drive not mounted now). Only the
    // project's own repository is asked: no inherited GIT_* variable names
    // another, and a project that is not the top of a repository (a folder inside
    // another one's work tree, a plain folder) has no records to forget. A record
    // names its worktree by the real path, so the folder is also compared with
    // its parent resolved.
    return QStringLiteral("rm -rf ") + Shell::quote(worktrees) + QStringLiteral(" && (unset -m 'GIT_*'; p=") +
           Shell::quote(project) + QStringLiteral("; w=") + Shell::quote(worktrees) +
           QStringLiteral(
               "; [[ \"$(git -C \"$p\" rev-parse --show-toplevel 2>/dev/null)\" == \"${p:A}\" ]] "
               "|| exit 0; c=\"$(git -C \"$p\" rev-parse --path-format=absolute --git-common-dir)\" "
               "|| exit 1; for r in \"$c\"/worktrees/*(N); do read -r g < \"$r/gitdir\" || continue; "
               "[[ $g == \"$w\"/* || $g == \"${w:h:A}/${w:t}\"/* ]] || continue; rm -rf \"$r\" || "
               "exit 1; done)");
}

QList<CleanupItem> DiskScanner::artifactItems() {
    QMap<ArtifactKind, QList<Artifact>> byKind;
    for (const Artifact& a : artifacts)
        byKind[a.kind].append(a);
    QList<CleanupItem> items;

    QList<Artifact> histories;
    // Only histories of at least gitHistoryFloor are offered; when none reaches it, the item is
    // left out.
    for (const Artifact& a : byKind.value(ArtifactKind::gitDir))
        if (a.size >= CatalogItems::gitHistoryFloor) histories.append(a);
    sortLargestFirst(histories);
    if (!histories.isEmpty()) {
        CleanupItem item;
        item.id = QStringLiteral("git-history");
        item.title = translated(QStringLiteral("Git history (.git folders)"));
        item.brand = Brands::git();
        item.category = Category::code;
        item.safety = Safety::review;
        item.hint = QStringLiteral("**/.git: shrink repos already pushed");
        item.note = translated(QStringLiteral("A .git folder holds every version of every file ever "
                                              "committed, including big binaries added once and "
                                              "deleted later. When everything is pushed, that history "
                                              "already lives on GitHub/GitLab: Dustrel can keep "
                                              "only the latest commit locally (a shallow clone). Your files, "
                                              "branch and remote stay; `git fetch "
                                              "--unshallow` brings the history back."));
        // This command only prints a message and exits 1, so running it for the item as a whole
        // deletes nothing.
        item.command = ToolCommand{std::nullopt,
                                   QStringLiteral("echo 'Open Git history to pick repositories' >&2; exit 1"),
                                   std::nullopt};
        for (const Artifact& a : histories) {
            CleanupEntry entry;
            entry.path = a.path;
            entry.label = PathUtil::abbreviate(PathUtil::parentPath(a.path));
            entry.size = a.size;
            entry.detail = translated(QStringLiteral("Checking history…"));
            // Each repository starts blocked, so none counts as removable before its pushed state
            // is known.
            entry.blocked = translated(QStringLiteral("Checking that everything is pushed…"));
            item.entries.append(entry);
        }
        item.size = totalSize(item.entries);
        item.breakdown = Breakdown::of(Breakdown::gitHistory);
        items.append(item);
    }

    // These three kinds are joined into one list so that projectItems sees a project's dependency
    // folders together.
    items += projectItems(byKind.value(ArtifactKind::nodeModules) + byKind.value(ArtifactKind::pythonVenv) +
                          byKind.value(ArtifactKind::pods));

    for (const KindItem& k : kindItems) {
        // A copy is sorted, and value() gives an empty list for a kind the walk did not find, so
        // that row yields no item.
        QList<Artifact> list = byKind.value(k.kind);
        if (list.isEmpty()) continue;
        sortLargestFirst(list);
        CleanupItem item;
        item.id = QString::fromLatin1(k.id);
        item.title = translated(QString::fromUtf8(k.title));
        item.brand = k.brand();
        item.category = Category::code;
        item.safety = k.safety;
        item.note = translated(QString::fromUtf8(k.note));
        for (const Artifact& a : list) {
            CleanupEntry entry;
            entry.path = a.path;
            entry.label = PathUtil::abbreviate(ArtifactItems::projectOf(a));
            entry.size = a.size;
            if (k.kind == ArtifactKind::claudeWorktrees) {
                entry.detail = translatedFormat(QStringLiteral("Worktrees: %lld"), {worktreeCount(a.path)});
                // Worktrees need more than deleting the folder, since the repository keeps records
                // of them, so each entry carries its own command. Entries of the other kinds have
                // none.
                entry.command = ArtifactItems::worktreeRemoval(a.path, ArtifactItems::projectOf(a));
            }
            item.entries.append(entry);
        }
        // The entries are already sorted, but the hint depends only on their paths and not on
        // their sizes.
        item.hint = ArtifactItems::hint(item.entries);
        item.size = totalSize(item.entries);
        item.breakdown = Breakdown::of(Breakdown::none);
        items.append(item);
    }
    return items;
}
