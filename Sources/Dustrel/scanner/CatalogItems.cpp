/*
 * Turns the measurements of a scan into the final list of cleanup items, largest first. buildItems
 * first goes through the rule locations, filtering their expanded paths and sizing them into
 * entries, then adds the artifact items and the groups for large files, temporary git packs and
 * installers. The helpers shape entries from paths and sizes, and go back to the disk for model
 * manifests and pack times. `sizes`, `expanded` and `interest` must be filled beforehand, because
 * a location's path without a recorded size gives no entry.
 */
#include "scanner/CatalogItems.h"

#include "model/Catalog.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "model/RulesPolicy.h"
#include "model/Shell.h"
#include "platform/Clock.h"
#include "scanner/DiskScanner.h"
#include "scanner/SizeOrder.h"
#include "scanner/TrashedFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

const char* const CatalogItems::defaultOllamaRegistry = "registry.ollama.ai";

// Takes a manifest path of the form registry/namespace/model/tag and drops the parts that are
// defaults. The default registry with library/llama3/latest gives "llama3:latest", while
// host/ann/m/7b gives "host/ann/m:7b". Fewer than four parts is no model; parts after the fourth
// are ignored.
std::optional<QString> CatalogItems::ollamaModelName(const QString& relative) {
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 4) return std::nullopt;
    QString name = parts[2] + QLatin1Char(':') + parts[3];
    if (parts[1] != QLatin1String("library")) name = parts[1] + QLatin1Char('/') + name;
    if (parts[0] != QLatin1String(defaultOllamaRegistry)) name = parts[0] + QLatin1Char('/') + name;
    return name;
}

// Adds up the sizes of the layers and the config as the manifest states them: layers of 4000 and
// 200 with a config of 50 give 4250. A missing or non-numeric size counts as 0, so a 0 result
// means failure only when `ok` is false.
qint64 CatalogItems::ollamaDeclaredSize(const QByteArray& json, bool* ok) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    if (!*ok) return 0;
    auto sizeOf = [](const QJsonValue& v) {
        const QJsonValue size = v.toObject().value(QLatin1String("size"));
        return size.isDouble() ? size.toInteger() : 0;
    };
    const QJsonObject top = doc.object();
    qint64 total = 0;
    for (const QJsonValue& layer : top.value(QLatin1String("layers")).toArray())
        if (layer.isObject()) total += sizeOf(layer);
    const QJsonValue config = top.value(QLatin1String("config"));
    if (config.isObject()) total += sizeOf(config);
    return total;
}

CleanupEntry CatalogItems::packEntry(const QString& path, qint64 size, const OptDate& modified,
                                     const QDateTime& now) {
    CleanupEntry entry;
    entry.path = path;
    entry.size = size;
    entry.detail = PathUtil::abbreviate(path);
    entry.tags = {QStringLiteral("Leftover")};
    QStringList parts = path.split(QLatin1Char('/'));
    // Drops .git, objects, pack and the file name, which leaves the repository folder last:
    // /home/u/app/.git/objects/pack/tmp_pack_1 gives "app". The lower bound of 0 keeps a short
    // path from asking for a negative size.
    parts.resize(std::max<qsizetype>(0, parts.size() - 4));
    entry.label = parts.isEmpty() ? QString() : parts.last();
    if (modified) {
        entry.lastUsed = modified;
        // A time in the future gives a negative age and so blocks the entry too. Without a known
        // time the entry stays unblocked.
        if (double(modified->secsTo(now)) < packGraceSeconds) {
            entry.blocked = translated(
                QStringLiteral("Written less than 2 hours ago: a git command may still be using it"));
            entry.tags = {QStringLiteral("Possibly in use")};
        }
    }
    return entry;
}

// The rule's own hint wins. Otherwise the first entry stands for the item, which is the largest
// one when the list comes sorted.
QString CatalogItems::catalogueHint(const std::optional<QString>& hint, const QList<CleanupEntry>& entries) {
    if (hint) return *hint;
    if (entries.isEmpty()) return QString();
    return PathUtil::abbreviate(entries.first().path);
}

namespace {

// Model manifests are small JSON files.
constexpr qint64 manifestLimit = 1'000'000;

// Paths of everything but folders below `folder`, relative to `top`; links
// to folders are not followed.
void listFiles(const QByteArray& top, const QByteArray& relative, int depth, QList<QByteArray>& into) {
    // Each level keeps its folder open while it goes deeper, so this bounds the open descriptors
    // to nine as well as the recursion.
    if (depth > 8) return;
    const QByteArray folder = relative.isEmpty() ? top : top + '/' + relative;
    DIR* dir = opendir(folder.constData());
    if (!dir) return;
    while (const dirent* d = readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        const QByteArray child = relative.isEmpty() ? QByteArray(n) : relative + '/' + n;
        struct stat st;
        if (fstatat(dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode))
            listFiles(top, child, depth + 1, into);
        else
            into.append(child);
    }
    closedir(dir);
}

QList<CleanupEntry> ollamaModels(const QString& store) {
    const QString manifests = store + QStringLiteral("/manifests");
    QList<QByteArray> found;
    listFiles(PathUtil::encodeName(manifests), QByteArray(), 0, found);
    QStringList relatives;
    for (const QByteArray& rel : found)
        relatives.append(PathUtil::decodeName(rel));
    // readdir returns names in no fixed order; sorting gives the same sequence on every scan.
    relatives.sort();
    QList<CleanupEntry> entries;
    for (const QString& rel : relatives) {
        const QString full = manifests + QLatin1Char('/') + rel;
        // A manifest is a small JSON file: a FIFO or a link to a device is passed over.
        const auto json = RegularFile::read(full, manifestLimit).bytes;
        if (!json) continue;
        bool ok = false;
        const qint64 size = CatalogItems::ollamaDeclaredSize(*json, &ok);
        const auto name = CatalogItems::ollamaModelName(rel);
        // A file that is not a JSON object, or lies too high in the tree to name a model, is
        // passed over without failing the rest.
        if (!ok || !name) continue;
        CleanupEntry entry;
        entry.path = full;
        entry.label = *name;
        entry.size = size;
        // The path points at the manifest alone, while the model's data lies elsewhere in the
        // store, so removal is left to ollama.
        entry.command = QStringLiteral("ollama rm ") + Shell::quote(*name);
        entries.append(entry);
    }
    sortLargestFirst(entries);
    return entries;
}

OptDate modificationTime(const QString& path) {
    struct stat st;
    if (stat(PathUtil::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC);
}

CleanupItem groupItem(const QString& id, const QString& title, const Brand& brand, Category category,
                      Safety safety, const QString& hint, const QString& note, bool moveToTrash,
                      Breakdown breakdown) {
    CleanupItem item;
    item.id = id;
    item.title = translated(title);
    item.brand = brand;
    item.category = category;
    item.safety = safety;
    item.hint = hint;
    item.note = translated(note);
    item.moveToTrash = moveToTrash;
    item.breakdown = breakdown;
    return item;
}

// Takes the list by value because it sorts it. With `withFolder` the detail line shows the
// containing folder, which tells apart files of the same name.
QList<CleanupEntry> fileEntries(QList<PathSize> files, bool withFolder) {
    sortLargestFirst(files, [](const PathSize& f) { return f.second; });
    QList<CleanupEntry> entries;
    for (const auto& [path, size] : files) {
        CleanupEntry entry;
        entry.path = path;
        entry.label = lastComponent(path);
        entry.size = size;
        if (withFolder) entry.detail = PathUtil::abbreviate(path.left(path.lastIndexOf(QLatin1Char('/'))));
        entries.append(entry);
    }
    return entries;
}

// Bytes a cleanup can free: blocked entries stay.
qint64 unblockedSize(const QList<CleanupEntry>& entries) {
    qint64 total = 0;
    for (const auto& e : entries)
        if (!e.blocked) total += e.size;
    return total;
}

} // namespace

// Sums the outermost known paths strictly below `path`, so nested ones are not counted twice.
// Below /c, with /c/a at 10, /c/a/b at 4 and /c/d at 5, the result is 15. The slash in the prefix
// keeps /cache2 from counting as part of /cache.
qint64 DiskScanner::nestedKnownSize(const QString& path) const {
    const QString prefix = path + QLatin1Char('/');
    QStringList candidates;
    for (const QString& p : interest)
        if (p.startsWith(prefix)) candidates.append(p);
    qint64 total = 0;
    for (const QString& c : candidates) {
        bool nested = false;
        for (const QString& other : candidates)
            if (c.startsWith(other + QLatin1Char('/'))) nested = true;
        if (!nested) total += sizes.value(c);
    }
    return total;
}

QList<CleanupItem> DiskScanner::buildItems() {
    using namespace CatalogItems;
    QList<CleanupItem> items;
    const QString below = home + QLatin1Char('/');

    for (const KnownLocation& loc : rules.locations) {
        const QStringList paths = expanded.value(loc.id);
        QList<CleanupEntry> entries;
        for (const QString& path : paths) {
            if (!sizes.contains(path)) continue;
            // A non-empty result means the policy objects to the path, so it never becomes an
            // entry that could be deleted.
            if (RulesPolicy::checkExpandedPath(path, home)) continue;
            if (loc.id == QLatin1String("trash")) {
                // The start of the scan is passed along; if none was recorded, TrashedFiles
                // supplies one.
                entries += TrashedFiles::measured(path, began.isValid() ? began : TrashedFiles::scanStart());
                continue;
            }
            qint64 size = sizes.value(path);
            // Known places inside this one are taken off so their bytes are not claimed here as
            // well. A 5 GB folder holding 5 GB of them comes to 0 and is dropped below.
            if (loc.excludeKnownChildren) size -= nestedKnownSize(path);
            if (size <= 0) continue;
            CleanupEntry entry;
            entry.path = path;
            entry.size = size;
            entries.append(entry);
        }
        sortLargestFirst(entries);
        qint64 total = totalSize(entries);
        std::optional<ToolCommand> command = loc.command;
        if (loc.id == QLatin1String("ollama") && !paths.isEmpty()) {
            const QString store = paths.first();
            const QList<CleanupEntry> models = ollamaModels(store);
            // When no manifest can be read, the entry for the store folder itself stays.
            if (!models.isEmpty()) entries = models;
            // Two models may list the same layer, so adding up their declared sizes could exceed
            // what is on disk; the measured size of the store is used instead.
            if (sizes.contains(store)) total = sizes.value(store);
            // Each model entry has its own `ollama rm`, so no command for the whole item is kept.
            command.reset();
        }
        if (total < itemFloor) continue;

        CleanupItem item;
        item.id = loc.id;
        item.title = translated(loc.title);
        item.brand = loc.brand;
        item.category = loc.category;
        item.safety = loc.safety;
        item.hint = translated(catalogueHint(loc.hint, entries));
        item.note = translated(loc.note);
        item.entries = entries;
        item.command = command;
        // The Trash's entries are the files measured in it, each a place of its
        // own, listed as they are.
        const bool trash = loc.id == QLatin1String("trash");
        item.contentsOnly = loc.contentsOnly && !trash;
        item.moveToTrash = loc.moveToTrash;
        // One entry outside home is enough to mark the whole item. `below` ends in a slash, so
        // /home/ann2 is not taken for a folder inside /home/ann.
        item.needsAdmin = std::any_of(entries.begin(), entries.end(),
                                      [&](const CleanupEntry& e) { return !e.path.startsWith(below); });
        item.size = total;
        item.breakdown = trash ? Breakdown::of(Breakdown::none) : loc.breakdown;
        items.append(item);
    }

    // Project items are kept however small they are; the other artifact items must reach the
    // floor.
    for (const CleanupItem& item : artifactItems())
        if (item.isProject || item.size >= itemFloor) items.append(item);

    if (!largeFiles.isEmpty()) {
        CleanupItem item = groupItem(
            QStringLiteral("large-files"), QStringLiteral("Large files (1 GB+)"), Brands::bigFile(),
            Category::media, Safety::review, QStringLiteral("Videos, disk images, databases, model weights…"),
            QStringLiteral(
                "Individual files over 1 GB outside known caches, with what each kind of file is and "
                "whether git ignores it (generated, not source). They're moved to the Trash."),
            true, Breakdown::of(Breakdown::largeFiles));
        item.entries = fileEntries(largeFiles, true);
        item.size = totalSize(item.entries);
        items.append(item);
    }

    if (!gitTempPacks.isEmpty()) {
        QList<PathSize> packs = gitTempPacks;
        sortLargestFirst(packs, [](const PathSize& f) { return f.second; });
        // The clock is read once, so all packs are judged against the same moment.
        const QDateTime now = Clock::now();
        QList<CleanupEntry> entries;
        for (const auto& [path, size] : packs)
            entries.append(packEntry(path, size, modificationTime(path), now));
        // The floor is tested against all packs, but the size shown leaves out blocked ones: a
        // fresh pack of 300 MB and an old one of 200 MB are tested as 500 and shown as 200. If all
        // are blocked, the item can appear with size 0.
        if (totalSize(entries) >= itemFloor) {
            CleanupItem item = groupItem(
                QStringLiteral("git-temp-packs"), QStringLiteral("Git leftovers (temporary packs)"),
                Brands::git(), Category::code, Safety::safe,
                QStringLiteral("**/.git/objects/pack/tmp_pack_*"),
                QStringLiteral(
                    "Half-written pack files left in .git when a fetch, clone or `git gc` was interrupted. "
                    "Git never reads them again. Don't remove them while a git command is running in "
                    "that repository."),
                false, Breakdown::of(Breakdown::gitTempPacks));
            item.entries = entries;
            item.size = unblockedSize(entries);
            items.append(item);
        }
    }

    if (!installers.isEmpty()) {
        const QList<CleanupEntry> entries = fileEntries(installers, false);
        if (totalSize(entries) >= itemFloor) {
            CleanupItem item = groupItem(
                QStringLiteral("installers"), QStringLiteral("Installers & archives in Downloads"),
                Brands::installer(), Category::media, Safety::review,
                QStringLiteral("~/Downloads/*.deb, *.rpm, *.AppImage, *.zip"),
                QStringLiteral(
                    "Disk images, packages and archives you probably already installed or extracted. "
                    "Moved to the Trash."),
                true, Breakdown::of(Breakdown::none));
            item.entries = entries;
            item.size = totalSize(entries);
            items.append(item);
        }
    }

    // The groups were appended by source, so one last sort is needed to put the largest item first
    // across all of them.
    sortLargestFirst(items);
    return items;
}
