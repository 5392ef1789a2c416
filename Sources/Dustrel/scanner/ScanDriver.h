#pragma once

#include <QString>

// Fixed choices of the scan driver, apart from the I/O.
namespace ScanDriver {

// Walking workers for a machine with `processors` active processors.
int workerCount(int processors);

// Expands "~" and "~/..." in a catalogue pattern against `home`.
QString resolve(const QString& pattern, const QString& home);

// Whether a job below home may list artifacts and large files: its first
// component below home is neither "Library" nor hidden.
bool allowsDetection(const QString& jobPath, const QString& home);

} // namespace ScanDriver
