#pragma once

#include <QString>
#include <QStringList>

// How every git call for a project is started: on the project's own repository
// and no other. Git looks for the repository in the project's folder alone (not
// in a folder above it, so a nested clone git no longer accepts is never read
// as the outer one), with the project's folder as the work tree, and ignores
// the variables that would point it at another repository, another index or
// other objects. What git checks before it trusts a repository (who owns it)
// still holds.
namespace GitCall {

// The variables that name a repository or what git reads as its contents:
// git's own list of repository-local variables, and the ones that steer its
// search for a repository. The user's own settings (global config, the ssh
// command that reaches origin) stay.
QStringList repositoryVariables();

// The program and arguments that run git with `command` for the repository at
// `root`, without a shell in between.
QString program();
QStringList arguments(const QString& git, const QString& root, const QStringList& command);

// The zsh lines a git script for the repository at `root` starts with: into the
// folder (running `onFailure` when that fails) and the same environment as above.
QString scriptStart(const QString& root, const QString& onFailure = QStringLiteral("exit 1"));

} // namespace GitCall
