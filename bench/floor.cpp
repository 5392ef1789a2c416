// The floor for the scanner benchmark: the barest parallel walk that still reads what the
// scanner must read (one getdents64 buffer per thread, one statx per entry) and sums allocated
// bytes. No tables, no paths kept, nothing else.
//
//   floor [-j N] DIR
//
// Prints key=value lines: files, dirs, file_bytes (non-folder entries, a multiply-linked file
// once), dir_bytes (the folders' own blocks, DIR included), total_bytes (their sum, what
// `du -s -B1` reports) and deep_file_bytes (file bytes inside folders whose absolute path is too
// long to pass to open(), PATH_MAX or more: a walker that opens folders by path cannot reach
// them).

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

struct Totals {
    uint64_t files = 0, dirs = 0, fileBytes = 0, dirBytes = 0, deepFileBytes = 0;
    void add(const Totals& o) {
        files += o.files;
        dirs += o.dirs;
        fileBytes += o.fileBytes;
        dirBytes += o.dirBytes;
        deepFileBytes += o.deepFileBytes;
    }
};

// Multiply-linked files seen so far, sharded to keep the locks cold.
class InodeSet {
public:
    bool insert(uint64_t dev, uint64_t ino) {
        uint64_t key = ino * 0x9e3779b97f4a7c15ull ^ dev;
        Shard& s = shards_[key % kShards];
        std::lock_guard lock(s.mutex);
        return s.seen.insert(key).second;
    }

private:
    static constexpr size_t kShards = 64;
    struct Shard {
        std::mutex mutex;
        std::unordered_set<uint64_t> seen;
    };
    Shard shards_[kShards];
};

class Walk {
public:
    explicit Walk(unsigned threads) : threads_(threads) {}

    Totals run(const std::string& root) {
        struct statx stx;
        if (statx(AT_FDCWD, root.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BLOCKS, &stx) == 0) {
            rootTotals_.dirs = 1;
            rootTotals_.dirBytes = stx.stx_blocks * 512;
        }
        queue_.push_back(root);
        queued_ = 1;
        std::vector<std::thread> pool;
        std::vector<Totals> totals(threads_);
        for (unsigned t = 0; t < threads_; ++t)
            pool.emplace_back([this, &totals, t] { worker(totals[t]); });
        for (auto& t : pool)
            t.join();
        Totals sum = rootTotals_;
        for (const Totals& t : totals)
            sum.add(t);
        return sum;
    }

private:
    void worker(Totals& totals) {
        std::vector<char> buffer(256 * 1024);
        std::unique_lock lock(mutex_);
        for (;;) {
            while (queue_.empty() && active_ > 0) {
                ++waiting_;
                wake_.wait(lock);
                --waiting_;
            }
            if (queue_.empty()) break;
            std::string path = std::move(queue_.front());
            queue_.pop_front();
            --queued_;
            ++active_;
            lock.unlock();
            int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) walk(fd, path, buffer, totals);
            lock.lock();
            if (--active_ == 0 && queue_.empty()) wake_.notify_all();
        }
        wake_.notify_all();
    }

    bool hungry() const {
        return waiting_.load(std::memory_order_relaxed) > 0 || queued_.load() < int(threads_);
    }

    void share(std::string path) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(path));
        ++queued_;
        wake_.notify_one();
    }

    // Walks the folder open on `fd` (closed on return); `path` is its absolute path, which may be
    // longer than any system call accepts: below that, folders are opened relative to their parent.
    void walk(int fd, const std::string& path, std::vector<char>& buffer, Totals& totals) {
        const bool deep = path.size() >= PATH_MAX;
        std::vector<std::string> subdirs;
        for (;;) {
            long n = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                auto* d = reinterpret_cast<const struct Dirent*>(buffer.data() + at);
                at += d->reclen;
                const char* name = d->name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                struct statx stx;
                if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                          STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_BLOCKS, &stx) != 0)
                    continue;
                const uint64_t bytes = stx.stx_blocks * 512;
                if (S_ISDIR(stx.stx_mode)) {
                    if (stx.stx_attributes_mask & stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) continue;
                    ++totals.dirs;
                    totals.dirBytes += bytes;
                    subdirs.emplace_back(name);
                    continue;
                }
                if (stx.stx_nlink > 1 &&
                    !inodes_.insert((uint64_t(stx.stx_dev_major) << 32) | stx.stx_dev_minor, stx.stx_ino))
                    continue;
                ++totals.files;
                totals.fileBytes += bytes;
                if (deep) totals.deepFileBytes += bytes;
            }
        }
        for (const std::string& name : subdirs) {
            std::string child = path + "/" + name;
            if (child.size() < PATH_MAX && hungry()) {
                share(std::move(child));
                continue;
            }
            int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) walk(sub, child, buffer, totals);
        }
        close(fd);
    }

    struct Dirent {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[];
    };

    const unsigned threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::atomic<int> queued_{0}, waiting_{0};
    int active_ = 0;
    InodeSet inodes_;
    Totals rootTotals_;
};

} // namespace

int main(int argc, char** argv) {
    unsigned threads = 8;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-j" && i + 1 < argc)
            threads = unsigned(std::max(1, std::atoi(argv[++i])));
        else if (root.empty() && a[0] != '-')
            root = a;
        else {
            std::fprintf(stderr, "usage: floor [-j N] DIR\n");
            return 2;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: floor [-j N] DIR\n");
        return 2;
    }
    char resolved[PATH_MAX];
    if (!realpath(root.c_str(), resolved)) {
        std::perror(root.c_str());
        return 1;
    }
    Totals t = Walk(threads).run(resolved);
    std::printf(
        "files=%llu\ndirs=%llu\nfile_bytes=%llu\ndir_bytes=%llu\ntotal_bytes=%llu\ndeep_file_bytes=%llu\n",
        (unsigned long long)t.files, (unsigned long long)t.dirs, (unsigned long long)t.fileBytes,
        (unsigned long long)t.dirBytes, (unsigned long long)(t.fileBytes + t.dirBytes),
        (unsigned long long)t.deepFileBytes);
    return 0;
}
