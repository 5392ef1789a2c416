#pragma once

#include "model/Models.h"
#include "scanner/Artifact.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

// A path with its allocated size.
using PathSize = QPair<QString, qint64>;

// Clone ids whose shared blocks were already counted, shared by every walker of
// one scan. Linux file systems report no clone ids, so it stays empty here and
// every file counts in full.
struct CloneRegistry {
    QMutex lock;
    QSet<quint64> seen;
};

// One scan of the home folder. The walk fills the tables below; the item and
// tree builders read them afterwards. Each walking worker has a scanner of its
// own, so the tables carry no lock; the measured folder tree is the one record
// they share (see DirectoryWalk).
class DiskScanner {
public:
    struct ActivityDates {
        OptDate created;
        OptDate touched;
    };
    using ProgressCallback = std::function<void(const ScanProgress&)>;

    DiskScanner(QString home, bool fullAccess, Rules rules);

    // The whole scan: walks home on worker threads, sizes the catalogue paths
    // outside home, builds the items, the tree and reads the volume capacity.
    ScanResult run(const ProgressCallback& onProgress);

    // Allocated size of each path, in input order; 0 where nothing can be read.
    static QList<qint64> quickSizes(const QStringList& paths);
    // Allocated bytes of the files below `paths` (the paths included) that have
    // a hard link outside all of them: removing the paths leaves those bytes on
    // the disk. Links are not followed and no other file system is entered.
    static qint64 linkedElsewhere(const QStringList& paths);

    // Creation date of the path and the latest change found in or under it,
    // looking at no more than `budget` entries.
    static ActivityDates activityDates(const QString& path, int budget);

    // The builders, run by `run` after the walk; public so that they can be
    // checked against tables filled by hand.
    QList<CleanupItem> buildItems();
    QList<CleanupItem> artifactItems();
    QList<CleanupItem> projectItems(const QList<Artifact>& deps);
    FolderNodePtr buildTree(const QList<CleanupItem>& items);
    qint64 nestedKnownSize(const QString& path) const;
    void expandCatalog();

    // The node of a measured folder (or file), or null when the walk kept none.
    FolderNode* measuredFolder(const QString& path) const;
    // The node of `path` in the measured tree with the given size, made with the
    // folders above it when missing: the walk's record, written by hand. Null
    // for a path outside home.
    FolderNode* measure(const QString& path, qint64 size, bool isFile = false);

    // Tables, as the walk and the merge leave them.
    QString home;
    Rules rules;
    // When the walk began, on the clock the kernel stamps change times with.
    QDateTime began;
    int maxTreeDepth = 4;
    QHash<QString, QStringList> expanded;
    QSet<QString> interest;
    QHash<QString, qint64> sizes;
    // The home folder's node: the walk adds its folders down to `maxTreeDepth`,
    // each named once below its parent, with their sizes and big files;
    // `buildTree` then orders, prunes and classifies these same nodes.
    FolderNodePtr measured;
    QSet<QString> projects;
    QList<Artifact> artifacts;
    QList<PathSize> largeFiles;
    QList<PathSize> installers;
    QList<PathSize> gitTempPacks;
    // Every objects/info/alternates file the walk passed, in path order.
    QStringList alternates;
    QStringList denied;
    qint64 homeSize = 0;
    bool fullAccess = false;
    std::shared_ptr<CloneRegistry> clones = std::make_shared<CloneRegistry>();

private:
    void walkHomeInParallel(const ProgressCallback& onProgress);
    void mergeFrom(DiskScanner&& worker);
};
