#pragma once

#include <QString>
#include <QStringList>

// How every git call for a project is started: on the project's own repository
// and no other. The first call lets git find the repository in the project's
// folder, so that what git checks before it trusts a repository (who owns it)
// holds, and is refused unless it found the project's own; every later call is
// told the repository (the project's ".git") and the work tree (the project's
// folder), so a nested clone git no longer accepts is never read as the outer
// one, whatever the folder's path holds. Git ignores the variables that would
// point it at another repository, another index or other objects.
namespace GitCall {

// The variables that name a repository or what git reads as its contents:
// git's own list of repository-local variables, and the ones that steer its
// search for a repository. The user's own settings (global config, the ssh
// command that reaches origin) stay.
QStringList repositoryVariables();

// The arguments after the git program that run `command` for the repository at
// `root`, and the changes to the inherited environment git runs with: both are
// set on the git process itself, with no program in between.
QStringList arguments(const QString& root, const QStringList& command);
QStringList environment(const QString& root);
// The environment of a call that lets git find the repository in the
// project's folder alone, as it finds one: only then does it check who owns
// it. The first call on a repository is made so; once it has answered from
// the project's own git folder, the others name it.
QStringList searchEnvironment(const QString& root);

// The zsh lines a git script for the repository at `root` starts with: into the
// folder (running `onFailure` when that fails) and the search environment.
QString scriptStart(const QString& root, const QString& onFailure = QStringLiteral("exit 1"));
// The zsh line that names the repository for every later git call of a script.
QString nameRepository();

// A zsh function `ownGitFolder` that prints the real path of the git folder the
// project's ".git" is or names: what `git rev-parse --absolute-git-dir` must
// print for the chosen repository.
QString ownGitFolderFunction();

} // namespace GitCall
