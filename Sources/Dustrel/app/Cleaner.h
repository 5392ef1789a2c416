#pragma once

#include "model/Models.h"
#include "model/Shell.h"

#include <functional>
#include <optional>

// The blocking work of cleaning on the disk. No model state; any thread.
//
// Every child runs with standard input from /dev/null, standard output and
// error in one pipe, in a new session (its own process group, no terminal to
// prompt on) and for at most timeout() seconds; a child that leaves a process
// behind holding the pipe is not waited for once it has exited itself.
namespace Cleaner {
// Cleans one item: Trash moves for Trash items, administrator rights for items
// outside home, zsh for the rest.
Shell::RunResult run(const CleanupItem& item, const QStringList& lines);
// Deletes one path for good, unless it has a mount point at or below it or a
// folder on its way below home is a link, both looked at as it starts.
Shell::RunResult remove(const QString& path);
// Runs a child program to its end (or its time-out), standard output and error
// together; the last 12 non-empty lines are kept.
Shell::RunResult exec(const QString& executable, const QStringList& arguments);

// Whether a path may be removed or moved to the Trash at all: an absolute path
// without ".", ".." or empty components or a NUL that is neither "/" nor the
// home folder nor a folder above it.
bool isRemovableTarget(const QString& path);

// The texts zsh runs for an item's lines: as the user (the tool folders in
// front of PATH), and as administrator (the user's literal home folder as HOME,
// each line's leading "sudo " dropped, nothing else changed). Both define the
// mount guard the lines' removals run behind, and both fail when any line
// fails, not only the last.
QString userScript(const QStringList& lines);
QString adminScript(const QStringList& lines);

// The first lines of every zsh text the program writes: zsh's own options and
// word splitting, and none of the aliases and functions, whatever the user's
// startup files set.
QString shellDefaults();
// The functions the lines run behind (the mount and link guard, the Trash
// check, the question where a tool cleans), each under zsh's own options.
QString shellFunctions();

// The last `count` non-empty lines of a child's output, joined with line feeds.
QString lastLines(const QByteArray& output, int count = 12);

// Seconds a cleanup child may run before its process group is stopped.
double timeout();
void setTimeoutForTesting(std::optional<double> seconds);

// Runs a text with zsh as administrator and returns (ok, output). The real one
// is pkexec; tests replace it (an empty function restores pkexec).
using Elevate = std::function<Shell::RunResult(const QString& text)>;
void setElevateForTesting(Elevate elevate);
} // namespace Cleaner
