#pragma once

#include "model/Models.h"

#include <QStringList>

// The text report of a scan that `--dump` prints.
namespace DumpReport {

// The report's lines, without line feeds.
QStringList lines(const ScanResult& result);

// A name, title or hint as one piece of a line: a backslash and every character
// that could end or split the line are written as backslash escapes (\n, \t,
// \u{1b}, \x{ff} for a byte of a name that is not UTF-8); the rest as it is.
QString escaped(const QString& text);

// A path as a quoted string literal: escaped, with a backslash before " and ' too.
QString quoted(const QString& text);

} // namespace DumpReport
