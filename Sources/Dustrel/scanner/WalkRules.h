#pragma once

#include "scanner/Artifact.h"

#include <QString>
#include <functional>
#include <optional>
#include <string_view>

// The decisions the walk takes about single names and sizes, apart from any I/O.
namespace WalkRules {

constexpr qint64 bigFileFloor = 20'000'000;      // noted at all
constexpr qint64 childFileFloor = 200'000'000;   // a leaf of the folder tree
constexpr qint64 largeFileFloor = 1'000'000'000; // listed as a large file

enum class BigFile { none, gitTempPack, largeFile, installer };

// Where a file of at least `bigFileFloor` bytes is noted. `parent` is the
// folder holding it; `allowLarge` whether large files are listed there.
BigFile classifyBigFile(const QString& path, qint64 size, const QString& parent, const QString& home,
                        bool allowLarge);

// Whether `relative` (a name inside the folder's parent, or a path below it)
// exists; only asked for the few names that need a look beside the folder.
using Exists = std::function<bool(const char* relative)>;

// The artifact kind of a folder named `name` whose parent is named `parentName`.
// `exists` is asked with paths relative to the parent.
std::optional<ArtifactKind> detectArtifact(std::string_view name, std::string_view parentName,
                                           const Exists& exists);

// Whether a subfolder named `name` is left out of the walk without full access.
bool isPrivateLibrary(std::string_view name);

} // namespace WalkRules
