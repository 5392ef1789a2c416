#include "GitRepos.h"

#include "BlockedGitProbe.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/Shell.h"
#include "platform/MountTable.h"

#include <QDebug>
#include <QDir>
#include <QtTest>
#include <unistd.h>

// A copy of the shared remote's folder: what a mirror clone holds, without
// the processes of a fetch.
const QString ownOrigin =
    QStringLiteral("o=$PWD.origin.git; cp -a \"${$(git remote get-url origin)#ssh://origin.invalid}\" $o;"
                   "git remote set-url origin ssh://origin.invalid$o;");

QString GitRepos::remoteAddress(const QString& folder) {
    return QStringLiteral("ssh://origin.invalid") + folder;
}

bool GitRepos::setUp() {
    if (!tmp.isValid()) return false;
    Fixture::useTestGitConfig(tmp.path());
    Fixture::liftTimeLimits();
    remote = tmp.path() + QStringLiteral("/remote.git");
    const auto r = Fixture::zsh(tmp.path(), QStringLiteral(R"(set -e
git init -q --bare remote.git
git init -q seed && cd seed
git commit -q --allow-empty -m one
git commit -q --allow-empty -m two
git tag -a v1 -m v1
git commit -q --allow-empty -m three
git checkout -q -b feature
git commit -q --allow-empty -m feature-one
git checkout -q main
git remote add origin ../remote.git
git push -q origin main feature v1
cd .. && git clone -q %1 template
)")
                                                .arg(remoteAddress(remote)));
    if (r.status != 0) qWarning("%s", qPrintable(r.output));
    return r.status == 0;
}

QString GitRepos::clone(const QString& script, const QString& cloneOptions) {
    const QString name = QStringLiteral("clone%1").arg(++counter);
    const QString make =
        cloneOptions.isEmpty()
            ? QStringLiteral("cp -a template %1").arg(name)
            : QStringLiteral("git clone -q %1 %2 %3").arg(cloneOptions, remoteAddress(remote), name);
    const auto r = Fixture::zsh(tmp.path(), QStringLiteral("set -e\n%1\ncd %2\n%3").arg(make, name, script));
    if (r.status != 0) qWarning("%s", qPrintable(r.output));
    return tmp.path() + QLatin1Char('/') + name;
}

QString GitRepos::makeRepo(const QString& name, const QString& script) {
    const QString dir = tmp.path() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    const auto r = Fixture::zsh(dir, QStringLiteral("set -e\ngit init -q .\n") + script);
    if (r.status != 0) qWarning("%s", qPrintable(r.output));
    return dir;
}

QString GitRepos::git(const QString& dir, const QString& args) const {
    return Fixture::zsh(dir, QStringLiteral("git ") + args).output.trimmed();
}

QString GitRepos::shrinkCommand(const QString& repository) const {
    return GitHistory::shrinkCommand(repository, git(repository, QStringLiteral("remote get-url origin")));
}

QString GitRepos::kept(const QString& repository) const {
    return git(repository, QStringLiteral("for-each-ref | grep -v refs/dustrel/;"
                                          " [[ ! -f .gitmodules ]] || git submodule --quiet foreach --recursive 'git for-each-ref';"
                                          " git config --local --get-all remote.origin.fetch;"
                                          " git rev-parse --is-shallow-repository"));
}

QString GitRepos::namespaceRefs(const QString& repository) const {
    return git(repository, QStringLiteral("for-each-ref refs/dustrel/"));
}

QStringList GitRepos::missingFrom(const QString& holder, const QStringList& commits) const {
    QStringList missing;
    // Read whoever owns the folder.
    const QString script =
        QStringLiteral("print -rl -- %1 | git -c 'safe.directory=*' cat-file --batch-check='%(objecttype)'")
            .arg(commits.join(QLatin1Char(' ')));
    const QStringList types = Fixture::zsh(holder, script).output.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < commits.size(); ++i)
        if (types.value(i) != QLatin1String("commit")) missing << commits[i];
    return missing;
}

void GitRepos::addSurviveColumns() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("blocked"); // at the inspection, empty when "Fully pushed"
    QTest::addColumn<QString>("message"); // the command's refusal
}

void GitRepos::commitsOnlyHereSurvive() {
    QFETCH(QString, setup);
    QFETCH(QString, blocked);
    QFETCH(QString, message);
    const QString repository = clone(setup);
    const CleanupEntry inspected = Inspector::gitHistory(entryFor(repository));
    QCOMPARE(inspected.blocked.value_or(QString()), blocked);
    QCOMPARE(inspected.tags.value(0) == QLatin1String("Fully pushed"), blocked.isEmpty());

    const QStringList onlyHere =
        missingFrom(remote, git(repository, QStringLiteral("rev-list --all")).split('\n'));
    QVERIFY(!onlyHere.isEmpty());
    const QString refs = kept(repository);

    const auto run = Fixture::zsh(path(), shrinkCommand(repository));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(missingFrom(repository, onlyHere), QStringList());
    QCOMPARE(kept(repository), refs);
    QCOMPARE(namespaceRefs(repository), QString());
}

// The run is stopped as the runner stops a task, a signal to its whole process
// group (or killed outright), sent here by a git that stands in front of the
// real one right after the call named. The command runs as the runner runs it,
// its removals confined. Stopped before the cut, the repository is as it was;
// after it, the cut stands and nothing else is half done: every branch left is
// on origin, no fetch refspec was lost, the history comes back from origin,
// and the next inspection and run read it as it is.
void GitRepos::addStopColumns() {
    QTest::addColumn<QString>("stopAt"); // in the arguments of the git call after which the run is stopped
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("asItWas"); // stopped before the cut: every ref as it was
    QTest::addColumn<QString>("tag");  // of the next inspection
}

void GitRepos::stoppedRunLosesNothing() {
    QFETCH(QString, stopAt);
    QFETCH(QString, signal);
    QFETCH(bool, asItWas);
    QFETCH(QString, tag);
    const QString repository = clone(QStringLiteral("git checkout -q feature; git checkout -q main\n"));
    const CleanupEntry inspected = Inspector::gitHistory(entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const QString state = kept(repository);
    const QString head = git(repository, QStringLiteral("rev-parse HEAD"));

    // A function in front of git, in the command's own shell: no process of its own.
    const auto run = Fixture::zsh(
        path(), QStringLiteral("git() { command git \"$@\"; local s=$?;"
                               " [[ \"${(j: :)@}\" == *%1* ]] && kill -%2 0; return $s; }\n%3")
                    .arg(Shell::quote(stopAt), signal,
                         MountTable::shellFunction() + QLatin1Char('\n') +
                             Shell::confineRemovals(*inspected.command)));
    QVERIFY(run.status != 0);
    if (asItWas) QCOMPARE(kept(repository), state);
    if (signal != QLatin1String("KILL")) QCOMPARE(namespaceRefs(repository), QString());
    QCOMPARE(git(repository, QStringLiteral("rev-parse HEAD")), head);
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git fsck --no-progress")).status, 0);
    QVERIFY(!git(repository, QStringLiteral("config --get-all remote.origin.fetch")).isEmpty());
    const CleanupEntry again = Inspector::gitHistory(entryFor(repository));
    QCOMPARE(again.tags, QStringList{tag});
    QVERIFY2(!again.blocked.value_or(QString()).contains(QLatin1String("never pushed")),
             qPrintable(again.blocked.value_or(QString())));

    // A shrink stopped before its shallow fetch is offered again; one
    // stopped after it, to be finished.
    QVERIFY(again.command);
    const auto rerun = Fixture::zsh(path(), *again.command);
    QVERIFY2(rerun.status == 0, qPrintable(rerun.output));
    QCOMPARE(git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
    QCOMPARE(namespaceRefs(repository), QString());
    // Whatever was cut comes back from origin.
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git fetch -q --unshallow origin main 2>/dev/null ||"
                                                     " git fetch -q origin main"))
                 .status,
             0);
    QCOMPARE(git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("3"));
}

Fixture::Result GitRepos::runPausing(const QString& command, const QString& at, const QString& action) const {
    // A function in front of git, in the command's own shell; the action runs
    // in a shell of its own.
    return Fixture::zsh(
        path(), QStringLiteral("pause_at=%1\ngit() { command git \"$@\"; local s=$?;"
                               " [[ \"${(j: :)@}\" == ${~pause_at} ]] && env -u GIT_DIR -u GIT_WORK_TREE zsh -c %2;"
                               " return $s; }\n%3")
                    .arg(Shell::quote(at), Shell::quote(action),
                         MountTable::shellFunction() + QLatin1Char('\n') + Shell::confineRemovals(command)));
}

void GitRepos::addAgreementColumns() {
    QTest::addColumn<QString>("setup");           // in a clone
    QTest::addColumn<QString>("project");         // the repository inspected, below the clone
    QTest::addColumn<QStringList>("environment"); // $OTHER is a fully pushed clone beside it
    QTest::addColumn<QString>("blocked");   // how the inspection's blockers begin; empty: "Fully pushed"
    QTest::addColumn<QString>("untouched"); // a script whose output the command must not change
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<QString>("detail"); // what the summary ends with
}

void GitRepos::inspectionAndCommandAgree() {
    QFETCH(QString, setup);
    QFETCH(QString, project);
    QFETCH(QStringList, environment);
    QFETCH(QString, blocked);
    QFETCH(QString, untouched);
    QFETCH(bool, needsRoot);
    QFETCH(QString, detail);
    if (needsRoot && ::geteuid() != 0) QSKIP("giving a folder to another user needs root");
    // Read whoever owns the folder.
    const auto git = [&](const QString& dir, const QString& args) {
        return this->git(dir, QStringLiteral("-c 'safe.directory=*' ") + args);
    };
    const QString other = this->clone(QString());
    const QString clone = this->clone(setup);
    const QString repository = project.isEmpty() ? clone : clone + QLatin1Char('/') + project;
    QStringList settings;
    for (const QString& setting : std::as_const(environment))
        settings << QString(setting).replace(QStringLiteral("$OTHER"), other);
    const QString check = QStringLiteral("OTHER=%1\n%2").arg(other, untouched);
    const QString before = Fixture::zsh(repository, check).output;
    // The commits that no ref of origin holds.
    const QStringList onlyHere =
        git(clone, QStringLiteral("rev-list --all --not --remotes=origin")).split('\n', Qt::SkipEmptyParts);

    CleanupEntry inspected;
    Fixture::Result run;
    {
        ScopedEnvironment scoped(settings);
        inspected = Inspector::gitHistory(entryFor(repository));
        const QString origin =
            Fixture::zsh(clone, QStringLiteral("env -u GIT_DIR -u GIT_WORK_TREE -u GIT_INDEX_FILE"
                                               " -u GIT_OBJECT_DIRECTORY git remote get-url origin"))
                .output.trimmed();
        run = Fixture::zsh(path(), GitHistory::shrinkCommand(repository, origin));
    }
    QCOMPARE(Fixture::zsh(repository, check).output, before);
    QVERIFY2(inspected.detail->endsWith(detail), qPrintable(*inspected.detail));
    QCOMPARE(missingFrom(clone, onlyHere), QStringList());
    if (blocked.isEmpty()) {
        QCOMPARE(inspected.blocked.value_or(QString()), QString());
        QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
        QVERIFY2(run.status == 0, qPrintable(run.output));
        QCOMPARE(git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
        return;
    }
    QVERIFY2(inspected.blocked.value_or(QString()).startsWith(blocked), qPrintable(*inspected.blocked));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Not safe to shrink")});
    QVERIFY(run.status != 0);
    // The refusal in words: the inspection's, or the command's own for it.
    const QString words = blocked.section(QLatin1Char(':'), 0, 0);
    const QHash<QString, QString> commandWords = {
        {QStringLiteral("Branch never pushed"), QStringLiteral("was never pushed")},
        {QStringLiteral("Unpushed commits"), QStringLiteral("has unpushed commits")},
        {QStringLiteral("1 uncommitted change"), QStringLiteral("Uncommitted changes")}};
    QVERIFY2(run.output.contains(commandWords.value(words, words)), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("ambiguous")), qPrintable(run.output));
    QCOMPARE(git(clone, QStringLiteral("rev-parse --is-shallow-repository")), QStringLiteral("false"));
}

bool GitRepos::whileGitNeverAnswers(const QString& root, TimeLimit& limit,
                                    const std::function<void()>& inspect) {
    BlockedGitProbe::Project project(root, BlockedGitProbe::Kind::configFifo, QFileInfo(root).path());
    if (!project.ready) return false;
    limit.setForTesting(2);
    const auto lifted = qScopeGuard(&Fixture::liftTimeLimits);
    QElapsedTimer clock;
    clock.start();
    inspect();
    return clock.elapsed() >= 1000;
}

CleanupEntry GitRepos::entryFor(const QString& repository) {
    CleanupEntry entry;
    entry.path = repository + QStringLiteral("/.git");
    entry.label = QStringLiteral("repo");
    entry.size = 200'000'000;
    entry.blocked = QStringLiteral("set by the scanner");
    return entry;
}

QString manyCommits(int count) {
    // Two processes in all, whatever the count: `message` prints into the
    // stream itself, its end marked by a line of its own.
    return QStringLiteral(
               "(( $+functions[message] )) || message() { print -r -- \"c$1\"; }\n"
               "h=$(git symbolic-ref HEAD)\n"
               "for i in {1..%1}; do print -r -- \"commit $h\";"
               " print -r -- \"committer Test Person <person@example.invalid> $((1700000000 + i)) +0000\";"
               " print -r -- 'data <<END-OF-MESSAGE'; message $i; print -r -- END-OF-MESSAGE;"
               " done | git fast-import --quiet\n")
        .arg(count);
}

ScopedEnvironment::ScopedEnvironment(const QStringList& settings) {
    for (const QString& setting : settings) {
        const QByteArray name = setting.section(QLatin1Char('='), 0, 0).toUtf8();
        saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        if (setting.contains(QLatin1Char('=')))
            qputenv(name, setting.section(QLatin1Char('='), 1).toUtf8());
        else
            qunsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved.crbegin(); it != saved.crend(); ++it)
        it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
}

ProjectInfo commandLineFacts(const QString& dir) {
    const QString script = QStringLiteral(R"sh(print -r -- "C=$(git rev-list --count HEAD 2>/dev/null)"
print -r -- "R=$(git remote get-url origin 2>/dev/null || git remote | head -1)"
print -r -- "D=$(git status --porcelain 2>/dev/null | head -500 | wc -l | tr -d ' ')"
print -r -- "U=$(git rev-list --count @{u}..HEAD 2>/dev/null)"
print -r -- "L=$(git log -1 --format=%ct 2>/dev/null)"
print -r -- "F=$(git log --reverse --format=%ct 2>/dev/null | head -1)"
print -r -- "A=$(git log -300 --format='%an %ae%n%b' 2>/dev/null | grep -ciE '%1')")sh")
                               .arg(GitProbe::agentPattern());
    QHash<QString, QString> facts;
    for (const QString& line : Fixture::zsh(dir, script).output.split(QLatin1Char('\n')))
        if (const auto pair = GitProbe::fact(line)) facts.insert(pair->first, pair->second);
    const auto number = [&](const char* key) -> std::optional<int> {
        bool ok = false;
        const int value = facts.value(QLatin1String(key)).toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    ProjectInfo info;
    info.isGit = true;
    info.commits = number("C");
    if (facts.contains(QStringLiteral("R")))
        info.remote = GitProbe::withoutCredentials(facts.value(QStringLiteral("R")));
    info.uncommitted = number("D").value_or(0);
    info.unpushed = number("U");
    info.lastCommit = GitProbe::secondsDate(facts.value(QStringLiteral("L")));
    info.firstCommit = GitProbe::secondsDate(facts.value(QStringLiteral("F")));
    info.aiCommits = number("A").value_or(0);
    return info;
}
