#pragma once

#include "inspectors/TimeLimit.h"
#include "model/Models.h"

#include <QString>
#include <QStringList>

// Where a tool cleans. A tool empties its own configured place (pip's cache-dir,
// npm's cache, GOMODCACHE), which need not be the place that was measured: it
// is asked first, when its line runs, and runs only when it names measured
// places. The table says how to ask each tool; the asking is zsh text, the
// same for the runner and the exported script.
namespace ToolPlace {

// Whether the tool's work is a place on disk at all: containers, images and
// simulator devices are not, and such a tool is not asked.
bool cleansPlaces(const ToolCommand& command);

// The condition that follows "command -v TOOL >/dev/null 2>&1" in the line
// that decides whether the tool runs: " && " and a call of the shell function
// with the measured places, or empty for a tool that is not asked.
QString condition(const ToolCommand& command, const QStringList& places);

// The definition of the shell function behind condition(). It asks the tool
// for at most the given seconds; each place it names that exists must be one
// of the measured places (the same folder on disk) and pass the mount and link
// guards, and at least one must. Otherwise it says why on standard error and
// fails.
QString shellFunction();

// Seconds a tool has to say where it cleans.
extern constinit TimeLimit askLimit;

} // namespace ToolPlace
