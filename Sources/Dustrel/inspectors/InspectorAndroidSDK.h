#pragma once

#include "inspectors/ProjectNeeds.h"
#include "model/Models.h"

#include <QHash>

// The Android SDK's package folders as judged entries.
namespace AndroidSDK {

// The key=value grammar of source.properties and the virtual devices' .ini files.
QHash<QString, QString> parseIni(const QString& text);
// The names in a folder in listing order, those beginning with "." left out.
QStringList visibleNames(const QString& folder);
// A family folder's children, hidden names dropped, in code-point order of the name.
QStringList dirs(const QString& root, const QString& family);
// Every package entry of the SDK at root, judged, with dates but without sizes.
QList<CleanupEntry> packages(const QString& root, const ProjectNeeds& needs, int virtualDevices);
// Entries given the sizes measured for them in order; empty ones dropped, largest first.
QList<CleanupEntry> sized(QList<CleanupEntry> entries, const QList<qint64>& sizes);
// Measures every entry in one batch, then `sized`.
QList<CleanupEntry> measured(const QList<CleanupEntry>& entries);
// Where the packages of the SDK at `root` are named: the root resolved once,
// written as one of the item's own places (its entries' paths) when it resolves
// to the same folder, else the resolved folder; `root` itself when it does not
// resolve.
QString place(const QString& root, const QStringList& itemPlaces);
// A file or folder exists at the path (a dangling link does not count).
bool exists(const QString& path);

} // namespace AndroidSDK
