/*
 * Checks how Shell turns a path into a shell word and how it runs a child process, mostly by
 * letting a real zsh judge the result. The quoting tests compare the exact text first, then have
 * zsh read the word back, so a form that looks right but expands wrongly is caught too. The run
 * tests cover output, exit status, failed launches and time-outs, and follow grandchildren by
 * their pid through /proc. The last tests put fakes in place with scoped objects and check after
 * the scope that the real behaviour is back.
 */
#include "ProcessFakes.h"
#include "model/PathUtil.h"
#include "model/Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void quoteShapes_data();
    void quoteShapes();
    void quoteRoundTripsThroughZsh_data();
    void quoteRoundTripsThroughZsh();
    void quoteNamesRawBytes_data();
    void quoteNamesRawBytes();
    void runCollectsOutput_data();
    void runCollectsOutput();
    void runReportsLaunchFailure_data();
    void runReportsLaunchFailure();
    void runStopsAtTimeout_data();
    void runStopsAtTimeout();
    void childSeesNoOtherPipes();
    void runEndsGrandchildHoldingThePipe();
    void runStopsTheWholeGroup_data();
    void runStopsTheWholeGroup();
    void runReturnsWhenOutsiderHoldsThePipe();
    void runnerCanBeReplaced();
    void toolPathAndXcrun();
};

namespace {

// The scripts below use zsh's own features, such as print -rn, repeat and $f:t, so a plain sh
// cannot take its place.
const QString zsh = QStringLiteral("/bin/zsh");

// True once `pid` is gone or a zombie waiting for its (new) parent.
bool processEnded(qint64 pid) {
    // A signal takes effect a moment after it is sent, so the state is polled: 200 rounds of 50
    // ms, about ten seconds, before the process counts as still running.
    for (int i = 0; i < 200; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // The entry in /proc disappears once the process has been reaped, so a failed open means
        // it is gone.
        if (!stat.open(QIODevice::ReadOnly)) return true;
        const QByteArray line = stat.readAll();
        // The command name stands in parentheses and may itself hold blanks or a ")", so the last
        // one is searched. In "42 (a) b) Z 1" it is at index 8, and the state letter follows at
        // index 10.
        const qsizetype close = line.lastIndexOf(')');
        if (close > 0 && line.mid(close + 2, 1) == "Z") return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

void TestShell::quoteShapes_data() {
    const QString home = PathUtil::home();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("home") << home << QStringLiteral("\"$HOME\"");
    QTest::newRow("below-home") << home + "/Library/Caches" << QStringLiteral("\"$HOME/Library/Caches\"");
    QTest::newRow("outside-with-space") << QStringLiteral("/tmp/a b") << QStringLiteral("\"/tmp/a b\"");
    // Sharing the first characters is not being below home. With /home/u as home, /home/u2/x must
    // be spelled out: "$HOME2/x" would name another variable.
    QTest::newRow("home-sibling") << home + "2/x"
                                  << "\"" + home + "2/x\"";
    // Dollar, backquote, double quote and backslash keep their meaning inside double quotes, so
    // each gets a backslash; only the $HOME in front stays live.
    QTest::newRow("specials-below-home")
        << home + "/a$b`c\"d\\e" << QStringLiteral("\"$HOME/a\\$b\\`c\\\"d\\\\e\"");
    // The path ends in a backslash and a quote, and each is escaped by itself. Escaping only the
    // quote would give \\" where the shell sees an escaped backslash and then the end of the word.
    QTest::newRow("backslash-before-quote") << QStringLiteral("/x\\\"") << QStringLiteral("\"/x\\\\\\\"\"");
    // The line holds no control character, and a line end does not split it.
    QTest::newRow("line-feed") << home + "/a\nb" << QStringLiteral("\"$HOME/a\"$'\\x0a'\"b\"");
    // Neighbouring control characters share one $'...' group, and no empty pair of quotes follows
    // when the path ends there.
    QTest::newRow("tab-and-escape-at-end")
        << QStringLiteral("/a\t\x1b") << QStringLiteral("\"/a\"$'\\x09\\x1b'");
    // U+009B is two bytes in UTF-8, C2 9B, so one character becomes two escapes: the word is
    // written in bytes, not in code points.
    QTest::newRow("delete-and-c1") << QStringLiteral("/a\x7f") + QChar(0x9b)
                                   << QStringLiteral("\"/a\"$'\\x7f\\xc2\\x9b'");
}

void TestShell::quoteShapes() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Shell::quote(path), expected);
}

// Names that the shell would expand, split or end early if the quoting let anything through, along
// with plain non-ASCII text that must stay as it is.
void TestShell::quoteRoundTripsThroughZsh_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("dollar") << QStringLiteral("a$HOME$(id)${x}");
    QTest::newRow("backquote") << QStringLiteral("a`id`b");
    QTest::newRow("double-quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("backslashes") << QStringLiteral("a\\b\\\\c\\");
    // With its quote left bare, this name would close the word and start a second command.
    QTest::newRow("trailing-backslash-then-quote") << QStringLiteral("x\\\"; echo pwned; \"");
    QTest::newRow("newline") << QStringLiteral("line1\nline2");
    QTest::newRow("controls") << QStringLiteral("a\tb\rc\x1b[2J\x7f") + QChar(0x9b) + QStringLiteral("d");
    QTest::newRow("bang") << QStringLiteral("wow!!  !$ !-1");
    QTest::newRow("glob-and-tilde") << QStringLiteral("~ * ? [a] {1,2}");
    QTest::newRow("single-quote") << QStringLiteral("it's");
    QTest::newRow("unicode") << QStringLiteral("caf\u00e9 \U0001F600");
}

// The quoted word, given to zsh, must come back as exactly the path.
void TestShell::quoteRoundTripsThroughZsh() {
    QFETCH(QString, name);
    // The two bases take the two forms of the quoted word: $HOME in front for the first, the path
    // spelled out for the second.
    for (const QString& base : {PathUtil::home(), QStringLiteral("/tmp")}) {
        const QString path = base + "/" + name;
        // -r keeps print from reading backslashes, -n leaves off the line feed and -- ends the
        // options, so the output is the word itself and nothing more.
        const QString script = "print -rn -- " + Shell::quote(path);
        const Shell::RunResult result = Shell::run(zsh, {"-c", script}, 20);
        QVERIFY2(result.ok, qPrintable(script));
        QCOMPARE(result.output, path);
        // A login shell reads further start-up files before the script; the word must mean the
        // same there.
        const Shell::RunResult login = Shell::run(zsh, {"-lc", script}, 20);
        QCOMPARE(login.output, path);
    }
}

// The expected text starts behind the temporary folder; the test puts the opening quote and the
// folder in front. A byte that is not UTF-8 closes the quotes, stands as an escape and opens them
// again if more follows.
void TestShell::quoteNamesRawBytes_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("inside") << QByteArray("a\xff b") << QStringLiteral("/a\"$'\\xff'\" b\"");
    QTest::newRow("at-end") << QByteArray("film\xe9") << QStringLiteral("/film\"$'\\xe9'");
    QTest::newRow("run-of-bytes") << QByteArray("\xff\xfe$x") << QStringLiteral("/\"$'\\xff\\xfe'\"\\$x\"");
}

// A path from a scan whose name is not UTF-8 is quoted as plain text that zsh
// reads back as the real file, and only that file.
void TestShell::quoteNamesRawBytes() {
    QFETCH(QByteArray, name);
    QFETCH(QString, quoted);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // The raw bytes are no valid UTF-8, so the text made here must carry them in a form that leads
    // back to the same file name.
    const QString path = PathUtil::decodeName(folder + "/" + name);
    // The folder is expected spelled out, which holds as long as temporary folders do not lie
    // below home; there the word would start with $HOME.
    QCOMPARE(Shell::quote(path), "\"" + dir.path() + quoted);
    // A sibling whose name is the text's lossy form must not be touched.
    for (const QByteArray& file :
         {folder + "/" + name, QFile::encodeName(PathUtil::decodeName(folder + "/" + name))}) {
        // Opened by its bytes, so that no conversion of names stands between the test and what is
        // on disk.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // Handed over as an argument, the path reaches the child as the same bytes.
    QVERIFY(Shell::run(zsh, {"-c", "[[ -f $1 ]]", "zsh", path}, 20).ok);
    const QString script = "rm -- " + Shell::quote(path);
    QVERIFY2(Shell::run(zsh, {"-c", script}, 20).ok, qPrintable(script));
    // Asked by the raw bytes again: the file with the broken name must be the one that went.
    QVERIFY(::access((folder + "/" + name).constData(), F_OK) != 0);
    // The one file left is the lossy sibling. A count of 0 would mean that rm took both or that
    // the two names were the same.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestShell::runCollectsOutput_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("output");
    QTest::newRow("success") << "print out" << true << "out\n";
    QTest::newRow("stderr-discarded") << "print -u2 secret; print visible" << true << "visible\n";
    QTest::newRow("failure-keeps-output") << "print partial; exit 3" << false << "partial\n";
    // Given an input that stays open, cat would wait until the time-out; at the null device it
    // ends at once and the script goes on.
    QTest::newRow("stdin-is-null-device") << "cat; print done" << true << "done\n";
    QTest::newRow("invalid-utf8-replaced") << "printf 'a\\377b'" << true << QStringLiteral("a\uFFFDb");
    // 20000 lines of 11 bytes are 220000 bytes, more than the 64 KiB a Linux pipe holds by
    // default. The output must be read while the child runs, or the child would block on a full
    // pipe.
    QTest::newRow("large-output") << "repeat 20000 print 0123456789" << true
                                  << QString("0123456789\n").repeated(20000);
}

void TestShell::runCollectsOutput() {
    QFETCH(QString, script);
    QFETCH(bool, ok);
    QFETCH(QString, output);
    const Shell::RunResult result = Shell::run(zsh, {"-c", script}, 60);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.output, output);
}

void TestShell::runReportsLaunchFailure_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("not-executable") << "plain-file";
    QTest::newRow("folder") << "folder";
}

void TestShell::runReportsLaunchFailure() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("nothing-here");
    if (kind == "plain-file") {
        // The contents are a good script, but QFile creates the file without execute permission,
        // and that is what the launch must fail on.
        path = dir.filePath("data.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
    } else if (kind == "folder") {
        path = dir.path();
    }
    const Shell::RunResult result = Shell::run(path, {}, 5);
    QVERIFY(!result.ok);
    // A launch that failed leaves some text in the output; its wording is not fixed here.
    QVERIFY(!result.output.isEmpty());
}

void TestShell::runStopsAtTimeout_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("sleeps") << "print before; sleep 120; print after";
    // An ignored signal stays ignored in the programs the shell starts, so neither zsh nor its
    // sleep reacts to TERM and something stronger has to end them.
    QTest::newRow("ignores-terminate") << "trap '' TERM; print before; sleep 120; print after";
    // The pipe reaches its end early while the child lives on, so the end of the output must not
    // be taken for the end of the child.
    QTest::newRow("closed-its-output") << "print before; exec >&-; sleep 120";
    // Told to stop, it reports success: a command cut short is still not done.
    QTest::newRow("exits-zero-when-told-to-stop")
        << "trap 'exit 0' TERM; print before; sleep 120; print after";
}

void TestShell::runStopsAtTimeout() {
    QFETCH(QString, script);
    QElapsedTimer timer;
    timer.start();
    const Shell::RunResult result = Shell::run(zsh, {"-c", script}, 0.5);
    // The bound is half of the 120 seconds the script sleeps: a slow machine stays below it, a run
    // that waited for sleep does not.
    QVERIFY(timer.elapsed() < 60000);
    QVERIFY(!result.ok);
    // What was printed before the stop is kept, and the missing "after" shows that the script
    // never got past its sleep.
    QCOMPARE(result.output, QStringLiteral("before\n"));
}

// Runs on other threads hold their pipes open meanwhile; none of them may leak
// into this child, or its reader would wait for that other child too.
void TestShell::childSeesNoOtherPipes() {
    // The open descriptors that are pipes, other than standard output.
    const QString listPipes = "for f in /proc/$$/fd/*; do t=$(readlink $f); "
                              "[[ $f:t != 1 && $t == pipe:* ]] && print $f:t $t; done; true";
    // The test's own process may have been given pipes by whoever started it, so this run alone
    // sets the measure, rather than an empty list.
    const Shell::RunResult alone = Shell::run(zsh, {"-c", listPipes}, 30);
    QVERIFY(alone.ok);
    QThreadPool pool;
    for (int i = 0; i < 3; ++i)
        pool.start([] { Shell::run(zsh, {"-c", "sleep 1"}, 30); });
    // Gives the runs in the pool time to start, so that their pipes are open when the next child
    // is made; each lasts a second.
    QTest::qWait(100);
    const Shell::RunResult together = Shell::run(zsh, {"-c", listPipes}, 30);
    pool.waitForDone();
    QVERIFY(together.ok);
    QCOMPARE(together.output, alone.output);
}

// The shell exits at once, but its background child keeps standard output open.
void TestShell::runEndsGrandchildHoldingThePipe() {
    QElapsedTimer timer;
    timer.start();
    // $! is the pid of the background sleep, which has inherited standard output and so keeps the
    // pipe open after zsh has left.
    const Shell::RunResult result = Shell::run(zsh, {"-c", "sleep 120 & print $!"}, 0.5);
    QVERIFY(timer.elapsed() < 60000);
    QVERIFY(result.ok); // the child itself exited with 0
    const qint64 grandchild = result.output.trimmed().toLongLong();
    QVERIFY(grandchild > 0);
    QVERIFY(processEnded(grandchild));
}

// At the time-out every process of the child's group ends, also one that
// ignores the request to terminate and no longer holds the output.
void TestShell::runStopsTheWholeGroup_data() {
    QTest::addColumn<QString>("script"); // prints the grandchild's pid
    QTest::newRow("grandchild-holds-the-pipe") << "sleep 120 & print $!; sleep 120";
    // exec turns the subshell into sleep itself, so $! is the pid of the process that ignores
    // TERM. With its output closed, the end of the pipe says nothing about it.
    QTest::newRow("grandchild-ignores-terminate-without-the-pipe")
        << "(trap '' TERM; exec sleep 120 >&-) & print $!; sleep 120";
}

void TestShell::runStopsTheWholeGroup() {
    QFETCH(QString, script);
    const Shell::RunResult result = Shell::run(zsh, {"-c", script}, 0.5);
    QVERIFY(!result.ok);
    // The pid was printed before the time-out, so this relies on the output of a stopped run being
    // kept.
    const qint64 grandchild = result.output.trimmed().toLongLong();
    QVERIFY(grandchild > 0);
    QVERIFY(processEnded(grandchild));
}

// A grandchild that left the process group (setsid) cannot be ended by the
// time-out, but it must not keep the caller waiting either.
void TestShell::runReturnsWhenOutsiderHoldsThePipe() {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    QElapsedTimer timer;
    timer.start();
    // The single quotes leave $$ to the inner zsh, and exec keeps its pid, so the file names the
    // sleep that has left the group.
    const Shell::RunResult result = Shell::run(
        zsh, {"-c", "setsid zsh -c 'print $$ > " + pidFile + "; exec sleep 120' & sleep 120"}, 0.5);
    QVERIFY(timer.elapsed() < 60000);
    QVERIFY(!result.ok);
    QFile file(pidFile);
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 outsider = file.readAll().trimmed().toLongLong();
        // The outsider would otherwise sleep on after the test. A file still empty gives 0, and
        // kill with 0 would hit the test's own process group.
        if (outsider > 0) ::kill(pid_t(outsider), SIGKILL);
    }
}

void TestShell::runnerCanBeReplaced() {
    {
        // The fake answers in place of a real process until the end of this block, and records
        // what each call was given.
        ProcessFakes::ScopedRunner runner([](const QString&, const QStringList&, double, const QStringList&) {
            return Shell::RunResult{true, "recorded"};
        });
        QCOMPARE(Shell::run("/usr/bin/docker", {"ps"}, 5).output, QStringLiteral("recorded"));
        QCOMPARE(runner.calls().size(), 1);
        QCOMPARE(runner.calls().first().executable, QStringLiteral("/usr/bin/docker"));
        QCOMPARE(runner.calls().first().arguments, QStringList{"ps"});
        QCOMPARE(runner.calls().first().timeout, 5.0);
    }
    // Outside the block the real runner must be back, so zsh truly prints this.
    QCOMPARE(Shell::run(zsh, {"-c", "print real"}, 10).output, QStringLiteral("real\n"));
}

void TestShell::toolPathAndXcrun() {
    const QStringList folders = Shell::toolPath().split(':');
    QCOMPARE(folders.size(), 10);
    QCOMPARE(folders.first(), QStringLiteral("/opt/homebrew/bin"));
    // $HOME stays as text here, because the string is meant for a script, where the shell expands
    // it.
    QCOMPARE(folders[2], QStringLiteral("$HOME/.bun/bin"));
    QCOMPARE(folders.last(), QStringLiteral("/usr/local/go/bin"));

    QTemporaryDir dir;
    const QString fake = dir.filePath("docker");
    QVERIFY(ProcessFakes::writeExecutable(fake, "#!/bin/zsh\nprint fake-docker\n"));
    {
        // The fake's folder stands in front of $PATH in the script below, so the fake is found
        // before a docker installed on the machine.
        ProcessFakes::ScopedToolPath toolPath(dir.path());
        const Shell::RunResult result =
            Shell::run(zsh, {"-lc", "PATH=\"" + Shell::toolPath() + ":$PATH\"; docker"}, 20);
        QCOMPARE(result.output, QStringLiteral("fake-docker\n"));
    }
    QCOMPARE(Shell::toolPath().split(':').size(), 10);

    QCOMPARE(Shell::xcrunPath(), QStringLiteral("/usr/bin/xcrun"));
    {
        ProcessFakes::ScopedXcrunPath xcrun(fake);
        // The same fake script ignores its argument, so its output shows only which program was
        // started.
        QCOMPARE(Shell::run(Shell::xcrunPath(), {"simctl"}, 20).output, QStringLiteral("fake-docker\n"));
    }
    QCOMPARE(Shell::xcrunPath(), QStringLiteral("/usr/bin/xcrun"));
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
