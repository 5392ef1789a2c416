#pragma once

#include "model/Shell.h"

// The desktop Trash of the freedesktop.org specification: a file in home goes to
// ~/.local/share/Trash, one on another file system to that volume's
// ".Trash-<uid>" folder. The ".trashinfo" record is written before the move and
// nothing already in the Trash is ever overwritten.
namespace Trash {
// Moves `path` to the Trash; `output` holds the reason when it fails.
Shell::RunResult moveToTrash(const QString& path);
} // namespace Trash
