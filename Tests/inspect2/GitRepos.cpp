#include "GitRepos.h"

#include "inspectors/InspectorGitHistory.h"
#include "inspectors/InspectorProjectInfo.h"

#include <QDebug>
#include <QDir>

const QString ownOrigin =
    QStringLiteral("o=$PWD.origin.git; git clone -q --mirror \"$(git remote get-url origin)\" $o;"
                   "git remote set-url origin ssh://origin.invalid$o;");

QString GitRepos::remoteAddress(const QString& folder) {
    return QStringLiteral("ssh://origin.invalid") + folder;
}

bool GitRepos::setUp() {
    if (!tmp.isValid()) return false;
    Fixture::useTestGitConfig(tmp.path());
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
                                          " git submodule --quiet foreach --recursive 'git for-each-ref';"
                                          " git config --local --get-all remote.origin.fetch;"
                                          " git rev-parse --is-shallow-repository"));
}

QString GitRepos::namespaceRefs(const QString& repository) const {
    return git(repository, QStringLiteral("for-each-ref refs/dustrel/"));
}

CleanupEntry GitRepos::entryFor(const QString& repository) {
    CleanupEntry entry;
    entry.path = repository + QStringLiteral("/.git");
    entry.label = QStringLiteral("repo");
    entry.size = 200'000'000;
    entry.blocked = QStringLiteral("set by the scanner");
    return entry;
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
