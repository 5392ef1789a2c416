// Generates a synthetic developer home folder for the scanner benchmark.
//
// The tree is a pure function of the seed: every unit of work (a project, a cache, a library
// folder) draws from its own generator seeded by its name, so the threads may run the units in
// any order and still write the same tree. Everything is created relative to open folder
// descriptors, which is also how the chain deeper than PATH_MAX is built.
//
//   treegen --out DIR [--seed N] [-j N] [--dry]
//   treegen --remove DIR [-j N]
//   treegen --stamp [--seed N]
//
// --dry creates nothing and only prints the counts; --remove deletes a tree in parallel; --stamp
// names the tree that the other arguments would make.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Bumped whenever the generated tree changes, so that an old tree is not reused.
constexpr const char* treeVersion = "tree-1";
// Set while main reads the arguments, before a thread starts, and left alone afterwards, so the
// workers read it without a lock.
bool dry = false;
// Atomic because all workers add to them; main prints them after the join, when the sums are
// final.
std::atomic<uint64_t> fileCount{0}, dirCount{0}, byteCount{0}, linkCount{0}, symlinkCount{0};
// Main fills it before the workers start and nothing changes it later, so the threads can share it
// freely.
std::string payload; // the bytes every file is cut from

// Prints the text for errno, so it has to be called straight after the failed system call.
[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "treegen: %s: %s\n", what.c_str(), std::strerror(errno));
    _exit(1); // other threads are still writing: skip the static destructors
}

// The seed goes into the start value, so one name gives a different result under each seed. Bytes
// are taken as unsigned char because a plain char may be negative for non-ASCII text and would
// then flip the upper bits of h as well.
uint64_t fnv(const std::string& s, uint64_t seed) {
    uint64_t h = 1469598103934665603ull ^ seed;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// A splitmix64 generator whose whole state is one 64-bit counter, so a start value of 0 works too.
// It is used instead of the standard library's distributions, whose results may differ between
// implementations. Each unit has its own instance, which no other thread touches.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // For n = 0 the result is 0 and nothing is drawn, so the stream does not advance.
    uint64_t below(uint64_t n) { return n ? next() % n : 0; }
    // Both ends are included and lo must not exceed hi: range(2, 4) draws below(3) and yields 2, 3
    // or 4.
    uint64_t range(uint64_t lo, uint64_t hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits are scaled by 2^-53 into a fraction from 0 up to but not including 1, so p =
    // 0 never succeeds and p = 1 always does. One number is drawn whatever p is.
    bool chance(double p) { return (next() >> 11) * (1.0 / 9007199254740992.0) < p; }
    // Costs one draw per digit, so changing a length shifts everything the unit draws afterwards.
    std::string hex(int n) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (int i = 0; i < n; ++i)
            out += digits[below(16)];
        return out;
    }
    // Words repeat: there are only 41 × 41 = 1,681 two-syllable combinations. Callers that need
    // distinct names in a folder add a number, and since no syllable contains a digit, that number
    // cannot blur into the word.
    std::string word() {
        static const char* syl[] = {"lo",   "da",   "sh",   "re",   "act", "vue", "ex",    "press", "ba",
                                    "bel",  "core", "js",   "type", "ts",  "web", "pack",  "es",    "lint",
                                    "pre",  "fix",  "mo",   "ment", "ax",  "ios", "chalk", "glob",  "ya",
                                    "ml",   "uu",   "id",   "zod",  "rx",  "ol",  "ve",    "tail",  "wind",
                                    "post", "css",  "jest", "ki",   "ra"};
        std::string w;
        int n = int(range(2, 4));
        for (int i = 0; i < n; ++i)
            w += syl[below(sizeof syl / sizeof *syl)];
        return w;
    }
    std::string version() {
        return std::to_string(below(8)) + "." + std::to_string(below(30)) + "." + std::to_string(below(20));
    }
    // Source-file sizes: mostly a few hundred bytes to a few KB, now and then larger.
    size_t smallSize() {
        // The mean is about 2,100 bytes: 0.985 × 1,825 plus 0.015 × 20,000.
        if (chance(0.015)) return range(8000, 32000);
        return range(150, 3500);
    }
};

// Owns one open folder descriptor and closes it on destruction, so it can be moved but not copied;
// two owners would close the same number twice. In a dry run the descriptor stays -1 and the
// methods only count. The methods are const because they change the file system and the counters,
// not the object.
class Dir {
public:
    Dir() = default;
    explicit Dir(int fd) : fd_(fd) {}
    // The source is left at -1 so that its destructor does not close the descriptor that was just
    // handed over.
    Dir(Dir&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    // After the swap the old descriptor belongs to o, which closes it when it is destroyed. Moving
    // an object onto itself changes nothing.
    Dir& operator=(Dir&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    Dir(const Dir&) = delete;
    ~Dir() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

    // Creates (or opens an existing) subfolder.
    Dir sub(const std::string& name) const {
        // Nothing is looked up here, so asking twice for the same folder counts it twice.
        if (dry) {
            dirCount++;
            return Dir();
        }
        // A folder that already exists is accepted but not counted. Paths sharing a prefix depend
        // on this, such as "logs" and "logs/refs/heads" in gitRepo.
        if (mkdirat(fd_, name.c_str(), 0755) == 0)
            dirCount++;
        else if (errno != EEXIST)
            die("mkdir " + name);
        // With O_NOFOLLOW a symbolic link under this name is an error, so the tree cannot continue
        // in some other place.
        int fd = openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) die("open " + name);
        return Dir(fd);
    }
    // Creates nested subfolders "a/b/c".
    Dir path(const std::string& rel) const {
        // For "a/b/c" the loop takes "a", "b" and "c" in turn and returns the Dir of "c". An empty
        // rel returns a Dir without a descriptor, and a leading or doubled slash produces an empty
        // name, which mkdirat refuses.
        Dir d;
        const Dir* at = this;
        size_t start = 0;
        while (start < rel.size()) {
            size_t end = rel.find('/', start);
            if (end == std::string::npos) end = rel.size();
            // From the second round on, at points to d itself. This works because sub finishes
            // with the old descriptor before the assignment replaces it.
            d = at->sub(rel.substr(start, end - start));
            at = &d;
            start = end + 1;
        }
        return d;
    }
    // Writes exactly size bytes of payload; a size of 0 leaves an empty file. The generator is
    // needed only to pick where in the payload the content starts.
    void file(const std::string& name, uint64_t size, Rng& rng) const {
        fileCount++;
        byteCount += size;
        // Half of the 1 MiB payload, 524,288 bytes. The start offset is below one half and a write
        // is at most one half long, so no read passes the end of the payload.
        const size_t chunk = payload.size() / 2;
        const char* from = payload.data() + rng.below(chunk); // drawn in dry runs too, to keep the stream
        if (dry) return;
        // O_EXCL turns a name used twice into a fatal error instead of an overwrite that would
        // make the counts wrong. Callers therefore keep names unique within a folder, usually with
        // a loop index.
        int fd = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) die("create " + name);
        // Each write starts at the same offset again, so a large file repeats one piece: 1,200,000
        // bytes become 524,288 + 524,288 + 151,424.
        while (size > 0) {
            size_t n = std::min<uint64_t>(size, chunk);
            ssize_t w = write(fd, from, n);
            if (w <= 0) die("write " + name);
            // Subtracts what was really written, so a short write just leads to another round and
            // the final length stays exact.
            size -= uint64_t(w);
        }
        close(fd);
    }
    // For fixed or ready-made content. Unlike file, it draws nothing, so adding a call with a
    // constant body leaves the rest of the unit's stream unchanged.
    void text(const std::string& name, const std::string& body) const {
        fileCount++;
        byteCount += body.size();
        if (dry) return;
        int fd = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) die("create " + name);
        // The bodies are short strings, so one write has to take the whole body; anything less
        // ends the program.
        if (write(fd, body.data(), body.size()) != ssize_t(body.size())) die("write " + name);
        close(fd);
    }
    // Both names are resolved against their own folder descriptors, and fromName may contain
    // slashes. The source file must exist by then. A link adds no file data, so byteCount stays as
    // it is.
    void hardlink(const Dir& from, const std::string& fromName, const std::string& name) const {
        linkCount++;
        if (dry) return;
        if (linkat(from.fd_, fromName.c_str(), fd_, name.c_str(), 0) != 0) die("link " + name);
    }
    // The target is stored as plain text and not checked, so links that lead nowhere are fine.
    void symlink(const std::string& target, const std::string& name) const {
        symlinkCount++;
        if (dry) return;
        if (symlinkat(target.c_str(), fd_, name.c_str()) != 0) die("symlink " + name);
    }

private:
    int fd_ = -1;
};

// ---------------------------------------------------------------------------------------------
// Building blocks

const char* srcExt[] = {".js", ".ts", ".tsx", ".json", ".md", ".css", ".py", ".rs", ".kt", ".swift", ".go"};

// Creates exactly the given number of files. Above depth 3 a folder keeps 3 to 12 and passes the
// rest to subfolders in shares of 4 to 40; from depth 3 on it keeps them all, which ends the
// recursion. A caller starting at depth 1 gets up to two levels of folders, and one starting at 3
// gets a flat folder.
void sourceTree(const Dir& d, Rng& rng, int files, int depth) {
    int here = depth >= 3 ? files : int(std::min<uint64_t>(files, rng.range(3, 12)));
    for (int i = 0; i < here; ++i)
        d.file(rng.word() + "_" + std::to_string(i) + srcExt[rng.below(std::size(srcExt))], rng.smallSize(),
               rng);
    files -= here;
    while (files > 0) {
        // The last share is cut to what is left. With 30 files remaining and draws of 25 and 9,
        // the subfolders get 25 and 5.
        int share = int(std::min<uint64_t>(files, rng.range(4, 40)));
        // The remaining count falls with each round, so as a suffix it keeps sibling folders apart
        // even when their words match. The temporary Dir stays open until the recursive call
        // returns.
        sourceTree(d.sub(rng.word() + std::to_string(files)), rng, share, depth + 1);
        files -= share;
    }
}

// Lays out a .git folder with the shape of a real one, but the index, packs and objects hold
// random text that git could not read. packBytes sets the first pack only, and looseDirs is a
// number of draws, not of folders.
void gitRepo(const Dir& project, Rng& rng, int looseDirs, uint64_t packBytes, bool tmpPack) {
    Dir git = project.sub(".git");
    git.text("HEAD", "ref: refs/heads/main\n");
    git.text("config", "[core]\n\trepositoryformatversion = 0\n\tfilemode = true\n\tbare = false\n");
    git.text("description", "Unnamed repository; edit this file 'description' to name the repository.\n");
    git.file("index", rng.range(2000, 200000), rng);
    git.file("packed-refs", rng.range(200, 3000), rng);
    git.text("FETCH_HEAD", rng.hex(40) + "\t\tbranch 'main' of origin\n");
    git.text("ORIG_HEAD", rng.hex(40) + "\n");
    Dir hooks = git.sub("hooks");
    for (const char* h : {"applypatch-msg", "commit-msg", "fsmonitor-watchman", "post-update",
                          "pre-applypatch", "pre-commit", "pre-merge-commit", "pre-push", "pre-rebase",
                          "pre-receive", "prepare-commit-msg", "push-to-checkout", "update"})
        hooks.file(std::string(h) + ".sample", rng.range(400, 4800), rng);
    git.path("info").text("exclude", "# git ls-files --others --exclude-from=.git/info/exclude\n");
    Dir heads = git.path("refs/heads");
    // The first branch is "main"; the others end in their index, so none can collide with it.
    for (int i = 0, n = int(rng.range(1, 6)); i < n; ++i)
        heads.text(i ? rng.word() + std::to_string(i) : "main", rng.hex(40) + "\n");
    // Left empty: the returned Dir is dropped, which closes it. A dry run counts "refs" three
    // times, once for each path that passes through it.
    git.path("refs/tags");
    Dir remotes = git.path("refs/remotes/origin");
    remotes.text("HEAD", "ref: refs/remotes/origin/main\n");
    remotes.text("main", rng.hex(40) + "\n");
    git.path("logs").file("HEAD", rng.range(300, 20000), rng);
    git.path("logs/refs/heads").file("main", rng.range(300, 20000), rng);
    Dir objects = git.sub("objects");
    objects.sub("info");
    Dir pack = objects.sub("pack");
    for (int i = 0, n = int(rng.range(1, 3)); i < n; ++i) {
        std::string id = "pack-" + rng.hex(40);
        // The further packs are small, so packBytes largely decides the repository's size.
        uint64_t size = i == 0 ? packBytes : rng.range(4000, 60000);
        pack.file(id + ".pack", size, rng);
        // The side files scale with the pack down to a floor: a 300,000-byte pack gets an index of
        // 7,500 bytes and a .rev of 1,500, while below 44,000 bytes the index stays at 1,100.
        pack.file(id + ".idx", std::max<uint64_t>(1100, size / 40), rng);
        pack.file(id + ".rev", std::max<uint64_t>(100, size / 200), rng);
    }
    // A single 24 MiB file, which only the "big-repo" unit asks for.
    if (tmpPack) pack.file("tmp_pack_" + rng.hex(6), 24u << 20, rng);
    // The set drops repeated draws and yields the numbers in ascending order. With 256 draws,
    // about 162 different folders are to be expected, not 256.
    std::set<int> used;
    for (int i = 0; i < looseDirs; ++i)
        used.insert(int(rng.below(256)));
    // Two hex digits and the terminator; the values 0 to 255 never need more.
    char name[3];
    for (int b : used) {
        std::snprintf(name, sizeof name, "%02x", b);
        Dir o = objects.sub(name);
        // The two digits of the folder and the 38 of the file name add up to a 40-digit object
        // name.
        for (int j = 0, n = int(rng.range(1, 8)); j < n; ++j)
            o.file(rng.hex(38), rng.range(60, 3000), rng);
    }
}

// The index keeps packages apart inside nm. Depth controls nesting: only a package at depth 0 may
// get its own node_modules, so passing 1 turns nesting off.
void nodePackage(const Dir& nm, Rng& rng, int depth, int index) {
    std::string name = rng.word() + "-" + std::to_string(index);
    // Declared outside the if because at may point to it; its descriptor has to stay open until
    // the package folder is created.
    Dir scope;
    const Dir* at = &nm;
    if (rng.chance(0.15)) {
        // Two packages may draw the same scope word; sub then opens the existing folder, and the
        // index in the package name still separates them.
        scope = nm.sub("@" + rng.word());
        at = &scope;
    }
    Dir p = at->sub(name);
    p.file("package.json", rng.range(400, 2500), rng);
    p.file("README.md", rng.range(500, 6000), rng);
    p.file("LICENSE", 1080, rng);
    p.file("index.js", rng.range(100, 2000), rng);
    if (rng.chance(0.5)) p.file("index.d.ts", rng.range(200, 6000), rng);
    if (rng.chance(0.3)) p.file("CHANGELOG.md", rng.range(1000, 12000), rng);
    Dir lib = p.sub(rng.chance(0.5) ? "lib" : "src");
    for (int i = 0, n = int(rng.range(2, 18)); i < n; ++i)
        lib.file(rng.word() + std::to_string(i) + (rng.chance(0.7) ? ".js" : ".d.ts"), rng.smallSize(), rng);
    if (rng.chance(0.35)) {
        // A bare word cannot match a file in lib, since those names carry an index and an
        // extension.
        Dir util = lib.sub(rng.word());
        for (int i = 0, n = int(rng.range(2, 10)); i < n; ++i)
            util.file(rng.word() + std::to_string(i) + ".js", rng.smallSize(), rng);
    }
    if (rng.chance(0.4)) {
        Dir dist = p.sub("dist");
        for (int i = 0, n = int(rng.range(2, 8)); i < n; ++i) {
            std::string base = rng.word() + std::to_string(i);
            dist.file(base + ".js", rng.smallSize(), rng);
            dist.file(base + ".js.map", rng.smallSize(), rng);
        }
    }
    // At depth 1 the condition stops before chance, so nothing is drawn there.
    if (depth == 0 && rng.chance(0.08)) {
        Dir inner = p.sub("node_modules");
        for (int i = 0, n = int(rng.range(1, 4)); i < n; ++i)
            nodePackage(inner, rng, depth + 1, i);
    }
}

void nodeModules(const Dir& project, Rng& rng, int packages) {
    Dir nm = project.sub("node_modules");
    nm.file(".package-lock.json", rng.range(20000, 90000), rng);
    for (int i = 0; i < packages; ++i)
        nodePackage(nm, rng, 0, i);
    Dir bin = nm.sub(".bin");
    // These links all dangle: package folders end in an index, so no "../word" exists. A scanner
    // should meet them as links and not as files.
    for (int i = 0, n = int(rng.range(3, 25)); i < n; ++i)
        bin.symlink("../" + rng.word() + "/bin/cli.js", rng.word() + std::to_string(i));
}

// A workspace whose packages share files with one store by hard links, as pnpm lays them out.
// All links stay inside this one project, so every walker that meets them meets all of them.
void pnpmWorkspace(const Dir& code, Rng& rng) {
    Dir ws = code.sub("pnpm-workspace");
    ws.text("pnpm-workspace.yaml", "packages:\n  - 'packages/*'\n");
    ws.file("package.json", 600, rng);
    gitRepo(ws, rng, 60, 300000, false);
    Dir store = ws.path("node_modules/.pnpm");
    std::vector<std::string> stored; // paths below the store, short enough to name directly
    for (int i = 0; i < 300; ++i) {
        // The index i keeps the store folders distinct even if word and version repeat.
        std::string rel =
            rng.word() + "@" + rng.version() + "-" + std::to_string(i) + "/node_modules/" + rng.word();
        Dir pkg = store.path(rel);
        for (int j = 0, n = int(rng.range(3, 12)); j < n; ++j) {
            std::string name = rng.word() + std::to_string(j) + ".js";
            pkg.file(name, rng.smallSize(), rng);
            // Each package has at least three files, so exactly 300 × 3 = 900 paths are collected.
            // The list is never empty when links are drawn from it, in a dry run either.
            if (j < 3) stored.push_back(rel + "/" + name);
        }
    }
    Dir packages = ws.sub("packages");
    for (int p = 0; p < 12; ++p) {
        Dir pk = packages.sub("pkg-" + rng.word() + std::to_string(p));
        sourceTree(pk.sub("src"), rng, 40, 1);
        Dir deps = pk.sub("node_modules");
        for (int k = 0; k < 40; ++k) {
            // The same stored file may be drawn several times, giving it more than two names. The
            // prefix k keeps the 12 × 40 = 480 link names unique within their folders.
            const std::string& from = stored[rng.below(stored.size())];
            deps.hardlink(store, from, std::to_string(k) + "-" + from.substr(from.rfind('/') + 1));
        }
    }
}

// Folder names over 100 bytes, nested until the path is well past PATH_MAX (4096), with a file
// at every level. Built through descriptors, since no single path can reach the bottom.
void deepChain(const Dir& code, Rng& rng) {
    Dir top = code.sub("deep-nesting");
    top.text("README.md", "Generated sources nested past the longest path the kernel accepts.\n");
    Dir cur = top.sub("generated");
    for (int level = 0; level < 48; ++level) {
        // A name has 98 bytes for levels 0 to 9 and 99 from level 10 on. With the slashes that is
        // 10 × 99 + 38 × 100 = 4,790 bytes below "generated". The fill letter starts again at 'a'
        // on level 26.
        std::string name = "level-" + std::to_string(level) + "-" + std::string(90, char('a' + level % 26));
        Dir next = cur.sub(name);
        next.file("part-" + std::to_string(level) + ".ts", rng.range(300, 3000), rng);
        // The swap leaves the previous folder's descriptor in next, which closes it at the end of
        // the round, so the chain does not hold 48 descriptors open.
        cur = std::move(next);
    }
}

// ---------------------------------------------------------------------------------------------
// Units

struct Unit {
    std::string parent; // relative to the home, created before the units run
    std::string name;   // the unit's own folder (its seed is drawn from parent/name)
    // Runs once, on whichever worker picks the unit. It may draw only from the generator it is
    // given and must write only names no other unit uses, or the tree would depend on thread
    // timing.
    std::function<void(const Dir& parent, const std::string& name, Rng&)> make;
};

// All steps share one generator, so adding, removing or reordering a draw changes everything that
// follows in the project. The same holds for the other units, and such a change calls for a new
// treeVersion.
void jsProject(const Dir& parent, const std::string& name, Rng& rng, int packages) {
    Dir p = parent.sub(name);
    p.file("package.json", rng.range(600, 3000), rng);
    p.file("package-lock.json", rng.range(40000, 400000), rng);
    p.file("README.md", rng.range(300, 6000), rng);
    p.text(".gitignore", "node_modules\n.next\ndist\n");
    sourceTree(p.sub("src"), rng, int(rng.range(60, 400)), 1);
    gitRepo(p, rng, int(rng.range(40, 200)), rng.range(200000, 4000000), false);
    nodeModules(p, rng, packages);
    if (rng.chance(0.4)) sourceTree(p.sub(".next"), rng, int(rng.range(100, 600)), 1);
}

void rustProject(const Dir& parent, const std::string& name, Rng& rng) {
    Dir p = parent.sub(name);
    p.file("Cargo.toml", rng.range(300, 1500), rng);
    p.file("Cargo.lock", rng.range(20000, 80000), rng);
    sourceTree(p.sub("src"), rng, int(rng.range(20, 120)), 1);
    gitRepo(p, rng, int(rng.range(40, 160)), rng.range(200000, 2000000), false);
    Dir target = p.path("target/debug");
    for (const char* sub : {"deps", "build", ".fingerprint", "incremental"}) {
        Dir d = target.sub(sub);
        for (int i = 0, n = int(rng.range(80, 400)); i < n; ++i) {
            // Sixteen random hex digits make a repeated name practically impossible, so no index
            // is needed.
            std::string crate = rng.word() + "-" + rng.hex(16);
            // sub is a plain character pointer; the std::string makes this a comparison of text
            // and not of addresses.
            if (std::string(sub) == "deps") {
                d.file("lib" + crate + ".rlib", rng.range(2000, 60000), rng);
                d.file(crate + ".d", rng.range(200, 3000), rng);
            } else {
                Dir c = d.sub(crate);
                for (int j = 0, m = int(rng.range(1, 5)); j < m; ++j)
                    c.file(rng.word() + std::to_string(j), rng.smallSize(), rng);
            }
        }
    }
}

void pythonProject(const Dir& parent, const std::string& name, Rng& rng) {
    Dir p = parent.sub(name);
    p.file("pyproject.toml", rng.range(300, 2000), rng);
    sourceTree(p.sub(rng.word()), rng, int(rng.range(30, 200)), 1);
    gitRepo(p, rng, int(rng.range(30, 150)), rng.range(100000, 1500000), false);
    Dir venv = p.sub(".venv");
    venv.text("pyvenv.cfg", "home = /usr/bin\ninclude-system-site-packages = false\nversion = 3.11.2\n");
    Dir bin = venv.sub("bin");
    for (const char* b : {"activate", "activate.csh", "activate.fish", "pip", "pip3"})
        bin.file(b, 1500, rng);
    // An absolute link out of the tree: a walker that followed it would count a system file.
    bin.symlink("/usr/bin/python3", "python");
    Dir site = venv.path("lib/python3.11/site-packages");
    for (int i = 0, n = int(rng.range(20, 70)); i < n; ++i) {
        std::string pkg = rng.word() + std::to_string(i);
        Dir d = site.sub(pkg);
        Dir cache = d.sub("__pycache__");
        for (int j = 0, m = int(rng.range(3, 25)); j < m; ++j) {
            // One module name serves both the source and its compiled file, so the two folders
            // grow in step.
            std::string mod = rng.word() + std::to_string(j);
            d.file(mod + ".py", rng.smallSize(), rng);
            cache.file(mod + ".cpython-311.pyc", rng.smallSize(), rng);
        }
        Dir info = site.sub(pkg + "-" + rng.version() + ".dist-info");
        for (const char* f : {"METADATA", "RECORD", "WHEEL", "INSTALLER", "top_level.txt"})
            info.file(f, rng.range(100, 3000), rng);
    }
}

void gradleProject(const Dir& parent, const std::string& name, Rng& rng) {
    Dir p = parent.sub(name);
    p.file("build.gradle.kts", rng.range(500, 3000), rng);
    p.file("settings.gradle.kts", rng.range(100, 600), rng);
    p.file("gradlew", 8000, rng);
    // Starting at depth 2 allows one level of subfolders below this one.
    sourceTree(p.path("src/main/kotlin"), rng, int(rng.range(40, 250)), 2);
    gitRepo(p, rng, int(rng.range(40, 160)), rng.range(200000, 2000000), false);
    sourceTree(p.sub(".gradle"), rng, int(rng.range(20, 80)), 1);
    Dir build = p.sub("build");
    // Starting at depth 3 puts all 100 to 600 files into one flat folder.
    sourceTree(build.path("classes/kotlin/main"), rng, int(rng.range(100, 600)), 3);
    sourceTree(build.sub("intermediates"), rng, int(rng.range(100, 600)), 1);
}

// "Documents" already exists when this runs, because "Documents/dev" is among the parents main
// creates first. Other units may be filling "dev" at the same time, so this one must not use that
// name.
void documents(const Dir& parent, const std::string& name, Rng& rng) {
    Dir docs = parent.sub(name);
    const char* names[] = {"Résumé 2024.pdf",    "Tax Return (final).pdf", "日本語メモ.txt",
                           "Notes — meeting.md", "Ünïcödé folder",         "Photos 📷",
                           "Budget 2025.xlsx",   "Привет мир.docx",        "spaces  double  .txt",
                           "naïve café.key"};
    for (const char* n : names) {
        // A dot in the name decides between file and folder, so "Photos 📷" becomes a folder.
        // Searching by byte works in UTF-8, where no part of a multi-byte character equals an
        // ASCII dot.
        if (std::strchr(n, '.'))
            docs.file(n, rng.range(2000, 200000), rng);
        else
            sourceTree(docs.sub(n), rng, int(rng.range(20, 80)), 1);
    }
    for (int i = 0; i < 30; ++i) {
        Dir d = docs.sub("Project " + rng.word() + " " + std::to_string(i));
        sourceTree(d, rng, int(rng.range(10, 100)), 1);
    }
}

// A content-addressed cache: hex fan-out folders, one small file per entry.
void hashCache(const Dir& root, Rng& rng, int entries, int levels, uint64_t lo, uint64_t hi) {
    for (int i = 0; i < entries; ++i) {
        // The first level has two hex digits; the later ones have two as well, or one if there are
        // more than three levels. Two levels give "ab/cd" and five give "ab/c/d/e/f".
        std::string rel;
        for (int l = 0; l < levels; ++l)
            rel += (l ? "/" : "") + rng.hex(l == 0 ? 2 : (levels > 3 ? 1 : 2));
        // Many entries land in folders that already exist. With one level there are at most 256 of
        // them, yet a dry run counts a folder for each entry. The long random file names make a
        // clash practically impossible.
        root.path(rel).file(rng.hex(levels > 3 ? 40 : 64), rng.range(lo, hi), rng);
    }
}

// A unit's position in this list is part of its seed, so inserting or moving one changes the
// content of all units whose position shifts.
std::vector<Unit> units() {
    std::vector<Unit> u;
    // Code folders: the planner's split folders hold many projects.
    const char* codeRoots[] = {"code", "Projects", "dev", "Documents/dev", "Developer"};
    for (int i = 0; i < 70; ++i) {
        std::string root = codeRoots[i % 5];
        // Computed from the index instead of drawn, which spreads the projects from 130 up to at
        // most 549 packages: i = 0 gives 130 and i = 11 gives 130 + 407 = 537.
        int packages = 130 + (i * 37) % 420;
        u.push_back(
            {root, "web-app-" + std::to_string(i),
             [packages](const Dir& p, const std::string& n, Rng& r) { jsProject(p, n, r, packages); }});
    }
    // Sixteen projects over five roots leave one extra. The shifted start gives it to "Projects"
    // here and to "dev" for the Python projects below.
    for (int i = 0; i < 16; ++i)
        u.push_back({codeRoots[(i + 1) % 5], "rust-tool-" + std::to_string(i), rustProject});
    for (int i = 0; i < 16; ++i)
        u.push_back({codeRoots[(i + 2) % 5], "py-service-" + std::to_string(i), pythonProject});
    for (int i = 0; i < 12; ++i)
        u.push_back({codeRoots[(i + 3) % 5], "android-app-" + std::to_string(i), gradleProject});
    // This unit and the next both have the parent "code" and an empty name, as they choose their
    // own folder names; only the list position keeps their seeds apart.
    u.push_back({"code", "", [](const Dir& p, const std::string&, Rng& r) { pnpmWorkspace(p, r); }});
    u.push_back({"code", "", [](const Dir& p, const std::string&, Rng& r) { deepChain(p, r); }});
    u.push_back({"code", "big-repo", [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     sourceTree(d.sub("src"), r, 800, 1);
                     // The heaviest repository: 256 draws for object folders, a 48 MiB first pack
                     // and the temporary pack.
                     gitRepo(d, r, 256, 48u << 20, true);
                 }});
    u.push_back({"", "Documents", documents});

    // Package caches, split so that they generate in parallel.
    for (int i = 0; i < 16; ++i)
        u.push_back(
            {".npm/_cacache/content-v2/sha512", std::to_string(i),
             [](const Dir& p, const std::string& n, Rng& r) { hashCache(p.sub(n), r, 1900, 2, 300, 8000); }});
    u.push_back({".npm/_cacache", "index-v5", [](const Dir& p, const std::string& n, Rng& r) {
                     hashCache(p.sub(n), r, 10000, 2, 200, 900);
                 }});
    for (int i = 0; i < 8; ++i)
        u.push_back({".cache/pip/http-v2", std::to_string(i), [](const Dir& p, const std::string& n, Rng& r) {
                         hashCache(p.sub(n), r, 750, 5, 500, 12000);
                     }});
    u.push_back({".cache", "go-build", [](const Dir& p, const std::string& n, Rng& r) {
                     hashCache(p.sub(n), r, 30000, 1, 200, 8000);
                 }});
    for (int i = 0; i < 6; ++i)
        u.push_back({".cargo/registry/src", "index.crates.io-" + std::to_string(i),
                     [](const Dir& p, const std::string& n, Rng& r) {
                         Dir idx = p.sub(n);
                         for (int c = 0; c < 100; ++c) {
                             Dir crate = idx.sub(r.word() + std::to_string(c) + "-" + r.version());
                             crate.file("Cargo.toml", r.range(400, 2000), r);
                             sourceTree(crate.sub("src"), r, int(r.range(5, 60)), 1);
                             // Depth 3 keeps the tests in one folder without subfolders.
                             if (r.chance(0.5)) sourceTree(crate.sub("tests"), r, int(r.range(2, 15)), 3);
                         }
                     }});
    u.push_back({".cargo/registry/cache", "index.crates.io-6f17d22bba15001f",
                 [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     for (int c = 0; c < 600; ++c)
                         d.file(r.word() + std::to_string(c) + "-" + r.version() + ".crate",
                                r.range(3000, 60000), r);
                 }});
    for (int i = 0; i < 6; ++i)
        u.push_back({".gradle/caches/modules-2/files-2.1", "org.example" + std::to_string(i),
                     [](const Dir& p, const std::string& n, Rng& r) {
                         Dir group = p.sub(n);
                         for (int a = 0; a < 300; ++a) {
                             // The word has no index, so an artifact, or even a version, may come
                             // up twice. The 40-digit folders below keep the files of both apart.
                             std::string art = r.word();
                             Dir ver = group.path(art + "/" + r.version());
                             ver.sub(r.hex(40)).file(art + ".jar", r.range(2000, 30000), r);
                             ver.sub(r.hex(40)).file(art + ".pom", r.range(500, 4000), r);
                         }
                     }});
    u.push_back({".gradle/caches", "transforms-3", [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     for (int t = 0; t < 1500; ++t)
                         sourceTree(d.path(r.hex(32) + "/transformed"), r, int(r.range(2, 12)), 3);
                 }});
    u.push_back({".m2", "repository", [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     for (int a = 0; a < 1500; ++a) {
                         std::string art = r.word() + std::to_string(a);
                         Dir v = d.path("org/" + r.word() + "/" + art + "/" + r.version());
                         v.file(art + ".jar", r.range(2000, 30000), r);
                         v.file(art + ".pom", r.range(500, 4000), r);
                         v.file(art + ".jar.sha1", 40, r);
                         v.file("_remote.repositories", 200, r);
                     }
                 }});

    // Library: caches, derived data, application support.
    for (int i = 0; i < 12; ++i)
        u.push_back({"Library/Caches/Yarn/v6", "shard-" + std::to_string(i),
                     [](const Dir& p, const std::string& n, Rng& r) {
                         Dir shard = p.sub(n);
                         for (int k = 0; k < 160; ++k) {
                             Dir entry = shard.path("npm-" + r.word() + "-" + r.version() + "-" + r.hex(40) +
                                                    "-integrity/node_modules");
                             // Depth 1 stops these packages from nesting a node_modules of their
                             // own.
                             nodePackage(entry, r, 1, k);
                         }
                     }});
    u.push_back({"Library/Caches/Google/Chrome/Default/Cache", "Cache_Data",
                 [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     // All 12,000 files go into one folder, which tests long listings rather than
                     // deep trees.
                     for (int k = 0; k < 12000; ++k) {
                         char name[16];
                         // Six hex digits padded with zeros: the last k, 11,999, becomes
                         // "f_002edf". With the terminator that is 9 of the 16 bytes.
                         std::snprintf(name, sizeof name, "f_%06x", k);
                         d.file(name, r.range(300, 12000), r);
                     }
                 }});
    for (const char* app :
         {"com.apple.Safari", "com.spotify.client", "com.microsoft.VSCode.ShipIt", "Homebrew", "CocoaPods",
          "com.tinyspeck.slackmacgap", "org.swift.swiftpm", "JetBrains"})
        u.push_back({"Library/Caches", app, [](const Dir& p, const std::string& n, Rng& r) {
                         sourceTree(p.sub(n), r, int(r.range(800, 4000)), 1);
                     }});
    for (int i = 0; i < 10; ++i)
        u.push_back({"Library/Developer/Xcode/DerivedData",
                     "App" + std::to_string(i) + "-" + std::string(28, 'a' + i),
                     [](const Dir& p, const std::string& n, Rng& r) {
                         Dir d = p.sub(n);
                         d.file("info.plist", 600, r);
                         sourceTree(d.path("Build/Intermediates.noindex"), r, int(r.range(1500, 4000)), 1);
                         sourceTree(d.path("Index.noindex/DataStore"), r, int(r.range(500, 2000)), 1);
                     }});
    for (int i = 0; i < 6; ++i)
        u.push_back({"Library/Developer/CoreSimulator/Devices",
                     "5A3C" + std::to_string(i) + "E1-0000-4000-8000-00000000000" + std::to_string(i),
                     [](const Dir& p, const std::string& n, Rng& r) {
                         Dir d = p.sub(n);
                         d.file("device.plist", 900, r);
                         sourceTree(d.path("data/Containers/Data/Application"), r, int(r.range(800, 2500)),
                                    1);
                     }});
    for (const char* app :
         {"Code", "Slack", "discord", "Google/Chrome", "JetBrains/IntelliJIdea2024.1", "Cursor"})
        u.push_back({"Library/Application Support", app, [](const Dir& p, const std::string& n, Rng& r) {
                         // Uses path and not sub because names such as "Google/Chrome" contain a
                         // slash.
                         sourceTree(p.path(n), r, int(r.range(1500, 5000)), 1);
                     }});
    u.push_back({"Library/Containers", "com.docker.docker", [](const Dir& p, const std::string& n, Rng& r) {
                     sourceTree(p.path(n + "/Data"), r, 600, 1);
                 }});

    // A few large files, and installers in Downloads.
    u.push_back({"", "Movies", [](const Dir& p, const std::string& n, Rng& r) {
                     // 1,050 MiB of real data, not a hole: about 2,100 writes of 512 KiB, so the
                     // disk needs the full space.
                     p.sub(n).file("Holiday 2023 (4K).mov", 1050ull << 20, r);
                 }});
    u.push_back({"", "Downloads", [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     d.file("Xcode_15.4.xip", 240ull << 20, r);
                     d.file("Docker.dmg", 30ull << 20, r);
                     d.file("node-v20.zip", 2ull << 20, r);
                     for (int i = 0; i < 40; ++i)
                         d.file("invoice " + std::to_string(i) + ".pdf", r.range(20000, 200000), r);
                 }});
    u.push_back({"", "Desktop", [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     d.file("Screen Recording 2024-05-01 at 10.02.11.mov", 64ull << 20, r);
                     for (int i = 0; i < 25; ++i)
                         d.file("Screenshot " + std::to_string(i) + ".png", r.range(50000, 400000), r);
                 }});
    // Hidden dot folders with a handful of entries, and a symbolic link loop nobody may follow.
    u.push_back({"", ".config", [](const Dir& p, const std::string& n, Rng& r) {
                     Dir d = p.sub(n);
                     sourceTree(d, r, 300, 1);
                     d.symlink(".", "loop");
                     // Following this link would take a walker out of the home and through the
                     // whole file system.
                     d.symlink("/", "root");
                 }});
    return u;
}

// Removes the folder `name` under `parent` and everything in it.
void removeAt(int parent, const std::string& name) {
    // A symbolic link or plain file fails to open with these flags and is unlinked itself, so a
    // link's target is not touched. Other failures, such as a name that is already gone, are
    // passed over silently.
    int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOTDIR || errno == ELOOP) unlinkat(parent, name.c_str(), 0);
        return;
    }
    // From here the descriptor belongs to d and closedir closes it; until then it still serves the
    // unlinkat calls and the recursion.
    DIR* d = fdopendir(fd);
    if (!d) die("list " + name);
    std::vector<std::string> subdirs;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        // Skips "." and ".." only; names such as ".npm" go on to be removed.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        // Some file systems do not report the entry type. Such an entry is tried as a file, and
        // EISDIR then shows that it is a folder.
        if (e->d_type == DT_DIR)
            subdirs.emplace_back(n);
        else if (unlinkat(fd, n, 0) != 0 && errno == EISDIR)
            subdirs.emplace_back(n);
    }
    // Works relative to the open descriptor, so trees deeper than PATH_MAX can be removed too, at
    // the cost of one open descriptor per level.
    for (const std::string& s : subdirs)
        removeAt(fd, s);
    closedir(d);
    // Succeeds only on an empty folder, so it has to come after the contents. A folder that has
    // already vanished is accepted.
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) die("remove " + name);
}

// Removing a million files one by one is slow on a file system mounted with online discard;
// the subtrees three levels down are removed in parallel, the rest after them.
void removeTree(const std::string& root, unsigned jobs) {
    // Starts at "." and goes down one level per round, so after three rounds level holds paths
    // such as "./a/b/c".
    std::vector<std::string> level{"."}, tasks;
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<std::string> next;
        for (const std::string& rel : level) {
            std::string full = root + "/" + rel;
            DIR* d = opendir(full.c_str());
            if (!d) continue;
            while (dirent* e = readdir(d)) {
                const char* n = e->d_name;
                // Takes real folders only, so symbolic links are not descended into. Files and
                // links on these upper levels wait for the last pass.
                if (e->d_type != DT_DIR || (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))))
                    continue;
                next.push_back(rel + "/" + n);
            }
            closedir(d);
        }
        level = std::move(next);
    }
    // All of these lie at the same depth, so none contains another and no two threads work in the
    // same subtree.
    tasks = std::move(level);
    int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A missing root ends quietly, so removing a tree that does not exist is no error.
    if (rootFd < 0) return;
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t)
        threads.emplace_back([&] {
            // The atomic increment gives each index to one thread; a thread stops when its number
            // is past the end.
            for (size_t i; (i = next++) < tasks.size();)
                removeAt(rootFd, tasks[i]);
        });
    for (auto& t : threads)
        t.join();
    close(rootFd);
    // Runs after the join, on this thread alone, and clears what is left: the upper levels, their
    // files and the root itself.
    removeAt(AT_FDCWD, root);
}

} // namespace

// Reads all arguments first, so their order does not matter; then --stamp wins over --remove, and
// --remove over generating. Generation prepares the payload, the home and the shared parents on
// this thread before the workers build the units, and prints the totals at the end.
int main(int argc, char** argv) {
    std::string out, remove;
    bool stamp = false;
    uint64_t seed = 20240501;
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of one thread.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value fails the i + 1 test and ends up at the usage message
        // with exit code 2.
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "-j" && i + 1 < argc)
            jobs = unsigned(std::max(1, std::atoi(argv[++i])));
        else if (a == "--dry")
            dry = true;
        else if (a == "--stamp") {
            stamp = true;
        } else if (a == "--remove" && i + 1 < argc)
            remove = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: treegen --out DIR [--seed N] [-j N] [--dry] | --remove DIR [-j N]\n");
            return 2;
        }
    }
    // Placed after the loop so that a --seed following --stamp still counts. No folder is needed
    // or touched.
    if (stamp) {
        std::printf("%s seed %llu\n", treeVersion, (unsigned long long)seed);
        return 0;
    }
    if (!remove.empty()) {
        removeTree(remove, jobs);
        return 0;
    }
    if (out.empty() && !dry) {
        std::fprintf(stderr, "treegen: --out is required\n");
        return 2;
    }

    // Seeded with the plain seed and separate from the units' generators, so file contents depend
    // on the seed as well as the layout.
    Rng prng(seed);
    payload.resize(1 << 20);
    // Yields the codes 32 to 126, the printable ASCII characters.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char(32 + prng.below(95));

    Dir home;
    if (!dry) {
        // An existing folder is accepted, but running again over the same finished tree stops at
        // the first file name that is already there.
        if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) die("mkdir " + out);
        home = Dir(open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (home.fd() < 0) die("open " + out);
    }

    std::vector<Unit> all = units();
    // Parents first, on this thread, so that no two units race to create one.
    std::set<std::string> parents;
    // The set reduces the many repeated parents to one entry each; path then creates missing
    // folders above them as well.
    for (const Unit& u : all)
        parents.insert(u.parent);
    for (const std::string& p : parents)
        if (!p.empty()) home.path(p);

    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < all.size();) {
            const Unit& u = all[i];
            // For the first unit the text is "code/web-app-0#0". No thread number or time goes in,
            // so the number of jobs does not affect the tree.
            Rng rng(fnv(u.parent + "/" + u.name + "#" + std::to_string(i), seed));
            if (u.parent.empty()) {
                // Several threads may use home at once; they only read its descriptor.
                u.make(home, u.name, rng);
            } else if (dry) {
                u.make(Dir(), u.name, rng);
            } else {
                // Each unit opens its own descriptor for the parent, and it closes when the unit
                // is done.
                Dir parent(openat(home.fd(), u.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (parent.fd() < 0) die("open " + u.parent);
                u.make(parent, u.name, rng);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t)
        threads.emplace_back(worker);
    // The workers hold references to next, all and home, so they must end before main returns, and
    // before the totals are read.
    for (auto& t : threads)
        t.join();

    if (dry) std::printf("(dry run: folders counted once per request, existing or not)\n");
    // The casts read the atomics and give printf the type that %llu expects. Bytes are the sum of
    // file lengths, not of disk blocks, and the output folder itself is not counted.
    std::printf("files %llu  folders %llu  hard links %llu  symlinks %llu  bytes %llu\n",
                (unsigned long long)fileCount, (unsigned long long)dirCount, (unsigned long long)linkCount,
                (unsigned long long)symlinkCount, (unsigned long long)byteCount);
    return 0;
}
