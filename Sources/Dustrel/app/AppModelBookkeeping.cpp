// Corrections of the scan result after something was removed, and the two
// removals of one thing at a time: a node of the explorer and a whole project.

#include "app/AppModel.h"

#include "app/BackgroundTask.h"
#include "app/Cleaner.h"
#include "app/FolderTrail.h"
#include "app/PlaceSizes.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "platform/Trash.h"
#include "scanner/FolderTree.h"
#include "scanner/TrashedFiles.h"

namespace {

constexpr qint64 smallestItem = 1'000'000;

bool isAtOrBelow(const QString& path, const QString& ancestor) {
    return path == ancestor || path.startsWith(ancestor + QLatin1Char('/'));
}

// Items that fell below the smallest size offered leave the result and the
// selection; true when the selection changed.
bool dropSmallItems(QList<CleanupItem>& items, Selection& selection) {
    bool selectionChanged = false;
    items.removeIf([&](const CleanupItem& item) {
        if (item.size >= smallestItem) return false;
        selectionChanged |= selection.remove(item.id);
        return true;
    });
    return selectionChanged;
}

// Folders of the home that are never deleted from the explorer as a whole: the
// user's own folders and those that hold the settings, data and secrets of
// every program.
const QStringList& protectedSuffixes() {
    static const QStringList suffixes = {
        QString(),
        QStringLiteral("/Desktop"),
        QStringLiteral("/Documents"),
        QStringLiteral("/Downloads"),
        QStringLiteral("/Library"),
        QStringLiteral("/Pictures"),
        QStringLiteral("/Movies"),
        QStringLiteral("/Music"),
        QStringLiteral("/Public"),
        QStringLiteral("/Applications"),
        QStringLiteral("/Library/Application Support"),
        QStringLiteral("/Library/Containers"),
        QStringLiteral("/Library/Group Containers"),
        QStringLiteral("/Library/Preferences"),
        QStringLiteral("/Library/Keychains"),
        QStringLiteral("/Library/Mobile Documents"),
        QStringLiteral("/Library/CloudStorage"),
        QStringLiteral("/Library/Developer"),
        QStringLiteral("/.ssh"),
        QStringLiteral("/.config"),
        // The same roles in a Linux home: the remaining XDG user folders, the XDG
        // data, state and program folders, and where keys and keyrings live.
        QStringLiteral("/Videos"),
        QStringLiteral("/Templates"),
        QStringLiteral("/.local"),
        QStringLiteral("/.local/share"),
        QStringLiteral("/.local/state"),
        QStringLiteral("/.local/bin"),
        QStringLiteral("/.local/share/keyrings"),
        QStringLiteral("/.gnupg"),
        QStringLiteral("/.pki"),
    };
    return suffixes;
}

QString riskParagraph(const ProjectInfo& facts) {
    if (facts.isGit && !facts.gitKnown())
        return QStringLiteral("\n\n⚠️ ") +
               translated(
                   QStringLiteral("Git could not tell whether its changes and commits exist anywhere else."));
    const bool onlyHere = facts.isGit && !facts.remote;
    const bool unpushed = facts.unpushed && *facts.unpushed > 0;
    if (!(facts.uncommitted > 0 || unpushed || (onlyHere && facts.commits && *facts.commits > 0))) return {};
    QStringList risks;
    if (facts.uncommitted > 0)
        risks.append(translatedFormat(facts.uncommitted == 1 ? QStringLiteral("%lld uncommitted change")
                                                             : QStringLiteral("%lld uncommitted changes"),
                                      {qint64(facts.uncommitted)}));
    if (unpushed)
        risks.append(translatedFormat(*facts.unpushed == 1 ? QStringLiteral("%lld unpushed commit")
                                                           : QStringLiteral("%lld unpushed commits"),
                                      {qint64(*facts.unpushed)}));
    if (onlyHere)
        risks.append(translated(QStringLiteral("no remote: the history exists only on this computer")));
    return QStringLiteral("\n\n⚠️ ") + risks.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// Where the home Trash keeps what it is given, when that lies in the home
// folder: a Trash move then leaves the bytes in the home, in another folder.
std::optional<QString> trashFilesInHome() {
    const QString files = Trash::homeTrash() + QStringLiteral("/files");
    if (!files.startsWith(PathUtil::home() + QLatin1Char('/'))) return std::nullopt;
    return files;
}

} // namespace

void AppModel::raiseTree(const QString& path, qint64 size) {
    FolderNodePtr node = result_->root;
    if (node) {
        node->size += size;
        while (const FolderNodePtr next = node->childToward(path)) {
            next->size += size;
            node = next;
        }
        // The folders the scan did not see there (no Trash yet) appear with
        // what went into them, where they are, not as bytes of their parent.
        const QString above = node->path() + QLatin1Char('/');
        if (size > 0 && path.startsWith(above)) {
            for (const QString& name : path.mid(above.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                const FolderNodePtr added = FolderNode::makeChild(*node, name, size, false);
                node->children.append(added);
                FolderTree::sortChildren(node->children);
                node = added;
            }
        }
    }
    result_->scannedBytes += size;
}

void AppModel::lowerTree(const QString& path, qint64 size, bool keepFolder, Gone gone) {
    FolderNodePtr node = result_->root;
    if (node) {
        node->size -= size;
        for (;;) {
            const FolderNodePtr next = node->childToward(path);
            if (!next) break;
            if (next->path() == path) {
                if (keepFolder) {
                    next->size -= size;
                    next->children.clear();
                } else {
                    node->children.removeAll(next);
                }
                followTree();
                break;
            }
            next->size -= size;
            node = next;
        }
    }
    result_->scannedBytes -= size;
    if (gone == Gone::trashed)
        if (const std::optional<QString> trash = trashFilesInHome()) raiseTree(*trash, size);
}

void AppModel::followTree() {
    const Trail kept = FolderTrail::attached(result_ ? result_->root : FolderNodePtr(), trail_);
    if (kept.size() == trail_.size()) return;
    trail_ = kept;
    emit trailChanged();
}

void AppModel::subtract(const QString& path, qint64 size, bool fromItems) {
    assertMainThread();
    if (!result_) return;
    takeOut(path, size, false, fromItems);
}

std::optional<qint64> AppModel::listedSize(const QString& path) const {
    for (FolderNodePtr node = result_->root; node;) {
        if (node->path() == path) return node->size;
        node = node->childToward(path);
    }
    // Below the depth the tree keeps, a listed entry is what the scan counted.
    for (const CleanupItem& item : std::as_const(result_->items))
        for (const CleanupEntry& entry : item.entries)
            if (entry.path == path) return entry.size;
    return std::nullopt;
}

void AppModel::takeOutListed(const QString& path, bool keepFolder, qint64 keptSize, Gone gone) {
    if (const std::optional<qint64> size = listedSize(path))
        takeOut(path, keepFolder ? qMax<qint64>(*size - keptSize, 0) : *size, keepFolder, true, gone);
}

void AppModel::takeOut(const QString& path, qint64 size, bool keepFolder, bool fromItems, Gone gone) {
    lowerTree(path, size, keepFolder, gone);

    bool selectionChangedHere = false;
    if (fromItems) {
        const auto sum = [](const QList<CleanupEntry>& entries) {
            qint64 total = 0;
            for (const CleanupEntry& e : entries)
                total += e.size;
            return total;
        };
        for (CleanupItem& item : result_->items) {
            // What the item lists is what it offers: an entry that went takes its
            // bytes with it, and one above the path gives up what went below it.
            const qint64 before = sum(item.entries);
            item.entries.removeIf([&](const CleanupEntry& e) { return isAtOrBelow(e.path, path); });
            for (CleanupEntry& entry : item.entries)
                if (path.startsWith(entry.path + QLatin1Char('/')))
                    entry = entry.shrunk(qMax<qint64>(entry.size - size, 0));
            item.size = qMax<qint64>(item.size - (before - sum(item.entries)), 0);
            if (item.entries.isEmpty()) item.size = 0;
        }
        selectionChangedHere = dropSmallItems(result_->items, selection_);
    }
    emit resultChanged();
    if (selectionChangedHere) emit selectionChanged();
    emit modelChanged();
}

bool AppModel::isProtected(const FolderNode& node) {
    if (node.isSynthetic) return true;
    // The list below is compared as text: "~/Documents/" or "~//" would slip
    // past it and name the very folder it keeps.
    if (!Cleaner::isRemovableTarget(node.path())) return true;
    const QString home = PathUtil::home();
    for (const QString& suffix : protectedSuffixes())
        if (node.path() == home + suffix) return true;
    if (!node.path().startsWith(home + QLatin1Char('/'))) return true;
    return node.path().contains(QLatin1String("/manifests/"));
}

void AppModel::remove(const FolderNodePtr& node, bool permanently) {
    assertMainThread();
    if (!node || isProtected(*node) || deleting_ ||
        (session_ && session_->phase == CleanupSession::Phase::running))
        return;
    const QString path = node->path();
    const qint64 size = node->size;
    const QString shownPath = PathUtil::abbreviate(path);
    const QString shownSize = Bytes::format(size);

    AlertSpec question;
    question.style = permanently ? AlertSpec::Style::critical : AlertSpec::Style::warning;
    if (permanently) {
        question.message = translatedFormat(QStringLiteral("Delete “%@” permanently?"), {node->name});
        question.informative =
            translatedFormat(QStringLiteral("%@\n\n%@ will be freed right away. This can't be undone."),
                             {shownPath, shownSize});
        question.buttons = {translated(QStringLiteral("Delete")), translated(QStringLiteral("Cancel"))};
        question.firstIsDestructive = true;
    } else {
        question.message = translatedFormat(QStringLiteral("Move “%@” to the Trash?"), {node->name});
        question.informative = translatedFormat(
            QStringLiteral("%@\n\nThe %@ are only freed once you empty the Trash."), {shownPath, shownSize});
        question.buttons = {translated(QStringLiteral("Move to Trash")),
                            translated(QStringLiteral("Cancel"))};
    }
    if (!svc.alert || svc.alert(question) != 0) return;

    deleting_ = path;
    emit deletingChanged();

    const quint64 scan = generation;
    // Inside the Trash only what the scan saw there goes.
    QList<CleanupEntry> trashed;
    for (const CleanupItem& item : result_ ? result_->items : QList<CleanupItem>())
        if (item.id == QLatin1String("trash")) trashed += item.entries;
    BackgroundTask::start([main = mainThread, self = this, removeForGood = svc.remove,
                           moveToTrash = svc.moveToTrash, volumeFree = svc.volumeFree,
                           quickSizes = svc.quickSizes, permanently, path, scan, trashed,
                           began = result_ ? result_->began : QDateTime()] {
        // Measured before and after, whatever the outcome: a removal that failed
        // part way has still taken what it took.
        const QString home = PathUtil::home();
        const QHash<QString, qint64> before = PlaceSizes::measure({path}, home, quickSizes);
        Shell::RunResult outcome;
        if (const auto refused = TrashedFiles::explorerRefusal(path, Trash::homeTrash(), began, trashed))
            outcome = {false, *refused};
        else if (permanently)
            outcome = removeForGood ? removeForGood(path) : Shell::RunResult{false, QString()};
        else
            outcome = moveToTrash ? moveToTrash(path) : Shell::RunResult{false, QString()};
        if (!main.alive() || BackgroundTask::stopping()) return;
        const QHash<QString, qint64> after = PlaceSizes::measure(before.keys(), home, quickSizes);
        const qint64 free = volumeFree ? volumeFree(home) : 0;
        main.post([self, path, permanently, outcome, before, after, free, scan] {
            self->deleting_.reset();
            emit self->deletingChanged();
            self->takeOutMeasured(path, before, after, permanently ? Gone::deleted : Gone::trashed, scan);
            if (self->result_) {
                self->result_->volumeFree = free;
                emit self->resultChanged();
            }
            if (!outcome.ok) {
                AlertSpec failed;
                failed.message =
                    translatedFormat(permanently ? QStringLiteral("Couldn't delete “%@”")
                                                 : QStringLiteral("Couldn't move “%@” to the Trash"),
                                     {PathUtil::lastComponent(path)});
                failed.informative = outcome.output;
                if (self->svc.alert) self->svc.alert(failed);
            }
        });
    });
}

void AppModel::takeOutMeasured(const QString& path, const QHash<QString, qint64>& before,
                               const QHash<QString, qint64>& after, Gone gone, quint64 scan) {
    if (!result_ || !before.contains(path) || !after.contains(path)) return;
    const qint64 lost = qMax<qint64>(before.value(path) - after.value(path), 0);
    if (lost == 0) return;
    if (after.value(path) == 0) {
        // The node's size is of the scan it was picked from; a newer scan loses
        // the path only if it still lists it, at the size it recorded.
        if (isCurrentScan(scan))
            takeOut(path, lost, false, true, gone);
        else
            takeOutListed(path, false, 0, gone);
        return;
    }
    // Part of it is left: the folder stays with what is left, and the items
    // offering it, or a folder above it, offer that much less.
    if (!isCurrentScan(scan)) return;
    lowerTree(path, lost, true, gone);
    for (CleanupItem& item : result_->items) {
        qint64 shrunk = 0;
        for (CleanupEntry& entry : item.entries) {
            if (!isAtOrBelow(path, entry.path)) continue;
            const qint64 size = qMax<qint64>(entry.size - lost, 0);
            shrunk += entry.size - size;
            entry = entry.shrunk(size);
        }
        item.size = qMax<qint64>(item.size - shrunk, 0);
    }
    const bool selectionChangedHere = dropSmallItems(result_->items, selection_);
    emit resultChanged();
    if (selectionChangedHere) emit selectionChanged();
    emit modelChanged();
}

void AppModel::trashProject(const CleanupItem& requested) {
    assertMainThread();
    // The caller's item may be one of the result's own, which the question's
    // event loop and the bookkeeping below change or drop: work on a copy.
    const CleanupItem item = requested;
    if (!item.projectRoot || deleting_ || (session_ && session_->phase == CleanupSession::Phase::running))
        return;
    const QString root = *item.projectRoot;

    AlertSpec question;
    question.style = AlertSpec::Style::warning;
    question.message = translatedFormat(QStringLiteral("Move “%@” to the Trash?"), {item.title});
    QString informative = PathUtil::abbreviate(root);
    if (item.projectSize) informative += QStringLiteral(" · ") + Bytes::format(*item.projectSize);
    if (item.project) informative += riskParagraph(*item.project);
    informative += translated(QStringLiteral("\n\nYou can restore it from the Trash until you empty it."));
    question.informative = informative;
    question.buttons = {translated(QStringLiteral("Move to Trash")), translated(QStringLiteral("Cancel"))};
    if (!svc.alert || svc.alert(question) != 0) return;

    Shell::RunResult moved{false,
                           translated(QStringLiteral("This is not a path that can be moved to the Trash."))};
    if (Cleaner::isRemovableTarget(root) && svc.moveToTrash) moved = svc.moveToTrash(root);
    if (!moved.ok) {
        AlertSpec failed;
        failed.style = AlertSpec::Style::warning;
        failed.message = translatedFormat(QStringLiteral("“%@” couldn't be moved to the Trash."),
                                          {PathUtil::lastComponent(root)});
        failed.informative = moved.output;
        if (svc.alert) svc.alert(failed);
        return;
    }
    setDetailID(std::nullopt);
    if (result_) takeOut(root, item.projectSize.value_or(item.size), false, true, Gone::trashed);
    if (result_) {
        result_->items.removeIf([&](const CleanupItem& i) { return i.id == item.id; });
        emit resultChanged();
    }
    if (selection_.remove(item.id)) emit selectionChanged();
}
