#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Quoting for zsh, running a child program with a time-out, the tool search path.
//
// Every child process of the program goes through Shell::run. Tests replace the
// pieces that reach outside the process:
//  - Shell::setRunner swaps the function behind Shell::run, so an inspector can be
//    fed recorded output without starting anything;
//  - Shell::setToolPathForTesting swaps the text of Shell::toolPath, so a folder
//    holding a fake `docker` comes first on a command's search path;
//  - Shell::setXcrunPathForTesting swaps the path of the `xcrun` program, so a fake
//    script answers for it.
// Each setter given an empty value restores the real behaviour.
namespace Shell {

struct RunResult {
    bool ok = false;
    QString output;
};

// One shell word in double quotes; the home prefix is written "$HOME". Bytes of a
// name that is not UTF-8 (kept by PathUtil::decodeName) are written $'\xNN'
// between the quoted pieces, so the word is plain text and names the real file.
QString quote(const QString& path);

// "rm -rf" that stays on the file system of each argument and never removes a
// mount point or "/", followed by a space: every removal the program writes
// begins with it.
QString removeCommand();

// A command text whose every `rm` command (the command word of a simple command,
// not a word inside quotes nor an argument such as `ollama rm`) carries the
// options of removeCommand(), so that no removal crosses into a folder mounted
// below its arguments. Text that already carries them is left as it is. A
// `chmod -R MODE PATHS…` command, which readies a tree for its removal, becomes
// a find that stays on the file system of its paths in the same way; when one
// of its paths is no absolute path (find would take "-delete" for an action),
// the whole command becomes refusalLine(). Both, and every `mv` command, run
// behind MountTable::shellGuard(): a folder mounted from the same disk has the
// same device number, so the options alone do not see it.
QString confineRemovals(const QString& command);

// A line that does nothing but say why something is skipped, on standard
// error, and fail.
QString refusalLine(const QString& reason);

// Runs `executable` with `arguments`, standard input the null device, standard
// error discarded; blocks until the child ends or `timeout` seconds pass. The
// arguments become bytes through PathUtil::encodeName, so a path from a scan
// reaches the child as the name it is.
// `ok` is true when the child exited with status 0; `output` is its standard
// output as UTF-8 (invalid bytes replaced), or the reason a launch failed.
// The child leads its own process group. At the time-out the whole group is
// asked to terminate, and killed outright shortly after if it has not ended;
// reading stops then even if a process outside the group still holds the
// output pipe open, so the call never waits much beyond its time-out. The
// child's group is also ended when the program ends (ProcessRunner::endChildren).
// `environment` changes the inherited environment for the child alone
// ("NAME=value" sets, "NAME" removes).
RunResult run(const QString& executable, const QStringList& arguments, double timeout,
              const QStringList& environment = {});

// The real process runner behind run(), for a replacement runner that wants to
// fall through to it for some commands.
RunResult runProcess(const QString& executable, const QStringList& arguments, double timeout,
                     const QStringList& environment = {});

using Runner = std::function<RunResult(const QString& executable, const QStringList& arguments,
                                       double timeout, const QStringList& environment)>;
// Replaces the runner behind run() for every thread; an empty function restores
// runProcess.
void setRunner(Runner runner);

// The tool folders joined by ":", computed once. "$HOME" stays as written: the
// text is only used inside zsh command lines, in front of the search path.
QString toolPath();
// Replaces toolPath() (for tests); std::nullopt restores the built-in list.
void setToolPathForTesting(std::optional<QString> path);

// The path of the `xcrun` program ("/usr/bin/xcrun").
QString xcrunPath();
// Replaces xcrunPath() (for tests); std::nullopt restores the built-in path.
void setXcrunPathForTesting(std::optional<QString> path);

} // namespace Shell
