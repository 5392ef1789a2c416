#pragma once

#include "Fixture.h"
#include "inspectors/TimeLimit.h"
#include "model/Models.h"

#include <QList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

// Real repositories for the history tests: a bare "remote" with history on two
// branches and a tag, reached as if on another machine, and copies of one clone
// of it that each case changes.
class GitRepos {
public:
    bool setUp();
    // A copy of the clone; `script` then runs inside it. With clone options the
    // clone is made for the case.
    QString clone(const QString& script, const QString& cloneOptions = QString());
    // A new repository `name` below the temporary folder; `script` runs inside it.
    QString makeRepo(const QString& name, const QString& script);
    QString git(const QString& dir, const QString& args) const;
    static CleanupEntry entryFor(const QString& repository);
    // The shrink command for the repository and the origin it has now, whatever
    // an inspection would say.
    QString shrinkCommand(const QString& repository) const;
    // What a refused or stopped run must leave as it was: the refs (the
    // command's own namespace apart, which it clears), the submodules' refs,
    // origin's fetch refspec and the shallow state.
    QString kept(const QString& repository) const;
    // The refs of the command's own namespace.
    QString namespaceRefs(const QString& repository) const;
    // Those of `commits` that the repository at `holder` lacks.
    QStringList missingFrom(const QString& holder, const QStringList& commits) const;
    // A clone changed by the row's `setup`, inspected (blocked as `blocked`, empty for
    // "Fully pushed") and then shrunk by its command whatever the inspection
    // said: the command refuses with `message`, every commit that only exists
    // here is still here and no ref has changed.
    static void addSurviveColumns();
    void commitsOnlyHereSurvive();
    // A shrink stopped by the row's `signal` right after the git call whose arguments
    // hold `stopAt`: as it was when `asItWas`, else with the cut made and
    // nothing lost; the next inspection tags it `tag`.
    // A clone changed by the row's `setup` whose repository at `project` (below it) is
    // inspected and shrunk with `environment` set ("$OTHER" a fully pushed
    // clone beside it): both refuse for the reason `blocked` begins with, or
    // both shrink; the output of `untouched` and every commit only here stay.
    static void addAgreementColumns();
    void inspectionAndCommandAgree();
    static void addStopColumns();
    void stoppedRunLosesNothing();
    // `command` run as the runner runs it (its removals confined), with a git in
    // front of the real one that, right after each call whose arguments match
    // the zsh pattern `at`, runs the zsh `action` in the repository, outside the
    // command's environment: a pause between two of its steps.
    Fixture::Result runPausing(const QString& command, const QString& at, const QString& action) const;
    // Runs `inspect` on a new repository at `root` whose git never answers (its
    // config a FIFO nobody writes), with `limit` set to two seconds and lifted
    // again afterwards. False when the repository could not be made, or when
    // `inspect` returned within a second: it did not wait for git.
    static bool whileGitNeverAnswers(const QString& root, TimeLimit& limit,
                                     const std::function<void()>& inspect);
    // The address of a folder as if on another machine.
    static QString remoteAddress(const QString& folder);
    QString path() const { return tmp.path(); }
    QString remote;

private:
    QTemporaryDir tmp;
    int counter = 0;
};

// A script line that gives the repository an origin of its own ($o), a mirror
// of the shared remote, for the cases that change origin.
extern const QString ownOrigin;

// A zsh line that gives the current branch of a new repository `count` empty
// commits in one git call, the i-th committed at 1700000000 + i seconds with
// the message that `message i` prints (by default "c" and i).
QString manyCommits(int count);

// Sets environment variables ("NAME=value", or "NAME" to unset) and puts the
// old values back when it goes.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QStringList& settings);
    ~ScopedEnvironment();

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
};

// The facts of a project as the git command line tells them, one command or
// pipe per fact.
ProjectInfo commandLineFacts(const QString& dir);
