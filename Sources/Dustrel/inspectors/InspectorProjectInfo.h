#pragma once

#include "inspectors/TimeLimit.h"
#include "model/Models.h"

#include <QHash>
#include <optional>
#include <utility>

// The git calls behind a project's facts, kept apart from running them so the
// arguments and the reading of their output can be checked on their own.
namespace GitProbe {

// One "K=value" line of a git script: key and value, or nothing when either is empty.
std::optional<std::pair<QString, QString>> fact(const QString& line);
// Seconds since 1970 (possibly fractional) as a date.
OptDate secondsDate(const QString& text);
// A remote address without the user name, query or fragment, any of which may carry a token.
QString withoutCredentials(const QString& url);

// The zsh function `fact KEY VALUE` that the git scripts print their facts
// with: one "KEY=VALUE" line, line breaks removed from the value.
QString factFunction();

// The line a git script starts with: none of its git calls takes optional
// locks, so reading a repository never writes into it (a status would store
// the file times it refreshed in the index, and meet the user's own git on
// its lock).
QString withoutOptionalLocks();

// Projects whose facts are read at once. Measured on many small repositories,
// the git calls' wall time stops falling at about four at once, while each one
// more costs CPU time and takes a core from the window.
int projectsAtOnce();

// Changed paths are counted up to this many.
constexpr int changeLimit = 500;
// The newest this many commits are searched for coding agents' marks.
constexpr int agentHistory = 300;

// Shared by the git calls of one project's facts; when it runs out the facts are unknown.
extern constinit TimeLimit timeLimit;

// The git program on the search path the application inherited; empty when there is none.
QString gitProgram();

// The words after "git" of each call; GitCall names the repository.
// `git status` in porcelain v2 with the branch header: the changed, staged and
// untracked paths, the commits ahead of the upstream and whether HEAD has a commit.
QStringList statusArguments();
// `git remote -v`: every remote with its addresses, sorted by name.
QStringList remoteArguments();
// `git log -z` of the newest commits, each as its commit time, a line with the
// author's name and e-mail, and the message body. One commit more than the
// agent history is asked for, to tell whether the history goes on.
QStringList recentArguments();
// `git log` of every commit's time, newest first.
QStringList timesArguments();

struct Status {
    int uncommitted = 0;         // changed paths, up to changeLimit
    std::optional<int> unpushed; // commits ahead of the upstream; none without one
    bool hasCommits = false;     // HEAD names a commit
};
Status readStatus(const QString& output);

// The user's and the system's config files git reads beside the repository's,
// as the environment names them; nothing when they cannot be named. Files git
// might read are included rather than left out: one too many only sends the
// question to git. `git` is the program whose system config counts.
std::optional<QStringList> otherConfigFiles(const QString& git);

// The lines of `git remote -v` that `readRemote` reads, taken from the config
// files git would read for the repository at `root` instead of starting git;
// nothing when the files or the environment leave any doubt about git's answer
// (then git is asked). `git` is the program whose system config counts.
std::optional<QString> configuredRemotes(const QString& root, const QString& git);

// The remote the project is pushed to: the fetch address of "origin" (its name
// when it has no address), else the name of the first remote; nothing without
// remotes. Line breaks in an address are dropped.
std::optional<QString> readRemote(const QString& output);

struct History {
    int commits = 0;
    OptDate firstCommit;  // the last one git lists
    OptDate lastCommit;   // the first one git lists
    int aiCommits = 0;    // lines of the agent history that carry an agent's mark
    bool complete = true; // every commit was listed
};
// The output of `recentArguments`.
History readRecent(const QString& output);
// The output of `timesArguments`: the count and both dates (the agent count stays).
void readTimes(History& history, const QString& output);

// The extended regular expression of those marks.
QString agentPattern();
// Whether one line of a commit's author line or body carries a coding agent's
// mark (case does not matter).
bool isAgentLine(const QString& line);

// The coding agents whose marker files exist in the root or whose path fragment it contains.
QStringList agentTools(const QString& root, const QList<AIMarker>& markers,
                       const QList<AILocation>& locations);

} // namespace GitProbe
