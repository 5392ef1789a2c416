#pragma once

#include "inspectors/GitOrigin.h"
#include "inspectors/TimeLimit.h"
#include "model/Models.h"

// The history-shrink inspection of one repository: the state script, what its
// output says, and the command that cuts a fully pushed history down.
namespace GitHistory {

struct State {
    QHash<QString, QString> facts; // B, R, P, S, H, C, L, D, T, W, I, X, Y, V, O, K, F, E, Z
    QStringList neverPushed;       // N lines, in output order
    QStringList unpushed;          // U lines ("branch:count"), in output order
    QStringList localTags;         // G lines: tags whose commit no branch of origin holds
};

QString stateScript(const QString& repository);
// How long the state script may run; cut off, the facts it did not print are unknown.
extern constinit TimeLimit timeLimit;
State parse(const QString& output);
// "on host/owner/repo · 12 commits · branch main".
QString summary(const State& state);
// Why the history cannot be shrunk safely; empty when it can.
QStringList blockers(const State& state,
                     const GitOrigin::ThisComputer& computer = GitOrigin::ThisComputer::current());
// The command that shrinks the repository whose origin is at `origin`. It
// refuses unless origin still has that address, and so is on another machine.
QString shrinkCommand(const QString& repository, const QString& origin,
                      const GitOrigin::ThisComputer& computer = GitOrigin::ThisComputer::current());
// The entry rewritten from the state of its repository.
CleanupEntry judged(const CleanupEntry& entry, const State& state,
                    const GitOrigin::ThisComputer& computer = GitOrigin::ThisComputer::current());

} // namespace GitHistory
