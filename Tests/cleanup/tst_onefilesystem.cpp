// No removal the program runs or writes leaves the file system of what it
// removes. The ready-made commands — the shipped catalogue's fallbacks with
// their tools absent, a catalogue command without a tool, the commands made for
// agent worktrees and emulators — are run through the exported script under zsh
// and through the cleanup runner, with a file system mounted inside every folder
// they name. Afterwards what lay on those file systems is all still there, and
// everything else the commands name is gone; what lay there keeps its modes.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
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
    static const QRegularExpression word(QStringLiteral("(?<!-C )\"\\$HOME/([^\"]+)\""));
    QList<QByteArray> paths;
    for (const CleanupItem& i : items)
        for (const QString& line : AppModel::commandLines(i))
            for (const QRegularExpressionMatch& m : word.globalMatch(line))
                if (!paths.contains(m.captured(1).toUtf8())) paths.append(m.captured(1).toUtf8());
    return paths;
}

} // namespace

class OneFileSystemTest : public QObject {
    Q_OBJECT

    QStringList mounts;

private slots:
    void initTestCase() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        if (::geteuid() != 0) QSKIP("mounting a file system needs root");
        Cleaner::setTimeoutForTesting(60);
    }
    void cleanup() {
        for (const QString& m : std::as_const(mounts))
            ::umount2(bytes(m).constData(), MNT_DETACH);
        mounts.clear();
    }

    void removalsStayOnTheirFileSystem_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("exported script under zsh") << "script";
        QTest::newRow("cleanup runner") << "runner";
    }
    void removalsStayOnTheirFileSystem() {
        QFETCH(QString, way);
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
            mounts.append(PathUtil::decodeName(path + "/volume"));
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
