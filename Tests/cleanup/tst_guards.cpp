// The checks that stand between a cleanup's lines and what they remove, as the
// lines run, in the runner and in the exported script:
//  - a tool command runs only when no file system is mounted in its places;
//  - the user's shell settings (in ~/.zshenv or ~/.zprofile) do not change
//    what the guard reads, and login files are not run;
//  - a folder on the way that became a link after the lines were written stops
//    them;
//  - a mount table that cannot be read, or reads empty, stops them;
//  - a tool runs only when it says it cleans the places that were measured,
//    and the fallback removes those places otherwise;
//  - nothing of the user's startup files (a function, an alias, an "exit")
//    fakes a removal.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "app/ToolPlace.h"
#include "platform/MountTable.h"

#include "ProcessFakes.h"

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
        QStringList arguments{QStringLiteral("PATH=") + scratch.filePath("bin") + ':' + qEnvironmentVariable("PATH")};
        // "program": started as a program, by its first line.
        if (way != "program")
            arguments << QStringLiteral("/bin/zsh");
        else if (::chmod(bytes(script).constData(), 0700) != 0)
            return {false, "not executable"};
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

    // Stands in for the mount table: the root, and a mount at `point` below
    // the home when one is named.
    void fakeMounts(const QByteArray& point) {
        QByteArray text = "1 0 8:1 / / rw - ext4 /dev/root rw\n";
        if (!point.isEmpty()) text += "2 1 8:1 /elsewhere " + bytes(h()) + '/' + point + " rw - ext4 /dev/root rw\n";
        QVERIFY(writeFile(bytes(scratch.filePath("mountinfo")), text));
        MountTable::setSourceForTesting(scratch.filePath("mountinfo"));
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
        ToolPlace::askLimit.setForTesting(std::nullopt);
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

    // pip's cache of the catalogue, measured at both its places. A stand-in pip
    // logs what it is asked, answers `pip cache dir` with `answer` (shell text)
    // and empties `configured` on `pip cache purge`, across any mount there.
    void aToolRunsOnlyWhereItWasMeasured_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QByteArray>("mounted");
        QTest::addColumn<bool>("blocked"); // the places blocked, and no fallback
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QList<QByteArray>>("gone");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("says");
        const QStringList purged{"cache dir", "cache purge"};
        const QList<QByteArray> both{".cache/pip", "Library/Caches/pip"};
        for (const QString way : {"runner", "script"}) {
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", qPrintable(way), name) << way; };
            row("configured elsewhere, with a mount there")
                << "echo \"$HOME/pip-elsewhere\"" << "pip-elsewhere" << QByteArray("pip-elsewhere/bound") << false
                << QStringList{"cache dir"} << both << true << "which was not measured";
            row("the measured place") << "echo \"$HOME/.cache/pip\"" << ".cache/pip" << QByteArray() << false << purged
                                      << QList<QByteArray>{".cache/pip/http"} << true << "";
            row("the measured place by another name")
                << "echo \"$HOME/pip-link\"" << "pip-link/" << QByteArray() << false << purged
                << QList<QByteArray>{".cache/pip/http"} << true << "";
            // As a bind mount of the measured folder elsewhere would be: the same
            // folder, with another mount table below it.
            row("the measured place by another name, mounted there")
                << "echo \"$HOME/pip-link\"" << "pip-link/" << QByteArray("pip-link") << false
                << QStringList{"cache dir"} << both << true << "mounted at";
            row("no answer") << "exec sleep 600" << ".cache/pip" << QByteArray() << false << QStringList{"cache dir"}
                             << both << true << "did not say within";
            row("a mount in its second place")
                << "echo \"$HOME/.cache/pip\"" << ".cache/pip" << QByteArray("Library/Caches/pip/bound") << false
                << QStringList{} << QList<QByteArray>{} << false << "mounted at";
            row("nothing measured, no fallback")
                << "echo \"$HOME/.cache/pip\"" << ".cache/pip" << QByteArray() << true << QStringList{"cache dir"}
                << QList<QByteArray>{} << false << "pip did not run";
        }
    }
    void aToolRunsOnlyWhereItWasMeasured() {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        QFETCH(QString, configured);
        QFETCH(QByteArray, mounted);
        QFETCH(bool, blocked);
        QFETCH(QStringList, asked);
        QFETCH(QList<QByteArray>, gone);
        QFETCH(bool, ok);
        QFETCH(QString, says);
        const QByteArray home = bytes(h());
        for (const char* folder : {"/.cache/pip/http", "/Library/Caches/pip/wheels", "/pip-elsewhere"})
            QVERIFY(QDir().mkpath(h() + folder));
        QVERIFY(writeFile(home + "/.cache/pip/http/blob", "cached\n"));
        QVERIFY(writeFile(home + "/Library/Caches/pip/wheels/blob", "cached\n"));
        QVERIFY(::symlink(".cache/pip", (home + "/pip-link").constData()) == 0);
        if (!mounted.isEmpty()) {
            QVERIFY(QDir().mkpath(PathUtil::decodeName(home + '/' + mounted)));
            QVERIFY(writeFile(home + '/' + mounted + "/precious", "on another file system\n"));
        }
        fakeMounts(mounted);
        const QString log = scratch.filePath("pip.log");
        QFile::remove(log);
        QVERIFY(ProcessFakes::writeExecutable(scratch.filePath("bin/pip"),
                                              "#!/bin/sh\necho \"$*\" >> '" + log.toUtf8() +
                                                  "'\ncase \"$*\" in\n"
                                                  "'cache dir') " +
                                                  answer.toUtf8() +
                                                  " ;;\n"
                                                  "'cache purge') find \"$HOME/" +
                                                  configured.toUtf8() + "\" -mindepth 1 -delete ;;\nesac\n"));
        // Whatever the machine's speed, a pip that never answers does not within this.
        if (answer.startsWith("exec sleep")) ToolPlace::askLimit.setForTesting(0.5);
        CleanupItem pip = item(QStringLiteral("pip-cache"),
                               {entry(h() + "/.cache/pip", 10), entry(h() + "/Library/Caches/pip", 10)});
        pip.command = ToolCommand{QStringLiteral("pip"), QStringLiteral("pip cache purge"),
                                  QStringLiteral("rm -rf \"$HOME/Library/Caches/pip\" \"$HOME/.cache/pip\"")};
        if (blocked) {
            pip.command->fallback.reset();
            for (CleanupEntry& e : pip.entries)
                e.blocked = QStringLiteral("in use");
        }
        const Tree before = snapshot(h());

        const Ran ran = clean(way, pip);

        const Tree after = withoutNewCaches(snapshot(h()), before);
        QVERIFY2(after == without(before, gone), qPrintable(difference(without(before, gone), after) + '\n' + ran.output));
        QCOMPARE(QString::fromUtf8(readFile(bytes(log))).split('\n', Qt::SkipEmptyParts), asked);
        QVERIFY2(ran.output.contains(says), qPrintable(ran.output));
        if (way == "runner") QCOMPARE(ran.ok, ok);
    }

    // Each tool is asked in its own way, and its answer read as that tool
    // writes it. A stand-in logs its calls and prints `answer` (shell text) when
    // asked; `measured` are the item's places below the home, made for the row.
    void eachToolIsAskedInItsOwnWay_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("ask");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("measured");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("elsewhere"); // folders that exist and were not measured
        const auto runs = [](const QString& ask, const QString& run) { return QStringList{ask, run}; };
        QTest::newRow("npm cleans the _cacache folder of its cache")
            << "npm" << "cache clean --force" << "config get cache" << "echo \"$HOME/.npm\""
            << QStringList{".npm/_cacache", ".npm/_npx"} << runs("config get cache", "cache clean --force")
            << QStringList{};
        QTest::newRow("pnpm names the version folder of its store")
            << "pnpm" << "store prune" << "store path" << "echo \"$HOME/.local/share/pnpm/store/v3\""
            << QStringList{".local/share/pnpm/store"} << runs("store path", "store prune") << QStringList{};
        QTest::newRow("yarn names the version folder of its cache")
            << "yarn" << "cache clean" << "cache dir" << "echo \"$HOME/.cache/yarn/v6\""
            << QStringList{".cache/yarn"} << runs("cache dir", "cache clean") << QStringList{};
        QTest::newRow("conda lists a package folder that does not exist")
            << "conda" << "clean --all -y" << "config --show pkgs_dirs"
            << "echo 'pkgs_dirs:'; echo \"  - $HOME/miniconda3/pkgs\"; echo \"  - $HOME/.conda/pkgs\""
            << QStringList{"miniconda3/pkgs"} << runs("config --show pkgs_dirs", "clean --all -y") << QStringList{};
        QTest::newRow("conda lists a package folder that was not measured")
            << "conda" << "clean --all -y" << "config --show pkgs_dirs"
            << "echo 'pkgs_dirs:'; echo \"  - $HOME/miniconda3/pkgs\"; echo \"  - $HOME/.conda/pkgs\""
            << QStringList{"miniconda3/pkgs"} << QStringList{"config --show pkgs_dirs"}
            << QStringList{".conda/pkgs"};
        QTest::newRow("an answer that is no absolute path")
            << "go" << "clean -modcache" << "env GOMODCACHE" << "echo '~/go/pkg/mod'" << QStringList{"go/pkg/mod"}
            << QStringList{"env GOMODCACHE"} << QStringList{};
        QTest::newRow("a tool failing to answer")
            << "uv" << "cache clean" << "cache dir" << "echo \"$HOME/.cache/uv\"; exit 2" << QStringList{".cache/uv"}
            << QStringList{"cache dir"} << QStringList{};
        QTest::newRow("a tool that is not known: not run")
            << "flutter" << "pub cache clean -f" << "" << "" << QStringList{".pub-cache"} << QStringList{}
            << QStringList{};
    }
    void eachToolIsAskedInItsOwnWay() {
        QFETCH(QString, tool);
        QFETCH(QString, run);
        QFETCH(QString, ask);
        QFETCH(QString, answer);
        QFETCH(QStringList, measured);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, elsewhere);
        const QString log = scratch.filePath("tool.log");
        QFile::remove(log);
        QVERIFY(ProcessFakes::writeExecutable(scratch.filePath("bin/" + tool),
                                              "#!/bin/sh\necho \"$*\" >> '" + log.toUtf8() + "'\nif [ \"$*\" = '" +
                                                  ask.toUtf8() + "' ]; then\n" + answer.toUtf8() + "\n:\nfi\n"));
        CleanupItem i = item(tool);
        for (const QString& place : measured + elsewhere) {
            QVERIFY(QDir().mkpath(h() + '/' + place));
            QVERIFY(writeFile(bytes(h() + '/' + place + "/blob"), "cached\n"));
        }
        for (const QString& place : measured)
            i.entries.append(entry(h() + '/' + place, 10));
        i.command = ToolCommand{tool, tool + ' ' + run, std::nullopt};

        const Ran ran = clean(QStringLiteral("runner"), i);

        QVERIFY2(ran.ok, qPrintable(ran.output));
        QCOMPARE(QString::fromUtf8(readFile(bytes(log))).split('\n', Qt::SkipEmptyParts), calls);
        for (const QString& place : elsewhere)
            QVERIFY(QFileInfo::exists(h() + '/' + place + "/blob"));
    }

    // The user's ~/.zshenv defines a removal away, ends the shell, or aliases
    // the guard away. The runner's removals and the exported script's still
    // remove, or fail, as they would without it: run by zsh ("script") or as a
    // program. `mounted`: a file system is mounted inside the folder, so its
    // removal must fail.
    void startupFilesCannotFakeARemoval_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("zshenv");
        QTest::addColumn<bool>("mounted");
        const QByteArray noRm = "rm() { :; }";
        const QByteArray noGuard = "alias -g unless_mounted=";
        QTest::newRow("runner, a function named rm") << "runner" << noRm << false;
        QTest::newRow("runner, exit") << "runner" << QByteArray("exit 0") << false;
        QTest::newRow("runner, exit, a refused removal") << "runner" << QByteArray("exit 0") << true;
        QTest::newRow("runner, the guard aliased away") << "runner" << noGuard << true;
        QTest::newRow("script, a function named rm") << "script" << noRm << false;
        QTest::newRow("script, the guard aliased away") << "script" << noGuard << true;
        QTest::newRow("program, exit") << "program" << QByteArray("exit 0") << false;
    }
    void startupFilesCannotFakeARemoval() {
        QFETCH(QString, way);
        QFETCH(QByteArray, zshenv);
        QFETCH(bool, mounted);
        const QByteArray home = bytes(h());
        QVERIFY(QDir().mkpath(h() + "/cache/inner"));
        QVERIFY(writeFile(home + "/cache/inner/file", "cached\n"));
        QVERIFY(writeFile(home + "/.zshenv", zshenv + '\n'));
        fakeMounts(mounted ? QByteArray("cache/inner") : QByteArray());
        const Tree before = snapshot(h());

        const Ran ran = clean(way, item(QStringLiteral("cache"), {entry(h() + "/cache", 10)}));

        const Tree expected = mounted ? before : without(before, {"cache"});
        QVERIFY2(snapshot(h()) == expected, qPrintable(difference(expected, snapshot(h())) + '\n' + ran.output));
        if (mounted) QVERIFY2(ran.output.contains("mounted at"), qPrintable(ran.output));
        if (way == "runner") QCOMPARE(ran.ok, !mounted);
    }
};

QTEST_GUILESS_MAIN(GuardsTest)
#include "tst_guards.moc"
