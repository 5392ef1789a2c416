#pragma once

#include "inspectors/GitOrigin.h"
#include "inspectors/TimeLimit.h"
#include "model/Models.h"

// The history-shrink inspection of one repository: the state script, what its
// output says, and the command that cuts a fully pushed history down.
namespace GitHistory {

struct State {
    QHash<QString, QString> facts; // B, R, P, S, H, C, L, D, T, W, I, X, Y, V, O, K, F, M, J, E, Z, HR, MR, NF
    QStringList neverPushed;       // N lines, in output order
    QStringList otherRemote;       // Q lines: branches whose upstream is on another remote
    QStringList unpushed;          // U lines ("branch:count"), in output order
    QStringList localTags;         // G lines: tags whose commit no branch of origin holds
};

// `alternates` are the objects/info/alternates files the scan found: the
// repository of one that names this repository's objects borrows them.
QString stateScript(const QString& repository, const QStringList& alternates = {});
// How long the state script may run; cut off, the facts it did not print are unknown.
extern constinit TimeLimit timeLimit;
State parse(const QString& output);
// "on host/owner/repo · 12 commits · branch main".
QString summary(const State& state);
// Why the history cannot be shrunk safely; empty when it can.
QStringList blockers(const State& state,
                     const GitOrigin::ThisComputer& computer = GitOrigin::ThisComputer::current(),
                     const GitOrigin::Lookup& lookup = GitOrigin::Lookup::system());
// The command that shrinks the repository whose origin is at `origin`. It
// refuses unless origin still has that address, is known to be on another
// machine, answers and is not this repository, and no repository with one of
// the `alternates` files borrows this one's objects.
QString shrinkCommand(const QString& repository, const QString& origin, const QStringList& alternates = {},
                      const GitOrigin::ThisComputer& computer = GitOrigin::ThisComputer::current());
// The command that finishes a shrink stopped after its shallow fetch (the
// repository still bears the shrink's mark): the refspec narrowed, the reflogs
// dropped, the history collected.
QString finishCommand(const QString& repository, const QString& origin, const QStringList& alternates = {});
// The entry rewritten from the state of its repository.
CleanupEntry judged(const CleanupEntry& entry, const State& state, const QStringList& alternates = {},
                    const GitOrigin::ThisComputer& computer = GitOrigin::ThisComputer::current(),
                    const GitOrigin::Lookup& lookup = GitOrigin::Lookup::system());

} // namespace GitHistory
