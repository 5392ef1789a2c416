#pragma once

#include <QString>

namespace Volume {
// Bytes free to an unprivileged user on the volume that holds `path`; 0 when
// the path cannot be read.
qint64 free(const QString& path);
} // namespace Volume
