#pragma once

#include "model/Models.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

// The choice of the active catalogue among the --rules file, the shipped and
// the downloaded catalogue. The process's own inputs are behind a seam so the
// choice can be tested without the real arguments, files or standard error.
namespace RulesSelection {

struct Inputs {
    QStringList arguments;                              // argument 0 included
    std::function<std::optional<QString>()> bundledURL; // the shipped catalogue's path
    std::function<std::optional<Rules>()> downloaded;   // the verified cache
    std::function<void(const QString& line)> report;    // one diagnostic line, no line break
};

// Never fails: the empty catalogue of source none is the last resort.
Rules choose(const Inputs& inputs);

// Reads a whole file; nothing with `error` set when it cannot be read.
std::optional<QByteArray> readFile(const QString& path, QString& error);

// The text of a parse failure as the diagnostics show it.
QString describe(const std::exception& error);

// The real inputs of this process.
Inputs processInputs();

} // namespace RulesSelection
