#pragma once

#include "model/Models.h"

#include <QString>

// Pieces of the item assembly that decide by size or time alone.
namespace CatalogItems {

constexpr qint64 itemFloor = 20'000'000;        // smallest listed item
constexpr qint64 gitHistoryFloor = 150'000'000; // smallest .git folder worth shrinking
constexpr double packGraceSeconds = 7200;       // a younger temporary pack may still be written

// The folder of the default model registry in the Ollama model store.
extern const char* const defaultOllamaRegistry;

// Model name of a manifest at `relative` below the store's "manifests" folder,
// or nothing when the path has fewer than four parts.
std::optional<QString> ollamaModelName(const QString& relative);

// Declared size of a model manifest (its layers and config), 0 for anything unreadable.
qint64 ollamaDeclaredSize(const QByteArray& json, bool* ok);

// A temporary git pack entry; `modified` is the file's modification time when known.
CleanupEntry packEntry(const QString& path, qint64 size, const OptDate& modified, const QDateTime& now);

// The hint of a catalogue item: the catalogue's, else the largest entry's path.
QString catalogueHint(const std::optional<QString>& hint, const QList<CleanupEntry>& entries);

} // namespace CatalogItems
