#pragma once

#include <QString>
#include <optional>

// Small files read whole by the inspectors and the advice rules.
namespace TextFile {
// The file's text, or nothing when it cannot be read or is not valid UTF-8.
std::optional<QString> readUtf8(const QString& path);
} // namespace TextFile
