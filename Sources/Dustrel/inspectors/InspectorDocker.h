#pragma once

#include "model/Models.h"

#include <QJsonObject>

// Docker objects as judged entries, built from the JSON lines of the docker
// listings; running the listings is kept apart in Inspector::docker().
namespace DockerListing {

// The zsh script that runs one docker command with the tool folders first on the search path.
QString script(const QString& command);
// The JSON objects of a listing's output, one per line; other lines are skipped.
QList<QJsonObject> objects(const QString& output);
// Whether the daemon test's output names a server version. Only the last line
// counts: a login profile may print its own lines before it.
bool answered(bool ok, const QString& output);

CleanupEntry container(const QJsonObject& object);
// `idShared`: the image listing shows the same id under other tags.
CleanupEntry image(const QJsonObject& object, const QStringList& containerImages, bool idShared);
CleanupEntry volume(const QJsonObject& object);
CleanupEntry fallbackVolume(const QJsonObject& object);
std::optional<CleanupEntry> buildCache(const QJsonObject& diskUsage);

// Every entry from the four listings, largest first; `volumes` is only read
// when the disk-usage listing gave nothing.
QList<CleanupEntry> entries(const QList<QJsonObject>& containers, const QList<QJsonObject>& images,
                            const QList<QJsonObject>& diskUsage, const QList<QJsonObject>& volumes);

} // namespace DockerListing
