#pragma once

#include "model/Models.h"

// Simulator devices as judged entries, from the device list of `simctl list devices -j`.
namespace SimulatorList {

// "com.apple.CoreSimulator.SimRuntime.iOS-17-2" gives "iOS 17.2".
QString runtimeText(const QString& key);
// "com.apple.CoreSimulator.SimDeviceType.iPhone-15-Pro" gives "iPhone 15 Pro".
QString deviceTypeText(const QString& identifier);
// Every device of the list, judged and largest first; nothing when the list is malformed.
QList<CleanupEntry> entries(const QByteArray& json, int idleDays);

} // namespace SimulatorList
