#pragma once

#include "model/Models.h"

#include <QStringList>

// The text report of a scan that `--dump` prints.
namespace DumpReport {

// The report's lines, without line feeds.
QStringList lines(const ScanResult& result);

// A path as a quoted string literal: backslash before " ' and \, escapes for
// control characters.
QString quoted(const QString& text);

} // namespace DumpReport
