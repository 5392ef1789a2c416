#pragma once

#include "model/Models.h"

// The history-shrink inspection of one repository: the state script, what its
// output says, and the command that cuts a fully pushed history down.
namespace GitHistory {

struct State {
    QHash<QString, QString> facts; // B, R, C, S, D, T, W, L, O, K, H, P
    QStringList neverPushed;       // N lines, in output order
    QStringList unpushed;          // U lines ("branch:count"), in output order
    QStringList localTags;         // G lines: tags whose commit no branch of origin holds
};

QString stateScript(const QString& repository);
State parse(const QString& output);
// "on host/owner/repo · 12 commits · branch main".
QString summary(const State& state);
// Why the history cannot be shrunk safely; empty when it can.
QStringList blockers(const State& state);
QString shrinkCommand(const QString& repository);
// The entry rewritten from the state of its repository.
CleanupEntry judged(const CleanupEntry& entry, const State& state);

} // namespace GitHistory
