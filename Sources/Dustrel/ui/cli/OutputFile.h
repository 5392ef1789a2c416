#pragma once

#include <QByteArray>
#include <QString>

// Files the command-line modes write, named by operands: the path is turned
// into bytes by PathUtil::encodeName, so a name that is not UTF-8 is written
// as the name it is.
namespace OutputFile {

// Writes `bytes` as the whole file at `path`. The data goes into a new file
// beside it first, which then replaces `path`, so a failed write leaves no
// partial file. False when nothing was written, with errno telling why.
bool write(const QString& path, const QByteArray& bytes);

// Flushes standard output. False when a line printed on it was not written
// (a full disk, a closed pipe), which is then said on standard error.
bool flushStandardOutput();

// Makes the folder `path` and the folders above it that are missing.
bool makeFolders(const QString& path);

} // namespace OutputFile
