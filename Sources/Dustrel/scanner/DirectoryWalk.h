#pragma once

#include "scanner/DiskScanner.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// The walking machinery behind DiskScanner: several workers walk a list of
// folder trees, each into the tables of its own DiskScanner. A worker that runs
// out of work takes over untouched subfolders from a busy one, so a single huge
// tree still keeps every worker busy; folder totals flow back to their parents
// whichever worker finishes them. The jobs' folder nodes are shared: a folder's
// subfolders and big files are added by the worker that lists it, its total is
// set by the worker that finishes it, so no node is written by two at once.
class DirectoryWalk {
public:
    struct Job {
        // The folder's node: it receives the folder's total and, within the
        // tree's depth, the folder's subfolders and big files.
        FolderNode* folder = nullptr;
        int level = 0;
        bool allow = false;
        bool inKnown = false;
        // The folder's own allocated bytes when the caller already knows them;
        // otherwise the walk reads them from the open folder.
        qint64 ownBytes = -1;
    };
    // Running counts of one worker; `current` is the folder it is in (bytes).
    using Progress = std::function<void(int worker, qint64 files, qint64 bytes, const std::string& current)>;

    // `workers` receive the results; each is walked by exactly one thread.
    DirectoryWalk(const QString& home, bool fullAccess, const QSet<QString>& interest,
                  std::vector<DiskScanner*> workers);

    // Walks the jobs and returns when every folder is done. `progress` may be empty.
    void run(const std::vector<Job>& jobs, const Progress& progress);

    // Hands out subfolders of one job to other workers; off where several walks
    // already run side by side, as when sizing a list of paths.
    void setSharing(bool on) { sharing = on; }

    // Deepest level whose folders are recorded in the folder tree.
    int maxTreeDepth() const { return depthLimit; }

    struct ByteHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using ByteSet = std::unordered_set<std::string, ByteHash, std::equal_to<>>;

private:
    friend class WalkWorker;
    std::string home;
    std::string containers;
    std::string groupContainers;
    bool fullAccess;
    ByteSet interest;
    ByteSet interestParents;
    std::vector<DiskScanner*> workers;
    bool sharing = true;
    int depthLimit = 4;
};
