#pragma once

#include "model/Models.h"

#include <QString>
#include <optional>

// What the paths of a cleanup are on disk, checked when its lines are written
// and again just before they run: the text of a path may be allowed while a
// link on its way makes it name something else. Each check returns nothing to
// allow and a reason to refuse.
namespace RulesPolicy {

// An absolute path (any other text names no place and is allowed here):
// refused when a folder on its way below `home` is a link, when what it is with
// every link resolved is home, a folder above it, or a protected or private
// place (checkExpandedPath), when it holds a NUL, or when it can't be looked at.
// A path that does not exist is allowed: there is nothing to act on.
std::optional<QString> checkOnDisk(const QString& path, const QString& home);

// A command line: refused when a word between double quotes that names a path
// ("$HOME", "$HOME/…" or absolute) fails checkOnDisk. The reason starts with
// the word as written.
std::optional<QString> checkLineOnDisk(const QString& line, const QString& home);

// A tool command as it is about to be written or run: no control character in
// it, its run and fallback lines pass checkLineOnDisk, and a manual step (shown,
// never run: ToolCommand::isManual) only tells the user.
std::optional<QString> checkCommandOnDisk(const ToolCommand& command, const QString& home);

// An entry's path and its own command. The reason starts with the entry's "~"
// path or the command's word.
std::optional<QString> checkEntryOnDisk(const CleanupEntry& entry, const QString& home);

// Every place a cleanup of `item` acts on: the path and the own command of each
// entry that is not blocked, and the item's command. The reason starts with the
// entry's "~" path or the command's word.
std::optional<QString> checkItemOnDisk(const CleanupItem& item, const QString& home);

} // namespace RulesPolicy
