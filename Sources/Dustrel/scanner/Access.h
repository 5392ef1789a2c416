#pragma once

#include <QStringList>
#include <functional>

// Whether the program may read everything below home. Linux has no such
// permission gate, so the answer is "granted" unless a test puts in its own probe.
namespace Access {

bool hasFullDiskAccess();

// True when one of the files, tried in order, opens read-only.
bool canOpenAny(const QStringList& files);

// The files whose opening shows the permission, in the order they are tried.
QStringList probeFiles();

// Replaces the probe; an empty function restores the default answer.
void setProbe(std::function<bool()> probe);

} // namespace Access
