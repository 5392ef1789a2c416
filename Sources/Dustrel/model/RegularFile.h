#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads small files whole: only regular files, opened without blocking and
// read up to a limit, so that a FIFO, a device or a link to one anywhere a file
// is expected is refused at once instead of hanging or filling memory.
namespace RegularFile {

struct Read {
    std::optional<QByteArray> bytes;
    QString error; // why nothing was read, when `bytes` is empty
};

// Limits of the files read whole: a catalogue named on the command line or
// shipped, the cached signed catalogue (base64 of at most
// SignedRulesCatalog::maxRulesBytes), and the small text files tools leave.
constexpr qint64 catalogueLimit = 16'000'000;
constexpr qint64 cachedCatalogueLimit = 4'000'000;
constexpr qint64 smallFileLimit = 4'000'000;

// The whole file at `path` (raw bytes, as PathUtil::encodeName gives them),
// or an error when it is missing, not a regular file (after links), larger
// than `maxBytes` or unreadable. A path starting ":/" names a resource
// compiled into the program.
Read read(const QString& path, qint64 maxBytes);

} // namespace RegularFile
