#include "GitRepos.h"

#include <QDebug>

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
)"));
    if (r.status != 0) qWarning("%s", qPrintable(r.output));
    return r.status == 0;
}

QString GitRepos::clone(const QString& script, const QString& cloneOptions) {
    const QString name = QStringLiteral("clone%1").arg(++counter);
    const auto r = Fixture::zsh(tmp.path(), QStringLiteral("set -e\ngit clone -q %1 file://%2 %3\ncd %3\n%4")
                                                .arg(cloneOptions, remote, name, script));
    if (r.status != 0) qWarning("%s", qPrintable(r.output));
    return tmp.path() + QLatin1Char('/') + name;
}

QString GitRepos::git(const QString& dir, const QString& args) const {
    return Fixture::zsh(dir, QStringLiteral("git ") + args).output.trimmed();
}

CleanupEntry GitRepos::entryFor(const QString& repository) {
    CleanupEntry entry;
    entry.path = repository + QStringLiteral("/.git");
    entry.label = QStringLiteral("repo");
    entry.size = 200'000'000;
    entry.blocked = QStringLiteral("set by the scanner");
    return entry;
}
