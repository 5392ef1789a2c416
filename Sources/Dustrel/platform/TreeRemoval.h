#pragma once

#include "model/Shell.h"
#include "platform/ParentFolder.h"

// Deletes a name of a held folder for good, with everything below it when it is
// a folder, by descriptors only: no link is followed and no name is looked up
// again from the top, so what goes is what lies in that folder now. Nothing on
// another file system is entered (a mount point, a bind mount of the same disk
// included): the folder holding it stays, and the removal fails. A folder of
// the user's that lacks the owner's read, write or search permission is given
// them before it is emptied, as rm's usual second try would.
namespace TreeRemoval {
// ok when the name is gone (or was not there); otherwise the last lines of
// what could not be removed, each "~/path: reason".
Shell::RunResult remove(const ParentFolder& parent);
} // namespace TreeRemoval
