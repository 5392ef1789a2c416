// The checks that stand between a cleanup's lines and what they remove, as the
// lines run, in the runner and in the exported script:
//  - a tool command runs only when no file system is mounted in its places;
//  - the user's shell settings (in ~/.zshenv or ~/.zprofile) do not change
//    what the guard reads, and login files are not run;
//  - a folder on the way that became a link after the lines were written stops
//    them;
//  - a mount table that cannot be read, or reads empty, stops them.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/MountTable.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

using namespace CleanupFixture;

namespace {

QString h() {
    return PathUtil::home();
}

struct Ran {
    bool ok = false;
    QString output;
};

} // namespace

class GuardsTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QByteArray elsewhere; // outside the home, on the same disk

    // Detaches every mount this test made.
    void unmountAll() {
        const auto table = MountTable::read();
        if (!table) return;
        QList<QByteArray> points = table->mountPoints();
        std::reverse(points.begin(), points.end());
        for (const QByteArray& point : points)
            if (point.startsWith(bytes(h()) + '/') || point.startsWith(bytes(scratch.path()) + '/'))
                ::umount2(point.constData(), MNT_DETACH);
    }

    // Runs the item's lines by `way`: the runner, or the exported script under
    // zsh (with the tool folder first on its search path, as a user's shell has
    // the tool). The lines are written first; `meanwhile` runs between writing
    // and running them.
    Ran clean(const QString& way, const CleanupItem& i, const std::function<void()>& meanwhile = {}) {
        if (way == "runner") {
            const QStringList lines = AppModel::commandLines(i);
            if (meanwhile) meanwhile();
            const Shell::RunResult ran = Cleaner::run(i, lines);
            return {ran.ok, ran.output};
        }
        const QString script = scratch.filePath("cleanup.sh");
        if (!writeFile(bytes(script), scriptOf({i}).toUtf8())) return {false, "not written"};
        if (meanwhile) meanwhile();
        ProcessRunner::Options options;
        options.mergeErrors = true;
        QStringList arguments{QStringLiteral("PATH=") + scratch.filePath("bin") + ':' + qEnvironmentVariable("PATH"),
                              QStringLiteral("/bin/zsh")};
        if (way == "login script") arguments << QStringLiteral("-l");
        arguments << script;
        const ProcessRunner::Outcome ran = ProcessRunner::run("/usr/bin/env", arguments, 120, options);
        return {ran.exitedWithZero, QString::fromUtf8(ran.output)};
    }

    // A folder of the home with a file of its own and `elsewhere` bind-mounted
    // (or a tmpfs mounted) at `inner` below it.
    bool mountInside(const QByteArray& folder, const QByteArray& inner, bool tmpfs) {
        if (!QDir().mkpath(PathUtil::decodeName(folder + '/' + inner))) return false;
        if (!writeFile(folder + "/own", "own\n")) return false;
        const QByteArray point = folder + '/' + inner;
        if (tmpfs) {
            if (::mount("dustrel-test", point.constData(), "tmpfs", 0, "size=1m") != 0) return false;
            return writeFile(point + "/precious", "on another file system\n");
        }
        return ::mount(elsewhere.constData(), point.constData(), nullptr, MS_BIND, nullptr) == 0;
    }

private slots:
    void initTestCase() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        Cleaner::setTimeoutForTesting(60);
        QVERIFY(QDir().mkpath(scratch.filePath("bin")));
        Shell::setToolPathForTesting(scratch.filePath("bin"));
    }
    void init() {
        emptyFolder(h());
        elsewhere = bytes(scratch.path()) + "/elsewhere";
        QVERIFY(QDir().mkpath(PathUtil::decodeName(elsewhere)));
        QVERIFY(writeFile(elsewhere + "/precious", "outside the home\n"));
    }
    void cleanup() {
        MountTable::setSourceForTesting(std::nullopt);
        unmountAll();
    }

    // A stand-in for a tool that empties its cache, recursively and across
    // every mount in it, as `pip cache purge` did.
    void toolCommandsDoNotCrossAMount_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("tmpfs");
        QTest::newRow("runner, bind mount") << "runner" << false;
        QTest::newRow("runner, tmpfs") << "runner" << true;
        QTest::newRow("script, bind mount") << "script" << false;
        QTest::newRow("script, tmpfs") << "script" << true;
    }
    void toolCommandsDoNotCrossAMount() {
        if (::geteuid() != 0) QSKIP("mounting a file system needs root");
        QFETCH(QString, way);
        QFETCH(bool, tmpfs);
        const QByteArray tool = bytes(scratch.filePath("bin/purge-cache"));
        QVERIFY(writeFile(tool, "#!/bin/sh\nfind \"$HOME/.cache/tool\" -mindepth 1 -delete\n"));
        QVERIFY(::chmod(tool.constData(), 0755) == 0);
        const QByteArray cache = bytes(h()) + "/.cache/tool";
        if (!mountInside(cache, "wheels/bound", tmpfs)) QSKIP("nothing could be mounted here");
        const Tree before = snapshot(h());

        CleanupItem purge = item(QStringLiteral("tool"), {entry(PathUtil::decodeName(cache), 10)});
        purge.command = ToolCommand{QStringLiteral("purge-cache"), QStringLiteral("purge-cache"), std::nullopt};
        const Ran ran = clean(way, purge);

        QCOMPARE(snapshot(h()), before);
        QVERIFY2(readFile(cache + "/wheels/bound/precious").size() > 0, qPrintable(ran.output));
        QVERIFY2(ran.output.contains("mounted at") && ran.output.contains("wheels/bound"), qPrintable(ran.output));
        if (way == "runner") QVERIFY(!ran.ok);
    }

    // Options and word splitting of the user's startup files, which zsh reads
    // for the runner's lines and for the script.
    void userShellSettingsLeaveTheGuard_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("setting");
        for (const QString way : {"runner", "script", "login script"})
            for (const QString file : {".zshenv", ".zprofile"})
                for (const QByteArray setting : {"setopt ksh_arrays", "IFS=:", "setopt sh_word_split"})
                    QTest::addRow("%s, %s: %s", qPrintable(way), qPrintable(file), setting.constData())
                        << way << file << setting;
    }
    void userShellSettingsLeaveTheGuard() {
        if (::geteuid() != 0) QSKIP("mounting a file system needs root");
        QFETCH(QString, way);
        QFETCH(QString, file);
        QFETCH(QByteArray, setting);
        const QByteArray chosen = bytes(h()) + "/work cache";
        if (!mountInside(chosen, "inner/bound", false)) QSKIP("nothing could be mounted here");
        // A login file that starts something each time it runs.
        QVERIFY(writeFile(bytes(h()) + '/' + file.toUtf8(),
                          setting + "\nprint started >> \"$HOME/.login-runs\"\n"));
        const Tree before = snapshot(h());

        const Ran ran = clean(way, item(QStringLiteral("chosen"), {entry(PathUtil::decodeName(chosen), 10)}));

        QCOMPARE(readFile(elsewhere + "/precious"), QByteArray("outside the home\n"));
        QVERIFY2(ran.output.contains("mounted at") && ran.output.contains("inner/bound"), qPrintable(ran.output));
        Tree after = snapshot(h());
        after.remove(".login-runs");
        QVERIFY2(after == before, qPrintable(difference(before, after)));
        // Cleanup lines run in a plain shell: a login file runs for none of them.
        if (way == "runner" && file == ".zprofile") QVERIFY(!QFileInfo::exists(h() + "/.login-runs"));
    }

    // The lines are written while the folders on the way are folders; one is
    // then replaced by a link to another place. The runner refuses before
    // anything runs, the script when the line runs; a tool's places are held
    // to the same.
    void aLinkMadeAfterTheLinesStopsThem_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("tool");
        QTest::newRow("runner, removal") << "runner" << false;
        QTest::newRow("runner, tool") << "runner" << true;
        QTest::newRow("script, removal") << "script" << false;
        QTest::newRow("script, tool") << "script" << true;
    }
    void aLinkMadeAfterTheLinesStopsThem() {
        QFETCH(QString, way);
        QFETCH(bool, tool);
        const QByteArray home = bytes(h());
        QVERIFY(QDir().mkpath(h() + "/projects/app/build/cache"));
        QVERIFY(writeFile(home + "/projects/app/build/cache/old", "old\n"));
        QVERIFY(QDir().mkpath(PathUtil::decodeName(elsewhere + "/cache")));
        QVERIFY(writeFile(elsewhere + "/cache/precious", "elsewhere\n"));
        const QByteArray tool_ = bytes(scratch.filePath("bin/empty-cache"));
        QVERIFY(writeFile(tool_, "#!/bin/sh\nfind \"$HOME/projects/app/build/cache/\" -mindepth 1 -delete\n"));
        QVERIFY(::chmod(tool_.constData(), 0755) == 0);

        CleanupItem i = item(QStringLiteral("build"), {entry(h() + "/projects/app/build/cache", 10)});
        if (tool) i.command = ToolCommand{QStringLiteral("empty-cache"), QStringLiteral("empty-cache"), std::nullopt};
        const Ran ran = clean(way, i, [&] {
            QVERIFY(::rename((home + "/projects/app/build").constData(), (home + "/projects/app/old").constData()) ==
                    0);
            QVERIFY(::symlink(elsewhere.constData(), (home + "/projects/app/build").constData()) == 0);
        });

        QCOMPARE(readFile(elsewhere + "/cache/precious"), QByteArray("elsewhere\n"));
        QVERIFY(!ran.ok || way != "runner");
        if (way == "runner")
            // Refused by the runner itself, before any line ran.
            QCOMPARE(ran.output, QStringLiteral("~/projects/app/build/cache: goes through the link ~/projects/app/build"));
        else
            QVERIFY2(ran.output.contains("goes through the link"), qPrintable(ran.output));
    }

    // A table that cannot be read, or reads empty, shows no mount: nothing is
    // removed on its word.
    void anUnreadableMountTableStopsRemovals_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("missing");
        for (const QString way : {"explorer", "runner", "script"}) {
            QTest::addRow("%s, no table", qPrintable(way)) << way << true;
            QTest::addRow("%s, an empty table", qPrintable(way)) << way << false;
        }
    }
    void anUnreadableMountTableStopsRemovals() {
        QFETCH(QString, way);
        QFETCH(bool, missing);
        const QString table = scratch.filePath("mountinfo");
        QFile::remove(table);
        if (!missing) QVERIFY(writeFile(bytes(table), QByteArray()));
        MountTable::setSourceForTesting(table);
        QVERIFY(QDir().mkpath(h() + "/cache/sub"));
        QVERIFY(writeFile(bytes(h()) + "/cache/sub/file", "kept\n"));
        const Tree before = snapshot(h());

        Ran ran;
        if (way == "explorer") {
            const Shell::RunResult removed = Cleaner::remove(h() + "/cache");
            ran = {removed.ok, removed.output};
        } else {
            ran = clean(way, item(QStringLiteral("cache"), {entry(h() + "/cache", 10)}));
        }

        QCOMPARE(snapshot(h()), before);
        QVERIFY2(ran.output.contains("could not be read"), qPrintable(ran.output));
        if (way != "script") QVERIFY(!ran.ok);
    }
};

QTEST_GUILESS_MAIN(GuardsTest)
#include "tst_guards.moc"
