#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The remotes of a repository read from its git config text, the way git itself
// reads them, so that most repositories need no `git remote -v`. Every reading
// that git might make differently gives nothing, and the caller asks git.
namespace GitConfigRemotes {

struct Remote {
    QByteArray name;
    QList<QByteArray> urls;           // in the order of the file
    std::optional<QByteArray> filter; // the partial clone filter
};

// The remotes a repository's own config defines, in order of first mention;
// nothing when the text is not certain to give git's answer: includes, address
// rewriting, per-worktree config, or any setting of a remote that git might
// refuse or read differently.
std::optional<QList<Remote>> repositoryRemotes(const QByteArray& text);

// Whether a config git reads besides the repository's own (user, system)
// leaves the remotes as the repository defines them: no includes, no address
// rewriting and no remote settings.
bool leavesRemotesAlone(const QByteArray& text);

// The lines `git remote -v` prints that name each remote and its fetch address,
// sorted by name as git sorts them (the push lines are left out).
QString listing(QList<Remote> remotes);

} // namespace GitConfigRemotes
