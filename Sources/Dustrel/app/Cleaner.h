#pragma once

#include "model/Models.h"
#include "model/Shell.h"

// The blocking work of cleaning on the disk. No model state; any thread.
namespace Cleaner {
// Cleans one item: Trash moves for Trash items, administrator rights for items
// outside home, zsh for the rest.
Shell::RunResult run(const CleanupItem& item, const QStringList& lines);
// Deletes one path for good.
Shell::RunResult remove(const QString& path);
// Runs a child program to its end, standard output and error together; the
// last 12 non-empty lines are kept.
Shell::RunResult exec(const QString& executable, const QStringList& arguments);
} // namespace Cleaner
