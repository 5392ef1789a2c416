#include "scanner/DirectoryWalk.h"

#include "model/PathUtil.h"
#include "scanner/WalkRules.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t bufferSize = 262'144;
// Descriptors one worker keeps open along its path; deeper folders are reopened
// from the nearest open ancestor when the walk comes back to them.
constexpr size_t maxOpenFolders = 64;
// Subfolders are handed to other workers by absolute path, so only short ones.
constexpr size_t maxSharedPath = 3800;
constexpr auto reportInterval = std::chrono::milliseconds(150);

struct Dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// Names that are not UTF-8 keep their bytes, so that every path handed on
// names the real file and two such siblings never share a key.
QString decode(std::string_view bytes) {
    return PathUtil::decodeName(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// A folder whose total is still being summed. `pending` counts its own listing
// plus every subfolder not yet finished; the worker that brings it to zero
// records the folder and passes its total up.
struct DirNode {
    DirNode* parent = nullptr;
    std::atomic<qint64> total{0};
    std::atomic<int> pending{1};
    std::optional<ArtifactKind> kind;
    bool interest = false;
    QString path;                 // set only for a catalogue path or an artifact
    FolderNode* folder = nullptr; // receives the total: a job's folder or one of the tree
};

struct Task {
    std::string path;
    int level = 0;
    bool allow = false;
    bool inArtifact = false;
    bool inKnown = false;
    DirNode* parent = nullptr;
    FolderNode* folder = nullptr;
    qint64 ownBytes = -1;
};

struct InodeKey {
    quint64 dev;
    quint64 ino;
    bool operator==(const InodeKey&) const = default;
};
struct InodeHash {
    size_t operator()(const InodeKey& k) const { return size_t(k.ino * 0x9E3779B97F4A7C15ULL ^ k.dev); }
};

// Multiply-linked files already counted in this walk, whichever worker met them:
// since the subfolders of one tree may be walked by several workers, a
// per-worker record would count a link twice or once depending on timing.
// Sharded so that workers rarely wait for each other.
class LinkRegistry {
public:
    bool firstSight(const InodeKey& key) {
        Shard& shard = shards[InodeHash()(key) % shards.size()];
        std::lock_guard guard(shard.lock);
        return shard.seen.insert(key).second;
    }

private:
    struct Shard {
        std::mutex lock;
        std::unordered_set<InodeKey, InodeHash> seen;
    };
    std::array<Shard, 64> shards;
};

struct Shared {
    std::mutex lock;
    std::condition_variable wake;
    // Planned jobs are taken in order by index, before any handed-over folder,
    // so that a home of many small jobs holds no second copy of their list.
    const std::vector<DirectoryWalk::Job>* jobs = nullptr;
    size_t nextJob = 0;
    std::deque<Task> queue;
    int idle = 0;
    int workers = 0;
    bool done = false;
    std::atomic<bool> hungry{false};
    LinkRegistry links;

    size_t waiting() const { return queue.size() + (jobs->size() - nextJob); }

    // The next folder to walk; call only when `waiting()` is not 0.
    Task take() {
        if (nextJob < jobs->size()) {
            const DirectoryWalk::Job& job = (*jobs)[nextJob++];
            Task task;
            task.path = PathUtil::encodeName(job.folder->path()).toStdString();
            task.level = job.level;
            task.allow = job.allow;
            task.inKnown = job.inKnown;
            task.folder = job.folder;
            task.ownBytes = job.ownBytes;
            return task;
        }
        Task task = std::move(queue.front());
        queue.pop_front();
        return task;
    }
};

} // namespace

class WalkWorker {
public:
    WalkWorker(const DirectoryWalk& walk, Shared& shared, DiskScanner& out, int index,
               const DirectoryWalk::Progress& progress)
        : walk(walk), shared(shared), out(out), index(index), progress(progress) {}

    ~WalkWorker() {
        for (auto& f : frames)
            if (f.fd >= 0) close(f.fd);
    }

    void runLoop() {
        lastReport = std::chrono::steady_clock::now();
        for (;;) {
            Task task;
            {
                std::unique_lock guard(shared.lock);
                while (shared.waiting() == 0) {
                    if (shared.done) return;
                    if (++shared.idle == shared.workers) {
                        shared.done = true;
                        shared.wake.notify_all();
                        return;
                    }
                    shared.hungry.store(true, std::memory_order_relaxed);
                    shared.wake.wait(guard);
                    --shared.idle;
                }
                task = shared.take();
                // Workers still waiting ask for more as soon as the queue runs dry.
                if (shared.waiting() == 0 && shared.idle > 0)
                    shared.hungry.store(true, std::memory_order_relaxed);
            }
            runTask(task);
            report();
        }
    }

private:
    struct Frame {
        int fd;
        DirNode* node;
        size_t pathLen;
        size_t first, next, end; // indices into nameAt
        int level;
        bool allow, inArtifact, known;
    };
    struct Visit {
        int level;
        bool allow, inArtifact, inKnown;
        DirNode* parent;
        FolderNode* folder; // its node, when it has one
        qint64 ownBytes;    // the folder's own blocks, -1 when not known yet
    };

    void runTask(const Task& task) {
        path = task.path;
        visit(AT_FDCWD, path.c_str(),
              Visit{task.level, task.allow, task.inArtifact, task.inKnown, task.parent, task.folder,
                    task.ownBytes});
        while (!frames.empty()) {
            const size_t top = frames.size() - 1;
            if (frames[top].next >= frames[top].end) {
                popFrame();
                continue;
            }
            const size_t k = frames[top].next++;
            const int parentFd = frameFd(top);
            const Frame& f = frames[top];
            path.resize(f.pathLen);
            path += '/';
            path += names.data() + nameAt[k];
            const Visit v{f.level + 1, f.allow, f.inArtifact, f.known, f.node, folderAt[k], ownAt[k]};
            visit(parentFd, names.data() + nameAt[k], v);
            if (walk.sharing && shared.hungry.load(std::memory_order_relaxed)) share();
        }
    }

    // Walks one folder whose full path is in `path`: detection, listing, and a
    // frame for its subfolders.
    void visit(int parentFd, const char* openName, const Visit& v) {
        const std::string_view here(path);
        const size_t slash = here.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? here : here.substr(slash + 1);
        const bool interestHere = !walk.interest.empty() && walk.interest.find(here) != walk.interest.end();
        const bool known = v.inKnown || interestHere;

        std::optional<ArtifactKind> kind;
        if (v.allow && !v.inArtifact && !known) {
            const std::string_view parentPath =
                slash == std::string_view::npos ? std::string_view() : here.substr(0, slash);
            const size_t parentSlash = parentPath.rfind('/');
            const std::string_view parentName =
                parentSlash == std::string_view::npos ? parentPath : parentPath.substr(parentSlash + 1);
            kind = WalkRules::detectArtifact(name, parentName, [&](const char* relative) {
                if (parentFd != AT_FDCWD) return faccessat(parentFd, relative, F_OK, 0) == 0;
                const std::string full = std::string(parentPath) + "/" + relative;
                return access(full.c_str(), F_OK) == 0;
            });
        }
        const bool inArtifact = v.inArtifact || kind.has_value();
        if (v.level < walk.maxTreeDepth()) current.assign(here);

        auto* node = new DirNode;
        node->parent = v.parent;
        node->kind = kind;
        node->interest = interestHere;
        node->folder = v.folder;
        // The tree's folder of this one, when within its depth.
        FolderNode* const tree = v.level <= walk.maxTreeDepth() ? v.folder : nullptr;
        // The folder's path, decoded only when something keeps it.
        QString folder;
        if (interestHere || kind) folder = node->path = decode(here);

        // A folder holds blocks of its own, counted as du counts them: even
        // when its entries cannot be read.
        const int fd = openat(parentFd, openName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EPERM || errno == EACCES) out.denied.append(folder.isNull() ? decode(here) : folder);
            if (v.ownBytes > 0) addOwn(node, v.ownBytes);
            tickProgress();
            release(node);
            return;
        }
        qint64 ownBytes = v.ownBytes;
        if (ownBytes < 0) {
            struct stat st;
            ownBytes = fstat(fd, &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
        }
        addOwn(node, ownBytes);

        const size_t first = nameAt.size();
        const bool enterNone = !walk.fullAccess && (here == walk.containers || here == walk.groupContainers);
        const bool allowLarge = v.allow && !inArtifact && !known;
        const bool filesOfInterest =
            !walk.interestParents.empty() && walk.interestParents.find(here) != walk.interestParents.end();
        const qint64 own = list(fd, enterNone, allowLarge, filesOfInterest, tree, folder);
        const size_t count = nameAt.size() - first;

        if (count > 0) {
            const bool recordChildren = tree && v.level + 1 <= walk.maxTreeDepth();
            if (recordChildren) tree->children.reserve(tree->children.size() + qsizetype(count));
            for (size_t k = first; k < nameAt.size(); ++k) {
                const char* child = names.data() + nameAt[k];
                if (std::strcmp(child, ".git") == 0) {
                    if (folder.isNull()) folder = decode(here);
                    out.projects.insert(folder);
                }
                if (!recordChildren) continue;
                tree->children.append(FolderNode::makeChild(*tree, decode(child), 0, false));
                folderAt[k] = tree->children.constLast().get();
            }
        }

        node->total.fetch_add(own, std::memory_order_relaxed);
        node->pending.fetch_add(int(count), std::memory_order_relaxed);
        if (count > 0) {
            pushFrame(Frame{fd, node, path.size(), first, first, first + count, v.level, v.allow, inArtifact,
                            known});
        } else {
            close(fd);
            dropNames(first);
        }
        tickProgress();
        release(node);
    }

    void addOwn(DirNode* node, qint64 size) {
        node->total.fetch_add(size, std::memory_order_relaxed);
        bytes += size;
    }

    // Reads the folder's entries: counts its files, returns their bytes and
    // appends the subfolders to enter, with their own blocks, to the name list.
    // Big files become leaves of `tree`, the folder's node when it has one.
    qint64 list(int fd, bool enterNone, bool allowLarge, bool filesOfInterest, FolderNode* tree,
                QString& folder) {
        if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
        qint64 own = 0;
        for (;;) {
            const long n = syscall(SYS_getdents64, fd, buffer.get(), bufferSize);
            if (n <= 0) break;
            for (long offset = 0; offset < n;) {
                const auto* d = reinterpret_cast<const Dirent64*>(buffer.get() + offset);
                offset += d->d_reclen;
                const char* entry = d->d_name;
                if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0))) continue;
                struct statx st;
                if (statx(fd, entry, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                          STATX_TYPE | STATX_NLINK | STATX_INO | STATX_BLOCKS, &st) != 0)
                    continue;
                if (S_ISDIR(st.stx_mode)) {
                    if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                        (st.stx_attributes & STATX_ATTR_MOUNT_ROOT))
                        continue;
                    if (enterNone || (!walk.fullAccess && WalkRules::isPrivateLibrary(entry))) continue;
                    nameAt.push_back(uint32_t(names.size()));
                    ownAt.push_back(qint64(st.stx_blocks) * 512);
                    folderAt.push_back(nullptr);
                    names.append(entry, std::strlen(entry) + 1);
                    continue;
                }
                if (entry[0] == 'a' && std::strcmp(entry, "alternates") == 0) noteAlternates();
                const bool counted = st.stx_nlink <= 1 ||
                                     shared.links.firstSight(
                                         InodeKey{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino});
                const qint64 size = counted ? qint64(st.stx_blocks) * 512 : 0;
                if (filesOfInterest) noteFileOfInterest(entry, size);
                if (!counted) continue;
                own += size;
                ++files;
                bytes += size;
                if (size >= WalkRules::bigFileFloor) noteBigFile(entry, size, allowLarge, tree, folder);
            }
        }
        return own;
    }

    // A catalogue path that is a file gets the size it added to its folder.
    void noteFileOfInterest(const char* entry, qint64 size) {
        const size_t mark = path.size();
        path += '/';
        path += entry;
        if (walk.interest.find(std::string_view(path)) != walk.interest.end()) out.sizes[decode(path)] = size;
        path.resize(mark);
    }

    // A repository's objects/info/alternates file: the repository borrows
    // the objects of the ones it names.
    void noteAlternates() {
        static constexpr std::string_view objectsInfo = "/objects/info";
        if (path.ends_with(objectsInfo)) out.alternates.append(decode(path + "/alternates"));
    }

    void noteBigFile(const char* entry, qint64 size, bool allowLarge, FolderNode* tree, QString& folder) {
        if (folder.isNull()) folder = decode(path);
        const QString name = decode(entry);
        const QString file = folder + QLatin1Char('/') + name;
        if (size >= WalkRules::childFileFloor && tree)
            tree->children.append(FolderNode::makeChild(*tree, name, size, true));
        switch (WalkRules::classifyBigFile(file, size, folder, out.home, allowLarge)) {
        case WalkRules::BigFile::gitTempPack:
            out.gitTempPacks.append({file, size});
            break;
        case WalkRules::BigFile::largeFile:
            out.largeFiles.append({file, size});
            break;
        case WalkRules::BigFile::installer:
            out.installers.append({file, size});
            break;
        case WalkRules::BigFile::none:
            break;
        }
    }

    void release(DirNode* node) {
        if (node->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) complete(node);
    }

    // Records a finished folder and passes its total up, finishing every
    // ancestor that was waiting only for it.
    void complete(DirNode* node) {
        while (node) {
            const qint64 total = node->total.load(std::memory_order_relaxed);
            if (node->interest) out.sizes[node->path] = total;
            if (node->kind) out.artifacts.append(Artifact{*node->kind, node->path, total});
            if (node->folder) node->folder->size = total;
            DirNode* parent = node->parent;
            delete node;
            if (!parent) return;
            parent->total.fetch_add(total, std::memory_order_relaxed);
            if (parent->pending.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
            node = parent;
        }
    }

    void pushFrame(const Frame& frame) {
        frames.push_back(frame);
        if (++openCount <= maxOpenFolders) return;
        for (auto& f : frames)
            if (f.fd >= 0) {
                close(f.fd);
                f.fd = -1;
                --openCount;
                return;
            }
    }

    void popFrame() {
        Frame& f = frames.back();
        if (f.fd >= 0) {
            close(f.fd);
            --openCount;
        }
        dropNames(f.first);
        frames.pop_back();
    }

    void dropNames(size_t first) {
        if (first < nameAt.size()) names.resize(nameAt[first]);
        nameAt.resize(first);
        ownAt.resize(first);
        folderAt.resize(first);
    }

    // The descriptor of frame `i`, reopened one name at a time from the nearest
    // open ancestor when it was closed; the path may be longer than PATH_MAX.
    int frameFd(size_t i) {
        if (frames[i].fd >= 0) return frames[i].fd;
        size_t j = i;
        while (j > 0 && frames[j - 1].fd < 0)
            --j;
        int fd = -1;
        bool owned = false;
        if (j == 0) {
            const std::string root = path.substr(0, frames[0].pathLen);
            fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            owned = true;
            j = 1;
            if (i == 0) {
                frames[0].fd = fd;
                if (fd >= 0) ++openCount;
                return fd;
            }
        } else {
            fd = frames[j - 1].fd;
        }
        for (size_t k = j; k <= i && fd >= 0; ++k) {
            const std::string name =
                path.substr(frames[k - 1].pathLen + 1, frames[k].pathLen - frames[k - 1].pathLen - 1);
            const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (owned) close(fd);
            fd = next;
            owned = true;
        }
        frames[i].fd = fd;
        if (fd >= 0) ++openCount;
        return fd;
    }

    // Gives half of the untouched subfolders of the shallowest busy folder to the queue.
    void share() {
        for (size_t i = 0; i < frames.size(); ++i) {
            Frame& f = frames[i];
            const size_t left = f.end - f.next;
            if (left == 0 || (left == 1 && i + 1 == frames.size()) || f.pathLen > maxSharedPath) continue;
            const size_t give = left - left / 2;
            std::lock_guard guard(shared.lock);
            for (size_t k = f.end - give; k < f.end; ++k) {
                Task task;
                task.path.reserve(f.pathLen + 64);
                task.path.assign(path, 0, f.pathLen);
                task.path += '/';
                task.path += names.data() + nameAt[k];
                task.level = f.level + 1;
                task.allow = f.allow;
                task.inArtifact = f.inArtifact;
                task.inKnown = f.known;
                task.parent = f.node;
                task.ownBytes = ownAt[k];
                task.folder = folderAt[k];
                shared.queue.push_back(std::move(task));
            }
            f.end -= give;
            shared.hungry.store(size_t(shared.idle) > shared.waiting(), std::memory_order_relaxed);
            shared.wake.notify_all();
            return;
        }
    }

    void tickProgress() {
        if (!progress || ++tick % 64 != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport <= reportInterval) return;
        lastReport = now;
        report();
    }

    void report() {
        if (progress) progress(index, files, bytes, current);
    }

    const DirectoryWalk& walk;
    Shared& shared;
    DiskScanner& out;
    const int index;
    const DirectoryWalk::Progress& progress;

    std::string path;
    std::string names;
    std::vector<uint32_t> nameAt;
    std::vector<qint64> ownAt;         // own blocks of the folder named at the same index
    std::vector<FolderNode*> folderAt; // its node in the tree, null when it has none
    std::vector<Frame> frames;
    size_t openCount = 0;
    std::unique_ptr<char[]> buffer;
    qint64 files = 0;
    qint64 bytes = 0;
    unsigned tick = 0;
    std::chrono::steady_clock::time_point lastReport;
    std::string current;
};

DirectoryWalk::DirectoryWalk(const QString& homePath, bool fullAccess, const QSet<QString>& interestPaths,
                             std::vector<DiskScanner*> workers)
    : home(PathUtil::encodeName(homePath).toStdString()), fullAccess(fullAccess),
      workers(std::move(workers)) {
    containers = home + "/Library/Containers";
    groupContainers = home + "/Library/Group Containers";
    for (const QString& p : interestPaths) {
        const std::string bytes = PathUtil::encodeName(p).toStdString();
        interest.insert(bytes);
        interestParents.insert(bytes.substr(0, bytes.rfind('/')));
    }
}

void DirectoryWalk::run(const std::vector<Job>& jobs, const Progress& progress) {
    if (jobs.empty() || workers.empty()) return;
    Shared shared;
    shared.workers = int(workers.size());
    shared.jobs = &jobs;
    std::vector<std::unique_ptr<WalkWorker>> walkers;
    for (size_t w = 0; w < workers.size(); ++w)
        walkers.push_back(std::make_unique<WalkWorker>(*this, shared, *workers[w], int(w), progress));
    std::vector<std::thread> threads;
    for (size_t w = 1; w < walkers.size(); ++w)
        threads.emplace_back([&, w] { walkers[w]->runLoop(); });
    walkers[0]->runLoop();
    for (auto& t : threads)
        t.join();
}
