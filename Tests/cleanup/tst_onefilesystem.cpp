// No removal the program runs or writes reaches into another mount.
//
// A folder with a mount point at or below it is left alone by every way of
// removing, with a message naming the mount: the explorer's Delete and Move to
// Trash, the cleanup runner (whole, contents only, Trash) and the exported
// script under zsh. The mount here is a bind mount of a folder outside the home
// on the same disk, which rm's --one-file-system cannot tell apart.
//
// Behind that check, for a mount made after the table was read, nothing leaves
// the file system of what it removes. The ready-made commands — the shipped
// catalogue's fallbacks with their tools absent, a catalogue command without a
// tool, the commands made for agent worktrees and emulators — are run through
// the exported script and the runner, and the explorer deletes, with a file
// system mounted inside every folder they name and a mount table that does not
// show it. Afterwards what lay on those file systems is all still there, with
// its modes, and everything else the commands name is gone.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/MountTable.h"
#include "platform/Trash.h"
#include "scanner/ArtifactItems.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

using namespace CleanupFixture;

namespace {

// A name no machine has as a program: the fallbacks run.
const QString absentTool = QStringLiteral("dustrel-absent-tool");

QString h() {
    return PathUtil::home();
}

QList<CleanupItem> shippedFallbacks() {
    QFile file(QStringLiteral(DUSTREL_SOURCE_DIR "/Resources/rules.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, data);
    QList<CleanupItem> items;
    for (const KnownLocation& location : rules.locations) {
        if (!location.command || !location.command->fallback) continue;
        CleanupItem i = item(location.id);
        i.command = ToolCommand{absentTool, location.command->run, location.command->fallback};
        items.append(i);
    }
    return items;
}

CleanupItem withEntryCommand(const QString& id, const QString& path, const QString& command) {
    CleanupEntry e = entry(path, 10);
    e.command = command;
    return item(id, {e});
}

QList<CleanupItem> readyMadeCommands() {
    QList<CleanupItem> items = shippedFallbacks();
    CleanupItem catalogue = item(QStringLiteral("catalogue command without a tool"));
    catalogue.command =
        ToolCommand{std::nullopt, QStringLiteral("rm -rf \"$HOME/.cache/downloaded\""), std::nullopt};
    items.append(catalogue);
    const QString worktrees = h() + "/code/app/.claude/worktrees";
    items.append(withEntryCommand(QStringLiteral("agent worktrees"), worktrees,
                                  ArtifactItems::worktreeRemoval(worktrees, h() + "/code/app")));
    // As the emulator inspector writes it: the device folder and its companion file.
    const QString avd = h() + "/.android/avd/Pixel.avd";
    items.append(withEntryCommand(QStringLiteral("emulator"), avd,
                                  QStringLiteral("rm -rf ") + Shell::quote(avd) + QLatin1Char(' ') +
                                      Shell::quote(h() + "/.android/avd/Pixel.ini")));
    return items;
}

// The "$HOME/…" words of the items' lines, as relative paths, each once; the
// folder a git command works in is none of them.
QList<QByteArray> namedPaths(const QList<CleanupItem>& items) {
    static const QRegularExpression word(QStringLiteral("(?<!-C )(?<!p=)\"\\$HOME/([^\"]+)\""));
    QList<QByteArray> paths;
    for (const CleanupItem& i : items)
        for (const QString& line : AppModel::commandLines(i))
            for (const QRegularExpressionMatch& m : word.globalMatch(line))
                if (!paths.contains(m.captured(1).toUtf8())) paths.append(m.captured(1).toUtf8());
    return paths;
}

// A model with live services whose every question is answered with its first
// button; the answers it was asked are kept.
struct ExplorerModel {
    std::shared_ptr<QList<AlertSpec>> answers = std::make_shared<QList<AlertSpec>>();
    std::unique_ptr<AppModel> model;

    ExplorerModel() {
        AppServices s = AppServices::live();
        s.accessProbe = [] { return true; };
        s.currentRules = [] { return Rules(); };
        s.alert = [answers = answers](const AlertSpec& alert) {
            answers->append(alert);
            return 0;
        };
        model = std::make_unique<AppModel>(s);
        ScanResult r;
        r.root = node(h(), 1000);
        model->setResult(r);
    }
    // Deletes or trashes `path` as the explorer does; the failure's text, or
    // nothing when it went.
    std::optional<QString> remove(const QString& path, bool permanently) {
        answers->clear();
        model->remove(FolderNode::make(path, PathUtil::lastComponent(path), 10, false), permanently);
        if (!QTest::qWaitFor([&] { return !model->deleting(); }, 60'000))
            return QStringLiteral("still running");
        if (answers->size() < 2) return std::nullopt;
        return answers->last().informative;
    }
};

} // namespace

class OneFileSystemTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QString blindTable;

    // Detaches every mount this test made, wherever a removal moved it.
    void unmountAll() {
        const auto table = MountTable::read();
        if (!table) return;
        const QByteArray home = bytes(h()) + '/';
        const QByteArray own = bytes(scratch.path()) + '/';
        const QByteArray trash = bytes(Trash::homeTrash()) + '/';
        QList<QByteArray> points = table->mountPoints();
        std::reverse(points.begin(), points.end()); // the latest, innermost first
        for (const QByteArray& point : points)
            if (point.startsWith(home) || point.startsWith(own) || point.startsWith(trash))
                ::umount2(point.constData(), MNT_DETACH);
    }

private slots:
    void initTestCase() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        if (::geteuid() != 0) QSKIP("mounting a file system needs root");
        Cleaner::setTimeoutForTesting(60);
        // The table as it reads where nothing is mounted below the root.
        blindTable = scratch.filePath("mountinfo");
        QVERIFY(writeFile(bytes(blindTable), "1 0 8:1 / / rw,relatime - ext4 /dev/root rw\n"));
    }
    void cleanup() {
        MountTable::setSourceForTesting(std::nullopt);
        unmountAll();
    }

    void foldersHoldingAMountAreLeftAlone_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("contentsOnly");
        QTest::addColumn<bool>("mountedItself"); // the chosen folder is the mount point
        QTest::newRow("explorer Delete") << "delete" << false << false;
        QTest::newRow("explorer Delete of the mount point") << "delete" << false << true;
        QTest::newRow("explorer Move to Trash") << "trash" << false << false;
        QTest::newRow("runner") << "runner" << false << false;
        QTest::newRow("runner, contents only") << "runner" << true << false;
        QTest::newRow("runner, contents only of the mount point") << "runner" << true << true;
        QTest::newRow("runner, Trash") << "runner trash" << false << false;
        QTest::newRow("runner, Trash contents of the mount point") << "runner trash" << true << true;
        QTest::newRow("exported script") << "script" << false << false;
        QTest::newRow("exported script, contents only of the mount point") << "script" << true << true;
    }
    void foldersHoldingAMountAreLeftAlone() {
        QFETCH(QString, way);
        QFETCH(bool, contentsOnly);
        QFETCH(bool, mountedItself);
        emptyFolder(h());
        const QByteArray home = bytes(h());
        // A folder outside the home, on the same disk: its device number is the home's.
        const QByteArray elsewhere = bytes(scratch.path()) + "/elsewhere " + QTest::currentDataTag();
        QVERIFY(makeFolder(elsewhere));
        QVERIFY(writeFile(elsewhere + "/precious", "outside the home\n"));
        QVERIFY(makeFolder(elsewhere + "/sub"));
        QVERIFY(writeFile(elsewhere + "/sub/more", "outside the home too\n"));
        // The chosen folder with a name the table escapes, and the mount in it.
        const QByteArray chosen = home + "/box of\ttools\\";
        QVERIFY(makeFolder(chosen));
        QByteArray point = chosen;
        if (!mountedItself) {
            QVERIFY(writeFile(chosen + "/own", "in the chosen folder\n"));
            QVERIFY(makeFolder(chosen + "/inner"));
            point = chosen + "/inner/bound \xff";
            QVERIFY(makeFolder(point));
        }
        if (::mount(elsewhere.constData(), point.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("no folder could be bind-mounted here");
        struct stat homeInfo {
        }, pointInfo{};
        QVERIFY(::stat(home.constData(), &homeInfo) == 0 && ::stat(point.constData(), &pointInfo) == 0);
        QCOMPARE(pointInfo.st_dev, homeInfo.st_dev);
        const Tree before = snapshot(h());
        const Tree outside = snapshot(PathUtil::decodeName(elsewhere));

        const QString target = PathUtil::decodeName(chosen);
        CleanupItem i = item(QStringLiteral("box"), {entry(target, 10)});
        i.contentsOnly = contentsOnly;
        i.moveToTrash = way == "runner trash";
        QString message;
        if (way == "delete" || way == "trash") {
            ExplorerModel explorer;
            message = explorer.remove(target, way == "delete").value_or(QString());
        } else if (way.startsWith("runner")) {
            const Shell::RunResult ran = Cleaner::run(i, AppModel::commandLines(i));
            QVERIFY2(!ran.ok, qPrintable(ran.output));
            message = ran.output;
        } else {
            QVERIFY(writeFile(bytes(scratch.filePath("cleanup.sh")), scriptOf({i}).toUtf8()));
            ProcessRunner::Options options;
            options.mergeErrors = true;
            const ProcessRunner::Outcome ran =
                ProcessRunner::run("/bin/zsh", {scratch.filePath("cleanup.sh")}, 120, options);
            QVERIFY(ran.started);
            QVERIFY2(ran.output.contains("Free after: "), ran.output.constData());
            message = QString::fromUtf8(ran.output);
        }

        QVERIFY2(snapshot(PathUtil::decodeName(elsewhere)) == outside, qPrintable(message));
        const Tree after = withoutNewCaches(snapshot(h()), before);
        QVERIFY2(after == before, qPrintable(difference(before, after)));
        // The message names the mount, as the user would look for it.
        QVERIFY2(message.contains(QLatin1String("mounted at")), qPrintable(message));
        QVERIFY2(message.contains(mountedItself ? "box of\ttools" : "inner/bound "), qPrintable(message));
    }

    // The removal's second try makes folders writable on its own file system
    // only: a read-only folder mounted inside, which the table read before did not
    // show yet, keeps its mode.
    void deleteMakesWritableOnItsOwnFileSystemOnly() {
        emptyFolder(h());
        const QByteArray tree = bytes(h()) + "/tree";
        QVERIFY(makeFolder(tree));
        QVERIFY(writeFile(tree + "/own", "on the home file system\n"));
        QVERIFY(makeFolder(tree + "/volume"));
        if (::mount("dustrel-test", (tree + "/volume").constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("no tmpfs could be mounted here");
        QVERIFY(makeFolder(tree + "/volume/locked"));
        QVERIFY(writeFile(tree + "/volume/locked/precious", "on another file system\n"));
        QVERIFY(::chmod((tree + "/volume/locked").constData(), 0555) == 0);
        MountTable::setSourceForTesting(blindTable);

        ExplorerModel explorer;
        const std::optional<QString> failed = explorer.remove(PathUtil::decodeName(tree), true);
        QVERIFY(failed);
        struct stat st {};
        QVERIFY(::lstat((tree + "/volume/locked").constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0555));
        QCOMPARE(readFile(tree + "/volume/locked/precious"), QByteArray("on another file system\n"));
        QVERIFY(::lstat((tree + "/own").constData(), &st) != 0);
    }

    void removalsStayOnTheirFileSystem_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("exported script under zsh") << "script";
        QTest::newRow("cleanup runner") << "runner";
    }
    void removalsStayOnTheirFileSystem() {
        QFETCH(QString, way);
        MountTable::setSourceForTesting(blindTable);
        const QList<CleanupItem> items = readyMadeCommands();
        QVERIFY(items.size() >= 10);
        emptyFolder(h());
        const QByteArray home = bytes(h());

        // Every named folder holds a file of its own and a mounted file system;
        // a name ending in ".ini" is a file.
        const QList<QByteArray> named = namedPaths(items);
        QList<QByteArray> gone;
        QList<QByteArray> precious;
        for (const QByteArray& relative : named) {
            const QByteArray path = home + '/' + relative;
            QVERIFY(QDir().mkpath(PathUtil::decodeName(path.left(path.lastIndexOf('/')))));
            if (relative.endsWith(".ini")) {
                QVERIFY(writeFile(path, "companion\n"));
                gone.append(relative);
                continue;
            }
            QVERIFY(QDir().mkpath(PathUtil::decodeName(path + "/volume")));
            QVERIFY(writeFile(path + "/own", "on the home file system\n"));
            gone.append(relative + "/own");
            if (::mount("dustrel-test", (path + "/volume").constData(), "tmpfs", 0, "size=1m") != 0)
                QSKIP("no tmpfs could be mounted here");
            // Read-only, as a module cache keeps its files: nothing may make them writable.
            QVERIFY(writeFile(path + "/volume/precious", "on another file system\n"));
            QVERIFY(makeFolder(path + "/volume/locked"));
            QVERIFY(::chmod((path + "/volume/precious").constData(), 0444) == 0);
            QVERIFY(::chmod((path + "/volume/locked").constData(), 0555) == 0);
            precious.append(relative + "/volume/precious");
            precious.append(relative + "/volume/locked");
        }
        QVERIFY(named.contains(".cache/uv"));
        QVERIFY(named.contains("go/pkg/mod"));
        QVERIFY(named.contains(".cache/downloaded"));
        QVERIFY(named.contains("code/app/.claude/worktrees"));
        QVERIFY(named.contains(".android/avd/Pixel.avd"));
        const Tree before = snapshot(h());

        if (way == "script") {
            QTemporaryDir outside;
            const QString script = outside.filePath("cleanup.sh");
            QVERIFY(writeFile(bytes(script), scriptOf(items).toUtf8()));
            QVERIFY(ProcessRunner::run("/bin/zsh", {script}, 120).started);
        }
        // A folder with a file system inside cannot go completely: no item succeeds.
        QStringList succeeded;
        if (way == "runner")
            for (const CleanupItem& i : items)
                if (Cleaner::run(i, AppModel::commandLines(i)).ok) succeeded << i.id;

        const Tree after = snapshot(h());
        for (const QByteArray& p : precious) {
            QVERIFY2(after.contains(p), p.constData());
            struct stat st {};
            QVERIFY(::lstat((home + '/' + p).constData(), &st) == 0);
            QVERIFY2((st.st_mode & 07777) == (p.endsWith("/locked") ? 0555 : 0444), p.constData());
        }
        const Tree expected = without(before, gone);
        QVERIFY2(after == expected, qPrintable(difference(expected, after)));
        QCOMPARE(succeeded, QStringList());
    }
};

QTEST_GUILESS_MAIN(OneFileSystemTest)
#include "tst_onefilesystem.moc"
