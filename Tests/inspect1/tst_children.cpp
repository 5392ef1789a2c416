/*
 * Checks how the inspectors break a cleanup item down into entries, and that neither the listing
 * nor the cleanup leaves the item's own folders. The earlier tests build a small tree on disk,
 * hand its roots to Inspector::children with an item id, and compare the labels, details, tags and
 * order that come back. File sizes are picked in 4096-byte steps because the expected lists run
 * from largest to smallest. The later tests need a throw-away home: they plant links and bind
 * mounts there, then run the real model, cleanup runner or exported script over it. Mount points
 * are shared through one member, which is emptied after each test run.
 */
#include "../cleanup/CleanupFixture.h"
#include "Fixture.h"
#include "inspectors/Inspector.h"

#include "app/AppModel.h"
#include "platform/ProcessRunner.h"
#include "scanner/DiskScanner.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <plist/plist.h>
#include <sys/mount.h>

class TestChildren : public QObject {
    Q_OBJECT
private slots:
    // A slot ending in _data supplies the rows for the slot of the same name, which Qt Test then
    // runs once per row.
    void fold_data();
    void fold();
    void rootsListedAsThemselves();
    void namesThatAreNotUtf8();
    void depthTwoAndBundles();
    void codexSessions();
    void xcodeDerivedLabels_data();
    void xcodeDerivedLabels();
    void xcodeWorkspace();
    void claudeProjectPath_data();
    void claudeProjectPath();
    void claudeHistory();
    void huggingFaceAndDevices();
    void worktrees();
    void withDates();
    void linksInsideListedFolders_data();
    void linksInsideListedFolders();
    void inspectionsOfferWhatTheScanWould_data();
    void inspectionsOfferWhatTheScanWould();
    // Qt Test reserves this name: it is not a test, but runs after each test function and each
    // data row, also when that run failed or was skipped.
    void cleanup();

private:
    // Mount points still to be detached. A test that mounts something must add it here, or the
    // mount outlives the test.
    QStringList mounted;
};

using Fixture::write;

namespace {

// The agent's folder name for a project path.
QString encoded(QString path) {
    // Both "/" and "." become "-", so "/home/me/.config/x" turns into "-home-me--config-x". The
    // mapping loses information: "my-app" and "my/app" encode alike, so decoding has to look at
    // which folders exist.
    return path.replace('/', '-').replace('.', '-');
}

// Collects one optional text member of each entry, chosen by a member pointer. An unset value
// shows as "-", so that expected lists can state that a label or detail is absent.
QStringList field(const QList<CleanupEntry>& list, std::optional<QString> CleanupEntry::*member) {
    QStringList out;
    for (const auto& e : list)
        out.append((e.*member).value_or("-"));
    return out;
}

QStringList labels(const QList<CleanupEntry>& list) {
    return field(list, &CleanupEntry::label);
}

// Takes the part after the last "/", so order and selection can be compared without the temporary
// folder's path.
QStringList names(const QList<CleanupEntry>& list) {
    QStringList out;
    for (const auto& e : list)
        out.append(e.path.section('/', -1));
    return out;
}

} // namespace

// 120 children are the most that are listed one by one; the 121st makes the folder fold into a
// single entry.
void TestChildren::fold_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("roots");
    QTest::newRow("120-listed") << 120 << 1;
    QTest::newRow("121-folded") << 121 << 1;
    QTest::newRow("121-folded-two-roots") << 121 << 2;
}

void TestChildren::fold() {
    QFETCH(int, count);
    QFETCH(int, roots);
    QTemporaryDir dir;
    const QString big = dir.path() + "/cache";
    for (int i = 0; i < count; ++i)
        write(QString("%1/f%2").arg(big).arg(i));
    // The second root holds one small file. It stays below the limit and adds one entry of its
    // own, so the folded result has as many entries as there are roots.
    QStringList paths{big};
    if (roots == 2) {
        write(dir.path() + "/other/small");
        paths.append(dir.path() + "/other");
    }
    // The last argument is the item id. It selects the labelling rules, as the tests below show
    // with other ids.
    const auto out = Inspector::children(paths, 1, {}, "npm-cache");
    if (count <= 120) {
        QCOMPARE(out.size(), count);
        return;
    }
    QCOMPARE(out.size(), roots);
    QCOMPARE(out[0].path, big);
    QCOMPARE(out[0].detail, QString("121 items"));
    // With a single root the folded entry needs no label; with two, the folder's name tells which
    // root it stands for.
    QCOMPARE(out[0].label, roots == 1 ? std::nullopt : std::optional<QString>("cache"));
    // A lower bound only: one block for each of the 121 files, leaving room for what the folder
    // itself takes up.
    QVERIFY(out[0].size >= 121 * 4096);
    QVERIFY(out[0].lastUsed);
}

void TestChildren::rootsListedAsThemselves() {
    QTemporaryDir dir;
    write(dir.path() + "/single.log", QByteArray(8192, 'l'));
    // A root that does not exist gives no entry and no error. The remaining file still gets a
    // label, because two roots were asked for even though one was found.
    auto out = Inspector::children({dir.path() + "/missing", dir.path() + "/single.log"}, 1, {}, "user-logs");
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].label, QString("single.log"));
    // The same file as the only root carries neither label nor detail.
    out = Inspector::children({dir.path() + "/single.log"}, 1, {}, "user-logs");
    QCOMPARE(out[0].label, std::nullopt);
    QCOMPARE(out[0].detail, std::nullopt);
    // Children that hold no data are dropped.
    write(dir.path() + "/logs/empty.log", QByteArray());
    write(dir.path() + "/logs/full.log");
    QCOMPARE(names(Inspector::children({dir.path() + "/logs"}, 1, {}, "user-logs")), QStringList{"full.log"});
}

// Children whose names are not UTF-8 are listed, sized and handed on as the real files.
void TestChildren::namesThatAreNotUtf8() {
    QTemporaryDir dir;
    // The names are put together as raw bytes and then decoded, because 0xe9, 0xff and 0xfe as
    // used here are not valid UTF-8. The result must survive encodeName unchanged, or the later
    // steps would address a different file.
    const QString logs = PathUtil::decodeName(QFile::encodeName(dir.path()) + "/logs\xe9");
    const QString folder = PathUtil::decodeName(PathUtil::encodeName(logs) + "/m\xff");
    const QString file = PathUtil::decodeName(PathUtil::encodeName(logs) + "/f\xfe.log");
    Fixture::writeRaw(folder + "/data", QByteArray(3 * 4096, 'm'));
    Fixture::writeRaw(file, QByteArray(2 * 4096, 'f'));
    const auto out = Inspector::children({logs}, 1, {}, "user-logs");
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0].path, folder);
    QCOMPARE(out[1].path, file);
    // The listing must agree with a direct measurement of the same folder, which shows that the
    // decoded path still leads to the real one.
    QCOMPARE(out[0].size, DiskScanner::quickSizes({folder}).value(0));
    QVERIFY(out[0].size >= 3 * 4096);
    QVERIFY(out[1].size >= 2 * 4096);
    // rm works on the raw bytes of the names, whereas Qt's own removal of the temporary folder
    // goes through decoded ones.
    QProcess::execute("rm", {"-rf", dir.path()});
}

void TestChildren::depthTwoAndBundles() {
    QTemporaryDir dir;
    // At depth 2 a plain folder such as team is opened and its children are listed, while a bundle
    // such as Ubuntu.utm is one entry wherever it is met. The skipped path, .DS_Store and the
    // empty folder must not show up.
    const QString vms = dir.path() + "/VMs", docs = dir.path() + "/Docs";
    write(vms + "/Ubuntu.utm/Data/disk.img", QByteArray(3 * 4096, 'u'));
    write(vms + "/team/Win.vbvm/disk", QByteArray(2 * 4096, 'w'));
    write(vms + "/team/notes.txt");
    write(vms + "/skipped/big", QByteArray(10 * 4096, 's'));
    write(vms + "/.DS_Store");
    Fixture::mkdir(vms + "/empty");
    // A quote, a dollar sign, a line break and a non-ASCII letter in one name have to reach the
    // entry unaltered.
    write(docs + "/it's $a\nb \u00e9.txt");
    const QSet<QString> skip{vms + "/skipped"};
    const auto out = Inspector::children({vms, docs}, 2, skip, "vm-images");
    QCOMPARE(names(out), (QStringList{"Ubuntu.utm", "Win.vbvm", "notes.txt", "it's $a\nb \u00e9.txt"}));
    // Bundles lose their extension and stand without a path. Other children of several roots are
    // prefixed with their root's name, so equal names in VMs and Docs stay distinguishable.
    QCOMPARE(labels(out), (QStringList{"Ubuntu", "Win", "VMs/team/notes.txt", "Docs/it's $a\nb \u00e9.txt"}));
    // One root: the path relative to it.
    QCOMPARE(labels(Inspector::children({vms + "/team"}, 1, {}, "x")), (QStringList{"Win", "notes.txt"}));
}

void TestChildren::codexSessions() {
    QTemporaryDir dir;
    // Sessions are stored by year, month and sometimes day, and are grouped into one entry per
    // month. The empty 2024 folder has no month and gives no entry.
    const QString sessions = dir.path() + "/.codex/sessions";
    write(sessions + "/2025/06/01/rollout-a.jsonl", QByteArray(3 * 4096, 'a'));
    write(sessions + "/2025/06/02/rollout-b.jsonl");
    write(sessions + "/2025/07/rollout-c.jsonl", QByteArray(2 * 4096, 'c'));
    Fixture::mkdir(sessions + "/2024");
    const auto out = Inspector::children({sessions}, 1, {}, "codex");
    QCOMPARE(labels(out), (QStringList{"Sessions 2025-06", "Sessions 2025-07"}));
    // Everything below the month folder counts: two day folders and two files.
    QCOMPARE(field(out, &CleanupEntry::detail), (QStringList{"4 session files", "1 session file"}));
}

void TestChildren::xcodeDerivedLabels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // The suffix is cut when it is at least 21 characters long, counted from the dash: "-" plus
    // the 19 letters a to s makes 20 and stays, "-" plus a to t makes 21 and goes.
    QTest::newRow("20-from-dash") << "MyApp-abcdefghijklmnopqrs"
                                  << "MyApp-abcdefghijklmnopqrs";
    QTest::newRow("21-from-dash") << "MyApp-abcdefghijklmnopqrst"
                                  << "MyApp";
    QTest::newRow("short-suffix") << "Some-Project"
                                  << "Some-Project";
    QTest::newRow("no-dash") << "ModuleCache.noindex"
                             << "ModuleCache.noindex";
}

void TestChildren::xcodeDerivedLabels() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    QTemporaryDir dir;
    write(dir.path() + "/DerivedData/" + name + "/Build/x");
    const auto out = Inspector::children({dir.path() + "/DerivedData"}, 1, {}, "xcode-derived");
    QCOMPARE(labels(out), QStringList{label});
    QCOMPARE(out[0].detail, std::nullopt);
}

void TestChildren::xcodeWorkspace() {
    // This tree lies in the test home instead of a temporary folder of its own, so that the live
    // project's path can be shown shortened with "~".
    const QString derived = Fixture::home() + "/Library/Developer/Xcode/DerivedData";
    const QString live = Fixture::home() + "/Projects/Live/Live.xcodeproj";
    Fixture::mkdir(live);
    write(derived + "/Live-aaaaaaaaaaaaaaaaaaaa/info.plist", Fixture::xmlPlist({{"WorkspacePath", live}}));
    // Binary form, pointing at a project that is gone.
    const QByteArray xml = Fixture::xmlPlist({{"WorkspacePath", "/nonexistent/Gone.xcworkspace"}});
    // libplist turns the XML into a tree and the tree into binary form. The tree can be freed once
    // bin is filled, but bin itself must last until QByteArray has copied its bytes.
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    write(derived + "/Gone-bbbbbbbbbbbbbbbbbbbb/info.plist", QByteArray(bin, length) + QByteArray());
    free(bin);
    write(derived + "/Gone-bbbbbbbbbbbbbbbbbbbb/Build/big", QByteArray(4 * 4096, 'g'));
    write(derived + "/Live-aaaaaaaaaaaaaaaaaaaa/Build/big", QByteArray(2 * 4096, 'l'));
    // A plist cut off in the middle must not lose the entry: the label still comes from the folder
    // name, and only the detail stays unset.
    write(derived + "/Broken-cccccccccccccccccccc/info.plist", "<plist><dict><key>WorkspacePath</key>");
    const auto out = Inspector::children({derived}, 1, {}, "xcode-derived");
    QCOMPARE(labels(out), (QStringList{"Gone", "Live", "Broken"}));
    QCOMPARE(field(out, &CleanupEntry::detail),
             (QStringList{"/nonexistent/Gone.xcworkspace", "~/Projects/Live/Live.xcodeproj", "-"}));
    // The tag depends on whether the recorded workspace path exists: Gone points nowhere, while
    // Live's project folder was created above.
    QCOMPARE(out[0].tags, QStringList{"Project deleted"});
    QCOMPARE(out[1].tags, QStringList{});
}

void TestChildren::claudeProjectPath_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("found");
    // Encoded, this ends in "-me-my-app". The shorter folder me/my exists as well, so stopping at
    // the first match would lead to a missing me/my/app.
    QTest::newRow("dash-in-name-beats-shorter-run") << "me/my-app" << true;
    QTest::newRow("hidden-folder") << "me/.config/x" << true;
    QTest::newRow("dot-inside-name") << "me/example.com" << true;
    QTest::newRow("non-ascii-and-quotes") << "me/caf\u00e9 'q'" << true;
    QTest::newRow("deleted") << "me/gone-project" << false;
}

void TestChildren::claudeProjectPath() {
    QFETCH(QString, project);
    QFETCH(bool, found);
    // The test home lies below a temporary folder whose name holds a "." too.
    const QString home = Fixture::home();
    // All of these exist for every row, so each lookup has to pick the right folder among similar
    // siblings.
    for (const char* made : {"me/my-app", "me/my", "me/.config/x", "me/example.com", "me/caf\u00e9 'q'"})
        Fixture::mkdir(home + "/" + QString::fromUtf8(made));
    const QString path = home + "/" + project;
    QCOMPARE(Inspector::claudeProjectPath(encoded(path)),
             found ? std::optional<QString>(path) : std::nullopt);
    // An encoded absolute path begins with "-", since it starts with "/". Text without that dash,
    // and empty text, give no path.
    QCOMPARE(Inspector::claudeProjectPath("noleadingdash"), std::nullopt);
    QCOMPARE(Inspector::claudeProjectPath(""), std::nullopt);
}

void TestChildren::claudeHistory() {
    const QString home = Fixture::home();
    Fixture::mkdir(home + "/work/shop");
    const QString projects = home + "/.claude/projects";
    // Sizes fall from 8 blocks to 5, then two small files, then one, which fixes the order of the
    // expected lists.
    write(projects + "/" + encoded(home + "/work/shop") + "/one.jsonl", QByteArray(8 * 4096, 'a'));
    write(projects + "/" + encoded(home + "/work/gone") + "/notes.txt", QByteArray(5 * 4096, 'b'));
    write(projects + "/" + encoded(home) + "/a.jsonl");
    write(projects + "/" + encoded(home) + "/b.jsonl");
    write(home + "/.claude/todos/t.json");
    const auto out = Inspector::children({projects, home + "/.claude/todos"}, 1, {}, "claude-history");
    QCOMPARE(labels(out), (QStringList{"~/work/shop", encoded(home + "/work/gone"), "~", "todos/t.json"}));
    // Only the .jsonl files count as conversations, so the folder that holds just notes.txt
    // reports 0 while still being listed.
    QCOMPARE(field(out, &CleanupEntry::detail),
             (QStringList{"1 conversation", "0 conversations", "2 conversations", "-"}));
    QCOMPARE(out[1].tags, QStringList{"Project deleted"});
    QCOMPARE(out[0].tags, QStringList{});
}

void TestChildren::huggingFaceAndDevices() {
    QTemporaryDir dir;
    const QString hub = dir.path() + "/hub";
    write(hub + "/models--meta-llama--Llama-3.1-8B/blob", QByteArray(4 * 4096, 'm'));
    write(hub + "/datasets--squad/blob", QByteArray(3 * 4096, 'd'));
    write(hub + "/version.txt", QByteArray(2 * 4096, 'v'));
    // The leading "models--" or "datasets--" is dropped and a remaining "--" becomes "/", while
    // single dashes stay: "models--meta-llama--Llama-3.1-8B" gives "meta-llama/Llama-3.1-8B".
    // Names without such a prefix are kept.
    QCOMPARE(labels(Inspector::children({hub}, 1, {}, "huggingface")),
             (QStringList{"meta-llama/Llama-3.1-8B", "squad", "version.txt"}));

    const QString devices = dir.path() + "/Devices";
    write(devices + "/AAAA/device.plist", Fixture::xmlPlist({{"name", "iPhone 15 Pro"}, {"runtime", "x"}}));
    write(devices + "/BBBB/device.plist", "not a property list at all");
    write(devices + "/BBBB/data", QByteArray(8 * 4096, 'b'));
    // The label is the name from device.plist. When that file cannot be parsed, the folder name
    // BBBB takes its place.
    QCOMPARE(labels(Inspector::children({devices}, 1, {}, "sim-devices")),
             (QStringList{"BBBB", "iPhone 15 Pro"}));
}

void TestChildren::worktrees() {
    QTemporaryDir dir;
    const QString root = dir.path() + "/worktrees";
    // In a linked worktree .git is a file pointing to the main repository; in a full clone it is a
    // folder. That difference alone decides the tag.
    write(root + "/task-a/.git", "gitdir: /repo/.git/worktrees/task-a\n");
    write(root + "/task-a/src", QByteArray(3 * 4096, 'a'));
    write(root + "/clone/.git/HEAD", "ref: refs/heads/main\n");
    const auto out = Inspector::children({root}, 1, {}, "conductor");
    QCOMPARE(names(out), (QStringList{"task-a", "clone"}));
    QCOMPARE(out[0].tags, QStringList{"Git worktree"});
    QCOMPARE(out[1].tags, QStringList{});
    // Other items do not look inside.
    QCOMPARE(Inspector::children({root}, 1, {}, "npm-cache")[0].tags, QStringList{});
}

void TestChildren::withDates() {
    QTemporaryDir dir;
    write(dir.path() + "/present");
    const QDateTime known = Fixture::fixedNow.addDays(-3);
    // Three cases: no date yet, a date already known, and a path that does not exist. Only the
    // first may change; the other two must come back equal to what went in.
    QList<CleanupEntry> in{Fixture::entry(dir.path() + "/present"),
                           Fixture::entry(dir.path() + "/present", known),
                           Fixture::entry(dir.path() + "/missing")};
    const auto out = Inspector::withDates(in);
    QVERIFY(out[0].lastUsed);
    // The file was written moments ago, so its date has to lie within an hour of now. A known date
    // three days before the fixed time would not pass.
    QVERIFY(qAbs(out[0].lastUsed->secsTo(QDateTime::currentDateTimeUtc())) < 3600);
    QVERIFY(Fixture::same(out[1], in[1]));
    QVERIFY(Fixture::same(out[2], in[2]));
}

namespace {

// A home whose listed folders hold links out of the item (and a volume mounted
// in one): what the scan offers, and where the links lead.
struct LinkedHome {
    CleanupItem item;      // as the scan offers it: its folders, with their sizes
    QStringList links;     // links and mount points inside the item's folders
    QStringList targets;   // folders the links lead to, which no cleanup may touch
    QStringList mountedAt; // mount points to undo afterwards
};

// Stands in for another disk: it lies beside the home, under the temporary folder. Tests that use
// it delete it first, so nothing carries over from an earlier row.
QString outsideHome() {
    return QDir::tempPath() + "/elsewhere";
}

// A target text long enough that the link gets a block of its own, so that a
// listing that offered the link would show it with a size.
QString longTarget(const QString& target) {
    // Each "/." stays at the root, so the 200 added characters change the length of the link text
    // and not where it leads. This holds only for an absolute target.
    return QString("/.").repeated(100) + target;
}

// Creates the parent folders, then stores the target text exactly as given, whether or not the
// target exists. A failed check marks the test as failed but returns only from this helper.
void makeLink(const QString& target, const QString& at) {
    QDir().mkpath(QFileInfo(at).absolutePath());
    QVERIFY2(::symlink(PathUtil::encodeName(target).constData(), PathUtil::encodeName(at).constData()) == 0,
             qPrintable(at));
}

// Empties the home, builds the tree for one layout and returns the item as a scan would hand it
// over. An empty item id means that the tree could not be set up, and the caller skips the row.
LinkedHome linkedHome(const QString& layout) {
    const QString h = PathUtil::home(), o = outsideHome();
    CleanupFixture::emptyFolder(h);
    // The option keeps rm on the file system it starts on, so it does not descend into something
    // mounted below.
    QProcess::execute("rm", {"-rf", "--one-file-system", o});
    write(h + "/.ssh/id_ed25519", QByteArray(16 * 4096, 'k'));
    write(h + "/.ssh/config", "Host *\n");
    LinkedHome home;
    QStringList roots;
    if (layout == "depth 1 to ~/.ssh") {
        home.item.id = "asdf-installs";
        // The depth in a layout's name says where the link lies below the root, not how deep the
        // breakdown goes, which is 2 here.
        home.item.breakdown = Breakdown::makeChildren(2);
        roots = {h + "/.asdf/installs"};
        write(roots[0] + "/python/3.12.1/bin/python", QByteArray(3 * 4096, 'p'));
        makeLink(h + "/.ssh", roots[0] + "/nodejs");
        home.links = {roots[0] + "/nodejs"};
        home.targets = {h + "/.ssh"};
    } else if (layout == "depth 1 to another disk") {
        home.item.id = "lmstudio";
        home.item.breakdown = Breakdown::makeChildren(2);
        roots = {h + "/.lmstudio/models"};
        write(roots[0] + "/lmstudio-community/gemma/model.gguf", QByteArray(3 * 4096, 'g'));
        // Far larger than the 3 blocks inside the item, so a size that wrongly included the link's
        // target would stand out.
        write(o + "/models/pub/qwen/model.gguf", QByteArray(64 * 4096, 'q'));
        makeLink(o + "/models/pub", roots[0] + "/pub");
        home.links = {roots[0] + "/pub"};
        home.targets = {o + "/models"};
    } else if (layout == "depth 2 to another disk") {
        home.item.id = "mise-installs";
        home.item.breakdown = Breakdown::makeChildren(2);
        roots = {h + "/.local/share/mise/installs"};
        write(roots[0] + "/node/18.20.0/bin/node", QByteArray(3 * 4096, 'n'));
        write(o + "/node/20.11.0/bin/node", QByteArray(32 * 4096, 'm'));
        // The link sits next to the real 18.20.0 folder, at the level where the entries themselves
        // are listed.
        makeLink(longTarget(o + "/node/20.11.0"), roots[0] + "/node/20");
        home.links = {roots[0] + "/node/20"};
        home.targets = {o + "/node"};
    } else if (layout == "link to a file") {
        home.item.id = "nvm";
        home.item.breakdown = Breakdown::makeChildren(1);
        roots = {h + "/.nvm/versions/node"};
        write(roots[0] + "/v18.20.0/bin/node", QByteArray(3 * 4096, 'n'));
        makeLink(longTarget(h + "/.ssh/id_ed25519"), roots[0] + "/v20.11.0");
        home.links = {roots[0] + "/v20.11.0"};
        home.targets = {h + "/.ssh"};
    } else if (layout == "a folder that is a link, contents only") {
        home.item.id = "gradle";
        home.item.breakdown = Breakdown::makeChildren(1);
        // Entries of such an item keep their folder and lose only what is inside, so the final
        // check looks for empty folders instead of missing ones.
        home.item.contentsOnly = true;
        roots = {h + "/.gradle/caches", h + "/.gradle/jdks"};
        write(roots[0] + "/modules-2/files-2.1/lib.jar", QByteArray(3 * 4096, 'j'));
        write(o + "/jdks/temurin-17/lib/modules", QByteArray(32 * 4096, 't'));
        // Here the second root itself is the link, so it is already among the entries the scan
        // offers and the breakdown has to drop it.
        makeLink(longTarget(o + "/jdks"), roots[1]);
        home.links = {roots[1]};
        home.targets = {o + "/jdks"};
    } else if (layout == "volume mounted at depth 1") {
        home.item.id = "huggingface";
        home.item.breakdown = Breakdown::makeChildren(1);
        roots = {h + "/.cache/huggingface/hub"};
        write(roots[0] + "/models--org--small/blob", QByteArray(3 * 4096, 's'));
        write(o + "/volume/models--org--big/blob", QByteArray(32 * 4096, 'b'));
        Fixture::mkdir(roots[0] + "/mounted");
        // A bind mount needs privileges. On failure the empty result makes the caller skip, and no
        // mount point is reported, so nothing is detached that was never attached.
        if (::mount(PathUtil::encodeName(o + "/volume").constData(),
                    PathUtil::encodeName(roots[0] + "/mounted").constData(), nullptr, MS_BIND, nullptr) != 0)
            return {};
        home.links = home.mountedAt = {roots[0] + "/mounted"};
        home.targets = {o + "/volume"};
    }
    home.item.title = home.item.id;
    // Measured only after the links and mounts are in place. The sizes come back in the order of
    // the roots, and their sum becomes the item's size.
    const QList<qint64> sizes = DiskScanner::quickSizes(roots);
    for (qsizetype i = 0; i < roots.size(); ++i) {
        home.item.entries.append(CleanupFixture::entry(roots[i], sizes[i]));
        home.item.size += sizes[i];
    }
    return home;
}

// The added "/" keeps siblings apart: "/a/nodejs-old" begins with "/a/nodejs" but is not below it.
bool isAtOrBelow(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + '/');
}

} // namespace

// The background analysis breaks an item down without going through a link or
// into a mounted volume; the item's size and its cleanup, by the runner or the
// exported script, stay inside it.
void TestChildren::linksInsideListedFolders_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("way");
    // Each layout is cleaned both ways, so six layouts give twelve rows.
    for (const char* layout :
         {"depth 1 to ~/.ssh", "depth 1 to another disk", "depth 2 to another disk", "link to a file",
          "a folder that is a link, contents only", "volume mounted at depth 1"})
        for (const char* way : {"runner", "script"})
            QTest::addRow("%s, %s", layout, way) << QString(layout) << QString(way);
}

void TestChildren::linksInsideListedFolders() {
    QFETCH(QString, layout);
    QFETCH(QString, way);
    if (!CleanupFixture::isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
    const LinkedHome home = linkedHome(layout);
    // Recorded before anything can fail or skip, so that cleanup() detaches the mount on every way
    // out.
    mounted = home.mountedAt;
    if (home.item.id.isEmpty()) QSKIP("mounting needs root");
    // Taken before the model starts, since it is the reference for proving that the link targets
    // were left alone.
    QMap<QString, CleanupFixture::Tree> before;
    for (const QString& target : home.targets)
        before.insert(target, CleanupFixture::snapshot(target));

    // Apart from the two services replaced below, everything is live, so analysis and cleanup act
    // on the real files of the throw-away home.
    AppServices services = AppServices::live();
    services.accessProbe = [] { return true; };
    services.currentRules = [] { return Rules(); };
    AppModel model(services);
    // No scan is run: the prepared item is given to the model as if it had just been found, and
    // the background analysis starts from there.
    ScanResult result;
    result.root = CleanupFixture::node(PathUtil::home(), home.item.size);
    result.items = {home.item};
    model.setResult(result);
    model.analyzeInBackground();
    // The analysis finishes asynchronously; this macro keeps the event loop turning for up to 30
    // seconds until the item is ready.
    QTRY_VERIFY_WITH_TIMEOUT(model.inspections().value(home.item.id).state.kind == Inspection::State::ready,
                             30'000);

    // A copy, so the entries that were offered can still be checked after the cleanup has run.
    const CleanupItem inspected = model.result()->items.first();
    QVERIFY(!inspected.entries.isEmpty());
    for (const CleanupEntry& entry : inspected.entries)
        for (const QString& link : home.links)
            QVERIFY2(!isAtOrBelow(entry.path, link), qPrintable(entry.path));
    // Breaking an item down may leave things out but never add any, so its size cannot grow beyond
    // what the scan measured.
    QVERIFY2(inspected.size <= home.item.size, qPrintable(QString::number(inspected.size)));

    if (way == "runner") {
        // The order matters: the item is selected, the session is begun with it, and only then is
        // it run. Completion shows in the session's phase, which is polled.
        model.setSelection({inspected.id});
        model.beginCleanup({inspected});
        model.runCleanup();
        QTRY_VERIFY_WITH_TIMEOUT(model.session() && model.session()->phase == CleanupSession::Phase::finished,
                                 30'000);
        QCOMPARE(model.session()->tasks.first().status, CleanupTask::Status::done);
    } else {
        // The exported script is made from the current selection, so the item has to be selected
        // before the text is asked for.
        model.setSelection({inspected.id});
        QTemporaryDir scripts;
        const QString path = scripts.filePath("cleanup.sh");
        QVERIFY(CleanupFixture::writeFile(PathUtil::encodeName(path), model.script().toUtf8()));
        const auto ran = ProcessRunner::run("/bin/zsh", {path}, 60, {});
        QVERIFY(ran.started && ran.exitedWithZero);
    }
    // What was offered went; what the links lead to is all there.
    for (const CleanupEntry& entry : inspected.entries)
        QVERIFY2(inspected.contentsOnly
                     ? QDir(entry.path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     : !QFileInfo::exists(entry.path),
                 qPrintable(entry.path));
    // Compares the whole tree behind each link with its earlier snapshot, so a changed file is
    // noticed as well as a deleted one.
    for (const QString& target : home.targets) {
        const CleanupFixture::Tree after = CleanupFixture::snapshot(target);
        QVERIFY2(after == before.value(target),
                 qPrintable(CleanupFixture::difference(before.value(target), after)));
    }
}

// Whichever inspector lists them, entries are offered only as the scan offers
// its own places: never private or protected, never through a link below the
// home, never under another spelling.
void TestChildren::inspectionsOfferWhatTheScanWould_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("offered"); // relative to home, in order
    QTest::newRow("large file in a private folder") << "private" << QStringList{"Videos/big.mov"};
    QTest::newRow("plain entry naming a protected folder") << "protected" << QStringList{"Videos/big.mov"};
    QTest::newRow("Android SDK package family behind a link")
        << "sdk family link" << QStringList{"Android/Sdk/platforms/android-34"};
    // The variable will name ~/Android/../.ssh, which is really ~/.ssh. Nothing is offered, not
    // even the ordinary SDK folder that also exists.
    QTest::newRow("Android SDK root spelled with ..") << "sdk spelling" << QStringList{};
    QTest::newRow("Android SDK root given with a trailing slash")
        << "sdk trailing slash" << QStringList{"Android/Sdk/platforms/android-34"};
    QTest::newRow("Android virtual devices behind a link") << "avd link" << QStringList{".android/cache"};
    QTest::newRow("a listed folder that is a mount point") << "mounted" << QStringList{"Videos/big.mov"};
}

void TestChildren::inspectionsOfferWhatTheScanWould() {
    QFETCH(QString, layout);
    QFETCH(QStringList, offered);
    if (!CleanupFixture::isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
    const QString h = PathUtil::home(), o = outsideHome();
    CleanupFixture::emptyFolder(h);
    QProcess::execute("rm", {"-rf", o});
    // Either variable could come from the surrounding environment and redirect the SDK lookup, so
    // both are cleared before a row sets its own.
    qunsetenv("ANDROID_HOME");
    qunsetenv("ANDROID_SDK_ROOT");
    // Runs on every return, including a skip or a failed comparison, so a value set for one row
    // cannot reach the next.
    const auto cleanEnvironment = qScopeGuard([] { qunsetenv("ANDROID_HOME"); });
    write(h + "/Videos/big.mov", QByteArray(8 * 4096, 'v'));
    CleanupItem item;
    item.id = layout;
    if (layout == "private" || layout == "protected") {
        write(h + "/.aws/cache/big.bin", QByteArray(8 * 4096, 'a'));
        Fixture::mkdir(h + "/Documents");
        // The same check is made along two routes: through the large-file breakdown, and for plain
        // entries that have no breakdown at all.
        item.breakdown = Breakdown::of(layout == "private" ? Breakdown::largeFiles : Breakdown::none);
        item.entries = Fixture::entries(
            {h + "/Videos/big.mov", layout == "private" ? h + "/.aws/cache/big.bin" : h + "/Documents"});
    } else if (layout.startsWith("sdk ")) {
        item.breakdown = Breakdown::of(Breakdown::androidSDK);
        write(h + "/Android/Sdk/platforms/android-34/android.jar", QByteArray(8 * 4096, 'j'));
        write(o + "/ndk/26.1.10909125/source.properties", QByteArray(8 * 4096, 'n'));
        // Only one package family is behind a link: platforms stays a real folder and must still
        // be offered, while ndk must not.
        makeLink(o + "/ndk", h + "/Android/Sdk/ndk");
        if (layout == "sdk spelling") {
            // Gives ~/.ssh the shape of an SDK, so that a lookup which accepted the spelling would
            // find a package to offer there.
            write(h + "/.ssh/platforms/android-34/android.jar", QByteArray(8 * 4096, 'k'));
            qputenv("ANDROID_HOME", PathUtil::encodeName(h + "/Android/../.ssh"));
        }
        if (layout == "sdk trailing slash")
            qputenv("ANDROID_HOME", PathUtil::encodeName(h + "/Android/Sdk/"));
    } else if (layout == "avd link") {
        item.breakdown = Breakdown::of(Breakdown::androidAVDs);
        write(h + "/.android/cache/sdk.zip", QByteArray(8 * 4096, 'z'));
        write(o + "/avd/Pixel.avd/userdata.img", QByteArray(8 * 4096, 'u'));
        write(o + "/avd/Pixel.ini", "path=x\n");
        makeLink(o + "/avd", h + "/.android/avd");
    } else if (layout == "mounted") {
        // A folder of the same disk bound in: only the mount table tells it apart.
        write(o + "/volume/model.bin", QByteArray(8 * 4096, 'm'));
        Fixture::mkdir(h + "/.cache/models");
        if (::mount(PathUtil::encodeName(o + "/volume").constData(),
                    PathUtil::encodeName(h + "/.cache/models").constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("mounting needs root");
        // Noted right after the mount succeeds and before the comparison, which may end the test
        // early.
        mounted.append(h + "/.cache/models");
        item.breakdown = Breakdown::of(Breakdown::none);
        item.entries = Fixture::entries({h + "/Videos/big.mov", h + "/.cache/models"});
    }
    QStringList got;
    // Paths below the home are made relative by dropping the home and its slash. Others are kept
    // whole, so an entry from outside shows up in full when the comparison fails.
    for (const CleanupEntry& entry : Inspector::inspect(item, {}, {}, 30).list)
        got.append(entry.path.startsWith(h + '/') ? entry.path.mid(h.size() + 1) : entry.path);
    QCOMPARE(got, offered);
}

// Detaches lazily, so a mount still in use goes too. This has to happen before the next row
// empties the home, and clearing the list keeps a later run from detaching the same point again.
void TestChildren::cleanup() {
    for (const QString& point : std::as_const(mounted))
        ::umount2(PathUtil::encodeName(point).constData(), MNT_DETACH);
    mounted.clear();
}

// Supplies a main with an event loop, which the waiting tests depend on, but without any need for
// a display.
QTEST_GUILESS_MAIN(TestChildren)
#include "tst_children.moc"
