// The exported script under real zsh, the cleanup runner and the single
// deletion (also through the model), each on a home folder full of names that break careless quoting,
// links that point out of chosen folders and a file system mounted inside one,
// which is left alone.
// Afterwards exactly the chosen paths are gone; every other byte is still there.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/ProcessRunner.h"
#include "platform/Trash.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

using namespace CleanupFixture;

namespace {

// Names as bytes: each one a folder holding a file, chosen for removal.
const QList<QByteArray> hostileNames = {
    "quote\"d 'single'",
    "dollar $HOME $(touch pwned) ${HOME}",
    "back`touch pwned2`tick",
    "back\\slash\\",
    "new\nline",
    "spa ce s",
    "-rf",
    "--no-preserve-root",
    "\xc3\xbcn\xc3\xaf"
    "c\xc3\xb6"
    "d\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\xa7\xb9",
    "\xff\xfe bad utf8",
    "glob *?[ab]",
    "semi;colon&amp|pipe>out",
    "tab\tname",
    "!bang ~tilde #hash",
};

// Names a careless quoting would hit instead, or create: none of them is chosen.
const QList<QByteArray> decoyNames = {
    "new",
    "line",
    "spa",
    "ce",
    "s",
    "backslash",
    "back",
    "tick",
    "glob a",
    "a",
    "b",
    "out",
    "\xef\xbf\xbd\xef\xbf\xbd bad utf8", // what a lossy decoding of the bad name reads
    "-",
    "single",
    "quote",
};

struct Fixture {
    QString home;
    QList<CleanupItem> items; // what is chosen
    QList<QByteArray> chosen; // relative paths that must go
    QByteArray trashedName;   // relative path of the item moved to the Trash
    QString mountPoint;       // empty when this run may not mount
};

QString at(const QString& home, const QByteArray& relative) {
    return PathUtil::decodeName(bytes(home) + '/' + relative);
}

void makeFolderWithFile(const QByteArray& path) {
    QVERIFY2(makeFolder(path), path.constData());
    QVERIFY(writeFile(path + "/data", "contents of " + path + "\n"));
}

Fixture build(bool mount) {
    Fixture f;
    f.home = PathUtil::home();
    const QByteArray h = bytes(f.home);
    emptyFolder(f.home);
    emptyFolder(Trash::homeTrash());

    makeFolder(h + "/work");
    makeFolder(h + "/outside");
    writeFile(h + "/outside/file", "must stay\n");
    writeFile(h + "/decoy-title", "a title must not delete me\n");
    makeFolder(h + "/cwd");
    writeFile(h + "/cwd/docker:container:abc", "relative paths are not removed\n");
    for (const QByteArray& name : decoyNames)
        makeFolderWithFile(h + "/work/" + name);

    CleanupItem plain = item(QStringLiteral("plain"));
    plain.title = QStringLiteral("Hostile names");
    for (const QByteArray& name : hostileNames) {
        makeFolderWithFile(h + "/work/" + name);
        plain.entries.append(entry(at(f.home, "work/" + name), 10));
        f.chosen.append("work/" + name);
    }
    // A file, not a folder, whose name starts like an option.
    writeFile(h + "/work/-file --force.txt", "x\n");
    plain.entries.append(entry(at(f.home, "work/-file --force.txt"), 10));
    f.chosen.append("work/-file --force.txt");
    // Links out of a chosen folder: the links go, their targets stay.
    makeFolder(h + "/work/links");
    ::symlink((h + "/outside").constData(), (h + "/work/links/to-outside").constData());
    ::symlink((h + "/outside/file").constData(), (h + "/work/links/to-file").constData());
    ::symlink("../../outside", (h + "/work/links/relative").constData());
    plain.entries.append(entry(at(f.home, "work/links"), 10));
    f.chosen.append("work/links");
    // A chosen entry that is itself a link to a folder: the link goes, not the folder.
    ::symlink((h + "/outside").constData(), (h + "/work/link-entry").constData());
    plain.entries.append(entry(at(f.home, "work/link-entry"), 10));
    f.chosen.append("work/link-entry");
    // A blocked entry stays.
    makeFolderWithFile(h + "/work/blocked");
    CleanupEntry blockedEntry = entry(at(f.home, "work/blocked"), 10);
    blockedEntry.blocked = QStringLiteral("in use");
    plain.entries.append(blockedEntry);
    f.items.append(plain);

    // Contents only: the folder stays, everything in it goes, hidden names too,
    // and a link inside it does not lead out.
    makeFolder(h + "/contents");
    for (const QByteArray& name : hostileNames.mid(0, 8))
        makeFolderWithFile(h + "/contents/" + name);
    writeFile(h + "/contents/.hidden", "hidden\n");
    ::symlink((h + "/outside").constData(), (h + "/contents/out-link").constData());
    CleanupItem contents = item(QStringLiteral("contents"), {entry(at(f.home, "contents"), 10)});
    contents.contentsOnly = true;
    f.items.append(contents);
    for (const QByteArray& name : hostileNames.mid(0, 8))
        f.chosen.append("contents/" + name);
    f.chosen.append("contents/.hidden");
    f.chosen.append("contents/out-link");

    // A title with a line break.
    makeFolderWithFile(h + "/work/titled");
    CleanupItem titled = item(QStringLiteral("titled"), {entry(at(f.home, "work/titled"), 10)});
    titled.title = QStringLiteral("Break\nrm -rf \"$HOME/decoy-title\"\n");
    f.items.append(titled);
    f.chosen.append("work/titled");

    // Moved to the Trash.
    f.trashedName = "work/trash me 'x' $y \xff";
    makeFolderWithFile(h + '/' + f.trashedName);
    CleanupItem trash = item(QStringLiteral("trash"), {entry(at(f.home, f.trashedName), 10)});
    trash.moveToTrash = true;
    f.items.append(trash);
    f.chosen.append(f.trashedName);

    // A volume mounted inside a chosen folder: the folder is left alone whole.
    if (mount) {
        makeFolder(h + "/work/mounted");
        writeFile(h + "/work/mounted/own", "on the home volume\n");
        makeFolder(h + "/work/mounted/volume");
        if (::mount("dustrel-test", (h + "/work/mounted/volume").constData(), "tmpfs", 0, "size=1m") == 0) {
            f.mountPoint = at(f.home, "work/mounted/volume");
            writeFile(h + "/work/mounted/volume/precious", "on another volume\n");
            CleanupItem mounted = item(QStringLiteral("mounted"), {entry(at(f.home, "work/mounted"), 10)});
            f.items.append(mounted);
        }
    }
    return f;
}

// Entries no cleanup may turn into a removal.
CleanupItem refusedItem(const QString& home) {
    return item(QStringLiteral("refused"),
                {entry(home, 10), entry(QStringLiteral("docker:container:abc"), 10)});
}

// The item's original path as recorded in the Trash, decoded.
QByteArray recordedPath(const QString& trash, const QByteArray& name) {
    for (const QByteArray& line : readFile(bytes(trash) + "/info/" + name + ".trashinfo").split('\n'))
        if (line.startsWith("Path=")) return QByteArray::fromPercentEncoding(line.mid(5));
    return {};
}

} // namespace

class HostileHomeTest : public QObject {
    Q_OBJECT

    QString mounted;
    QString workingFolder;

private slots:
    void initTestCase() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        workingFolder = QDir::currentPath();
        Cleaner::setTimeoutForTesting(60);
    }
    void cleanup() {
        QDir::setCurrent(workingFolder);
        if (!mounted.isEmpty()) ::umount2(bytes(mounted).constData(), MNT_DETACH);
        mounted.clear();
    }

    // The comparison lets the desktop's caches appear and still sees every
    // removal, change and new name elsewhere.
    void desktopCachesAreNoDifference_data() {
        QTest::addColumn<Tree>("before");
        QTest::addColumn<Tree>("after");
        QTest::addColumn<bool>("same");
        const Tree home{{"work", "folder"}, {"work/data", "file 1"}};
        Tree cached = home;
        cached.insert(".cache", "folder");
        cached.insert(".cache/gvfs-metadata", "folder");
        cached.insert(".cache/gvfs-metadata/home", "file 2");
        QTest::newRow("gio made its cache") << home << cached << true;
        Tree removed = cached;
        removed.remove("work/data");
        QTest::newRow("a removal beside it still shows") << home << removed << false;
        Tree elsewhere = home;
        elsewhere.insert("cwd/pwned", "file 3");
        QTest::newRow("a new name elsewhere still shows") << home << elsewhere << false;
        Tree changed = cached;
        changed.insert(".cache/gvfs-metadata/home", "file 4");
        QTest::newRow("a change in a cache that was there still shows") << cached << changed << false;
        Tree emptied = home;
        QTest::newRow("a removal in a cache that was there still shows") << cached << emptied << false;
    }
    void desktopCachesAreNoDifference() {
        QFETCH(Tree, before);
        QFETCH(Tree, after);
        QFETCH(bool, same);
        QCOMPARE(withoutNewCaches(after, before) == before, same);
    }

    void removesExactlyTheChosenPaths_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("exported script under zsh") << "script";
        QTest::newRow("cleanup runner") << "runner";
        QTest::newRow("single deletion") << "single";
        QTest::newRow("explorer deletion through the model") << "explorer";
    }
    void removesExactlyTheChosenPaths() {
        QFETCH(QString, way);
        const Fixture f = build(::geteuid() == 0);
        mounted = f.mountPoint;
        const QString home = f.home;
        const Tree before = snapshot(home);
        QVERIFY(before.size() > 60);
        // Relative texts would resolve here.
        QVERIFY(QDir::setCurrent(home + "/cwd"));

        if (way == "script") {
            QTemporaryDir outside;
            const QString scriptPath = outside.filePath("cleanup.sh");
            QVERIFY(writeFile(bytes(scriptPath), scriptOf(f.items + QList{refusedItem(home)}).toUtf8()));
            ProcessRunner::Options options;
            options.mergeErrors = true;
            const ProcessRunner::Outcome ran = ProcessRunner::run("/bin/zsh", {scriptPath}, 120, options);
            QVERIFY(ran.started);
            QVERIFY2(ran.output.contains("Free before: ") && ran.output.contains("Free after: "),
                     ran.output.constData());
            QVERIFY2(ran.output.contains("Skipped, not a path to remove:"), ran.output.constData());
        } else if (way == "runner") {
            for (const CleanupItem& i : f.items) {
                const Shell::RunResult outcome = Cleaner::run(i, AppModel::commandLines(i));
                // Only the folder with a volume inside cannot go completely.
                QVERIFY2(outcome.ok == (i.id != "mounted"), qPrintable(i.id + ": " + outcome.output));
            }
            const Shell::RunResult refused =
                Cleaner::run(refusedItem(home), AppModel::commandLines(refusedItem(home)));
            QVERIFY(!refused.ok);
        } else {
            // Live services, every question answered with its first button.
            auto answers = std::make_shared<QList<AlertSpec>>();
            AppModel model(answeringServices(answers));
            ScanResult r;
            r.root = node(home, 1000);
            model.setResult(r);
            for (const CleanupItem& i : f.items) {
                for (const CleanupEntry& e : i.entries) {
                    if (e.blocked) continue;
                    QStringList targets{e.path};
                    if (i.contentsOnly) {
                        targets.clear();
                        for (const QByteArray& c : f.chosen)
                            if (c.startsWith("contents/")) targets << at(home, c);
                    }
                    for (const QString& t : targets) {
                        if (way == "explorer") {
                            // Through the model, as the explorer deletes: confirmed,
                            // in the background, failures shown.
                            model.remove(FolderNode::make(t, PathUtil::lastComponent(t), 10, false),
                                         !i.moveToTrash);
                            QTRY_VERIFY(!model.deleting());
                            QCOMPARE(answers->size(), i.id == "mounted" ? 2 : 1);
                            answers->clear();
                            continue;
                        }
                        const Shell::RunResult outcome =
                            i.moveToTrash ? Trash::moveToTrash(t) : Cleaner::remove(t);
                        QVERIFY2(outcome.ok == (i.id != "mounted"), qPrintable(t + ": " + outcome.output));
                    }
                }
            }
            QVERIFY(!Cleaner::remove(home).ok);
            QVERIFY(!Cleaner::remove(QStringLiteral("docker:container:abc")).ok);
            model.remove(FolderNode::make(home, "home", 10, false), true);
            QVERIFY(answers->isEmpty());
        }

        const Tree after = withoutNewCaches(snapshot(home), before);
        const Tree expected = without(before, f.chosen);
        QVERIFY2(after == expected, qPrintable(difference(expected, after)));
        QVERIFY(QFileInfo::exists(home + "/cwd/docker:container:abc"));
        if (!f.mountPoint.isEmpty()) QVERIFY(QFileInfo::exists(f.mountPoint + "/precious"));

        // The Trash item is in the desktop Trash under its own name, with its record.
        const QString trash = Trash::homeTrash();
        const QByteArray name = f.trashedName.mid(f.trashedName.lastIndexOf('/') + 1);
        struct stat st {};
        QVERIFY(::lstat((bytes(trash) + "/files/" + name + "/data").constData(), &st) == 0);
        QCOMPARE(recordedPath(trash, name), bytes(home) + '/' + f.trashedName);
    }
};

QTEST_GUILESS_MAIN(HostileHomeTest)
#include "tst_hostilehome.moc"
