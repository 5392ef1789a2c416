#pragma once

#include "model/Models.h"

// Android virtual devices, system images and the SDK Manager's download cache.
namespace AndroidEmulators {

// A device's image key: its "image.sysdir.1" without leading and trailing "/".
QString imageKey(const QString& sysdir);
// The detail of a device: Android release, flavour and hardware profile, those that exist.
QString deviceDetail(const QString& imageKey, const std::optional<QString>& hardware);
// Every entry of the devices under `home` and the images of the SDK at `root`,
// judged, with dates but without sizes.
QList<CleanupEntry> entries(const QString& home, const QString& root, int idleDays);

} // namespace AndroidEmulators
