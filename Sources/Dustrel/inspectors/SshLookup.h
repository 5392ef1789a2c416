#pragma once

#include "inspectors/TimeLimit.h"

#include <QString>
#include <QStringList>
#include <optional>

// Where ssh connects for a host name, as ssh itself tells (`ssh -G`), with the
// config options of the ssh command git uses.
namespace SshLookup {

// How long `ssh -G` (and the git call that reads the ssh command) may take;
// cut off, ssh cannot say.
extern constinit TimeLimit timeLimit;

// The host `ssh -G` prints; std::nullopt when a ProxyCommand decides where the
// connection goes, or the output names no host.
std::optional<QString> destination(const QString& output);

// The options of an ssh command line (core.sshCommand, GIT_SSH_COMMAND) that
// change which config ssh reads: -F and -o.
QStringList configOptions(const QString& command);

// The host ssh connects to for `host` when git reaches origin for the
// repository at `repository` (empty: git's ssh command from the environment
// alone); the host itself where no ssh is installed; std::nullopt when ssh
// cannot say.
std::optional<QString> hostFor(const QString& host, const QString& repository);

} // namespace SshLookup
