#pragma once

#include "model/Models.h"
#include "scanner/Artifact.h"

// Pieces of the build-artifact items that work on text alone.
namespace ArtifactItems {

// The project folder an artifact belongs to: its parent, and for coding-agent
// worktrees the folder holding ".claude".
QString projectOf(const Artifact& artifact);

// The hint of a kind item, from its entries.
QString hint(const QList<CleanupEntry>& entries);

// Command that deletes a project's agent worktrees and, where the project is
// the top of a repository, lets that repository forget the worktrees that were
// inside them (and no others).
QString worktreeRemoval(const QString& worktrees, const QString& project);

} // namespace ArtifactItems
