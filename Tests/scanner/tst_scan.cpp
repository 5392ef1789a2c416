/*
 * Scans one large fixture home, plus a catalogue place outside it, and compares the outcome with
 * sizes the fixture takes from the disk. The set-up builds the tree, runs the scan and fills the
 * shared scanner, result and progress reports; the slots that follow only read these. The tree
 * must therefore stay as it was scanned, since expected sizes are worked out later from the same
 * files. Cases that need closed folders, limited access or no home at all use a scanner of their
 * own.
 */
#include "Fixture.h"
#include "Privileges.h"
#include "model/Catalog.h"
#include "scanner/DiskScanner.h"

#include <QtTest>

namespace {

using Fixture::find;
using Fixture::location;

// Makes `levels` nested folders of long names below `top` through descriptors,
// so the bottom lies deeper than PATH_MAX, each level with a small sibling
// folder, and writes a file at the bottom. Returns what that file occupies.
qint64 makeDeepTree(const QString& top, int levels) {
    // From here on only single names are passed, relative to an open folder, because the system
    // refuses a path longer than PATH_MAX. A name is 56 + 4 characters, so 160 levels with their
    // slashes come to 9,760. The top folder must exist.
    int fd = open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels; ++i) {
        // Names vary by level so that the listing order of the pair varies too.
        const std::string name = std::string(56, 'd') + std::to_string(1000 + i);
        mkdirat(fd, name.c_str(), 0755);
        mkdirat(fd, "leaf", 0755);
        const int leaf = openat(fd, "leaf/f", O_WRONLY | O_CREAT, 0644);
        (void)!write(leaf, name.data(), name.size());
        close(leaf);
        // The next folder is opened before the current one is closed, as it can only be reached
        // through it. No more than two folder descriptors are open at a time, however deep the
        // tree.
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    const int file = openat(fd, "bottom.bin", O_WRONLY | O_CREAT, 0644);
    const QByteArray data(200'000, 'x');
    (void)!write(file, data.constData(), size_t(data.size()));
    // Some file systems assign blocks only when data is written out, so without the flush
    // st_blocks could still be too low.
    fsync(file);
    struct stat st;
    fstat(file, &st);
    close(file);
    close(fd);
    // st_blocks counts units of 512 bytes whatever the block size. With 4 KiB blocks the 200,000
    // bytes take 49 blocks, reported as 392 units, so 200,704 is returned.
    return qint64(st.st_blocks) * 512;
}

// Holds the whole content in memory and expects a single write to take it, which suits the small
// files made here. The folder must exist.
void writeRaw(const QByteArray& path, qint64 bytes) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    const QByteArray data(int(bytes), 'y');
    QVERIFY(write(fd, data.constData(), size_t(data.size())) == data.size());
    close(fd);
}

} // namespace

class ScanTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString home;
    QString outside;
    // Stays 0 until the deep tree is built, so a positive value later shows that the bottom file
    // was really written.
    qint64 deepBytes = 0;
    QList<ScanProgress> reports;
    ScanResult result;
    std::unique_ptr<DiskScanner> scanner;

private slots:
    void initTestCase() {
        home = Fixture::dir(tmp.path() + "/home");
        outside = Fixture::dir(tmp.path() + "/outside");
        // Catalogue places, one nested inside another, and a glob matching a folder and a file.
        Fixture::write(home + "/Library/Caches/npm-cache/index", 150'000);
        // Nearly all the bytes of npm-cache lie in the nested place. Once these 30 MB are credited
        // to the inner location, the outer one keeps only the small index, the mirror's file and
        // some folder blocks.
        Fixture::write(home + "/Library/Caches/npm-cache/_cacache/content/blob", 30'000'000);
        Fixture::write(home + "/Library/Caches/com.vendor.a/data", 80'000);
        Fixture::write(home + "/Library/Caches/com.vendor.b", 60'000);
        // A project with nested dependency folders, a hard link pair and a link loop.
        Fixture::write(home + "/code/app/package.json", 100);
        Fixture::write(home + "/code/app/.git/HEAD", 100);
        Fixture::write(home + "/code/app/node_modules/a/index.js", 40'000);
        // A dependency folder inside another must add to the outer one's size and not appear as a
        // second artifact.
        Fixture::write(home + "/code/app/node_modules/a/node_modules/b/index.js", 40'000);
        const QString linked = Fixture::write(home + "/code/app/assets/logo.png", 90'000);
        QVERIFY(::link(QFile::encodeName(linked),
                       QFile::encodeName(home + "/code/app/assets/logo-copy.png")) == 0);
        // The same file linked from another job's tree still counts once in the scan.
        Fixture::dir(home + "/Projects/other");
        QVERIFY(::link(QFile::encodeName(linked), QFile::encodeName(home + "/Projects/other/logo.png")) == 0);
        // From code/app this leads up to code, which holds app again, so a walk that followed
        // links would keep coming round. The link to /usr would bring in files from outside the
        // fixture.
        QVERIFY(QFile::link("..", home + "/code/app/loop"));
        QVERIFY(QFile::link("/usr", home + "/code/usr-link"));
        // A folder without .git that holds only a virtual environment.
        Fixture::write(home + "/code/tool/.venv/pyvenv.cfg", 100);
        Fixture::write(home + "/code/tool/.venv/lib/site.py", 30'000);
        // Repositories that borrow the objects of others: in a project, in a
        // submodule's git folder below a hidden one, a bare one inside a catalogue place.
        Fixture::write(home + "/code/app/.git/objects/info/alternates", 100);
        Fixture::write(home + "/.local/lib/.git/modules/sub/objects/info/alternates", 100);
        Fixture::write(home + "/Library/Caches/npm-cache/mirror.git/objects/info/alternates", 100);
        // Installers in Downloads.
        Fixture::write(home + "/Downloads/setup.dmg", 30'000'000);
        // Sits beside the installer to show that an ordinary file in Downloads is not offered as
        // one.
        Fixture::write(home + "/Downloads/notes.txt", 5'000);
        // Names the shell and text handling trip over.
        const QByteArray odd = QFile::encodeName(Fixture::dir(home + "/odd"));
        for (const QByteArray& name : {QByteArray("new\nline"), QByteArray("quo\"te's"), QByteArray("$HOME"),
                                       QByteArray("bad\xff\xfe utf8")})
            writeRaw(odd + "/" + name, 20'000);
        QVERIFY(mkdir((odd + "/dir\xff\n").constData(), 0755) == 0);
        writeRaw(odd + "/dir\xff\n/inside", 20'000);
        deepBytes = makeDeepTree(Fixture::dir(home + "/deep"), 160);
        // A catalogue place outside home, holding a link that is counted as a link.
        Fixture::write(outside + "/cache/blob", 70'000);
        // Following this link would count the whole home a second time.
        QVERIFY(QFile::link(home, outside + "/cache/to-home"));

        Rules rules;
        // The tilde stands for the home given to the scanner. The patterns of "none" match nothing
        // on disk, and "outside" is an absolute path that the walk of home would not reach.
        rules.locations = {location("npm", {"~/Library/Caches/npm-cache"}, true),
                           location("cacache", {"~/Library/Caches/npm-cache/_cacache"}),
                           location("vendor", {"~/Library/Caches/com.vendor*"}),
                           location("none", {"~/nowhere/*", "~/missing"}),
                           location("outside", {outside + "/cache"})};
        scanner = std::make_unique<DiskScanner>(home, true, rules);
        result = scanner->run([&](const ScanProgress& p) { reports.append(p); });
    }

    void homeIsMeasuredToTheByte() {
        const qint64 expected = Fixture::treeSize(home);
        QVERIFY(deepBytes > 0);
        QCOMPARE(scanner->homeSize, expected);
        QCOMPARE(result.root->size, expected);
        // The place outside home is part of what was scanned but not of the home size, so it is
        // added here only.
        QCOMPARE(result.scannedBytes, expected + Fixture::treeSize(outside + "/cache"));
        QVERIFY(scanner->measuredFolder(home + "/deep"));
        // The folder can exceed the bottom file's own blocks only if the walk got past PATH_MAX to
        // reach it.
        QVERIFY(scanner->measuredFolder(home + "/deep")->size > deepBytes);
        QCOMPARE(scanner->measuredFolder(home + "/deep")->size, Fixture::treeSize(home + "/deep"));
        QVERIFY(scanner->measuredFolder(home + "/odd"));
        QCOMPARE(scanner->measuredFolder(home + "/odd")->size, Fixture::treeSize(home + "/odd"));
        QVERIFY(result.volumeTotal > 0);
        QVERIFY(result.volumeFree > 0);
    }

    void cataloguePathsGetTheirSizes() {
        const QString caches = home + "/Library/Caches";
        // This map keeps the full size of a place, nested ones included. The reduction for
        // _cacache applies only to the cleanup items checked below.
        QCOMPARE(scanner->sizes.value(caches + "/npm-cache"), Fixture::treeSize(caches + "/npm-cache"));
        QCOMPARE(scanner->sizes.value(caches + "/com.vendor.a"), Fixture::treeSize(caches + "/com.vendor.a"));
        QCOMPARE(scanner->sizes.value(caches + "/com.vendor.b"),
                 Fixture::allocated(caches + "/com.vendor.b"));
        QCOMPARE(scanner->expanded.value("none"), QStringList());
        // The matches are expected in name order, folder and file alike.
        QCOMPARE(scanner->expanded.value("vendor"),
                 QStringList({caches + "/com.vendor.a", caches + "/com.vendor.b"}));
        const CleanupItem* npm = find(result.items, "npm");
        const CleanupItem* cacache = find(result.items, "cacache");
        QVERIFY(cacache);
        QCOMPARE(cacache->size, Fixture::treeSize(caches + "/npm-cache/_cacache"));
        // The nested place is not counted again in the outer one, which falls below the floor.
        QVERIFY(!npm);
        // Three parts only: the folder, the file and the link's own blocks.
        QCOMPARE(scanner->sizes.value(outside + "/cache"),
                 Fixture::allocated(outside + "/cache") + Fixture::allocated(outside + "/cache/blob") +
                     Fixture::allocated(outside + "/cache/to-home"));
    }

    void projectsAndArtifacts() {
        const QString app = home + "/code/app";
        QVERIFY(scanner->projects.contains(app));
        QList<Artifact> modules;
        for (const Artifact& a : scanner->artifacts)
            if (a.kind == ArtifactKind::nodeModules) modules.append(a);
        QCOMPARE(modules.size(), 1);
        QCOMPARE(modules.first().size, Fixture::treeSize(app + "/node_modules"));
        const CleanupItem* project = find(result.items, "proj:" + app);
        QVERIFY(project);
        // The title is the project's path relative to home.
        QCOMPARE(project->title, QString("code/app"));
        QCOMPARE(project->brand, Brands::npm());
        // The linked logo counts where the walk met it first.
        const qint64 withLogo = Fixture::treeSize(app);
        // The logo has a third name under Projects/other. If the scan meets that one first, its
        // blocks are credited there and the project comes out smaller by exactly that file; both
        // outcomes are right.
        QVERIFY(*project->projectSize == withLogo ||
                *project->projectSize == withLogo - Fixture::allocated(app + "/assets/logo.png"));
        QVERIFY(find(result.items, "proj:" + home + "/code/tool"));
        // A folder that merely holds projects is not a project itself.
        QVERIFY(!find(result.items, "proj:" + home + "/code"));
    }

    void alternatesFilesAreNoted() {
        // The order is by character code, where the dot comes before capitals and capitals before
        // small letters: .local, Library, code.
        QCOMPARE(result.alternates,
                 QStringList({home + "/.local/lib/.git/modules/sub/objects/info/alternates",
                              home + "/Library/Caches/npm-cache/mirror.git/objects/info/alternates",
                              home + "/code/app/.git/objects/info/alternates"}));
    }

    void installersAndTree() {
        const CleanupItem* installers = find(result.items, "installers");
        QVERIFY(installers);
        QCOMPARE(installers->entries.size(), 1);
        QCOMPARE(installers->entries.first().path, home + "/Downloads/setup.dmg");
        // Items come largest first. Neighbours are compared with >=, so equal sizes may stand in
        // either order.
        for (qsizetype i = 1; i < result.items.size(); ++i)
            QVERIFY(result.items[i - 1].size >= result.items[i].size);
        QStringList top;
        for (const auto& c : result.root->children)
            top << c->name;
        QVERIFY(top.contains("Library"));
        QVERIFY(top.contains("code"));
        QVERIFY(top.contains("deep"));
        QVERIFY(result.deniedPaths.isEmpty());
    }

    void lastReportIsFinishingUp() {
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last().current, QString("Finishing up…"));
        // The closing figure is that of home alone, without the catalogue place outside it.
        QCOMPARE(reports.last().bytes, scanner->homeSize);
    }

    void unreadableFolderIsListedNotFatal() {
        // Root reads through permission bits, so this case means something only where they bind.
        RUN_WHERE_PERMISSIONS_BIND();
        QTemporaryDir other;
        const QString h = other.path();
        const QString open = Fixture::write(h + "/code/open.bin", 50'000);
        Fixture::write(h + "/code/closed/secret.bin", 50'000);
        // The folder is closed after its file is written, as nothing could be added to it
        // afterwards.
        QFile::setPermissions(h + "/code/closed", QFileDevice::Permissions());
        DiskScanner s(h, true, Rules{});
        const ScanResult r = s.run({});
        // Access is given back before the comparisons, because a failed one leaves the slot at
        // once and the temporary folder could then not be emptied.
        QFile::setPermissions(h + "/code/closed",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(r.deniedPaths, QStringList(h + "/code/closed"));
        // The folders' own blocks count, the closed one's too, as du counts them.
        QCOMPARE(s.homeSize, Fixture::allocated(h) + Fixture::allocated(h + "/code") +
                                 Fixture::allocated(h + "/code/closed") + Fixture::allocated(open));
    }

    void withoutFullAccessPrivateLibrariesStayClosed() {
        QTemporaryDir other;
        const QString h = other.path();
        // A loose file in Containers is still counted, while the app's folder next to it stays
        // closed. Pictures is set up the same way: the photo counts and the photo library does
        // not.
        const QString own = Fixture::write(h + "/Library/Containers/own.plist", 30'000);
        Fixture::write(h + "/Library/Containers/com.app/Data/blob", 60'000);
        Fixture::write(h + "/Pictures/Holiday.photoslibrary/db", 60'000);
        const QString photo = Fixture::write(h + "/Pictures/photo.jpg", 40'000);
        const QString outsideLink = tmp.path() + "/outside-link";
        // QFile::link does not replace an existing name, so one left over must go first.
        QFile::remove(outsideLink);
        QVERIFY(QFile::link(h + "/Pictures", outsideLink));
        Rules rules;
        rules.locations = {location("linked", {outsideLink})};
        DiskScanner limited(h, false, rules);
        const ScanResult r = limited.run({});
        // Folders left closed add nothing, not even their own blocks.
        qint64 entered = 0;
        // These are the four folders the limited scan enters; com.app and the photo library are
        // missing from the sum on purpose.
        for (const QString& folder : {h, h + "/Library", h + "/Library/Containers", h + "/Pictures"})
            entered += Fixture::allocated(folder);
        QCOMPARE(limited.homeSize, entered + Fixture::allocated(own) + Fixture::allocated(photo));
        QVERIFY(limited.measuredFolder(h + "/Library/Containers"));
        QVERIFY(!limited.measuredFolder(h + "/Library/Containers/com.app"));
        // A catalogue path outside home that is a link is measured as the link.
        QCOMPARE(limited.sizes.value(outsideLink), Fixture::allocated(outsideLink));
        QFile::remove(outsideLink);
        // The same tree scanned with full access counts everything, which shows that the flag
        // alone made the difference.
        DiskScanner full(h, true, Rules{});
        full.run({});
        QCOMPARE(full.homeSize, Fixture::treeSize(h));
    }

    // A home that cannot be opened ends in a normal result: its path is listed as denied, the byte
    // count is 0 and there is still a root node named "Home", so callers need not expect a null
    // root.
    void missingHomeIsDenied() {
        DiskScanner s(tmp.path() + "/no-home", true, Rules{});
        const ScanResult r = s.run({});
        QCOMPARE(r.deniedPaths, QStringList(tmp.path() + "/no-home"));
        QCOMPARE(r.scannedBytes, 0);
        QCOMPARE(r.root->name, QString("Home"));
    }
};

QTEST_GUILESS_MAIN(ScanTest)
#include "tst_scan.moc"
