#pragma once

#include "Fixture.h"
#include "model/Models.h"

#include <QTemporaryDir>

// Real repositories for the history tests: a bare "remote" with history on two
// branches and a tag, and clones of it that each case changes.
class GitRepos {
public:
    bool setUp();
    // A fresh clone; `script` then runs inside it.
    QString clone(const QString& script, const QString& cloneOptions = QString());
    QString git(const QString& dir, const QString& args) const;
    static CleanupEntry entryFor(const QString& repository);
    QString path() const { return tmp.path(); }
    QString remote;

private:
    QTemporaryDir tmp;
    int counter = 0;
};
