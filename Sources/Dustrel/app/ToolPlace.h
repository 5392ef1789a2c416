#pragma once

#include "inspectors/TimeLimit.h"
#include "model/Models.h"

#include <QString>
#include <QStringList>
#include <optional>

// Where a tool cleans. A tool empties its own configured place (pip's cache-dir,
// npm's cache, GOMODCACHE), which need not be the place that was measured: it
// is asked first, when its line runs, and runs only when it names measured
// places. The table says how to ask each tool; the asking is zsh text, the
// same for the runner and the exported script.
namespace ToolPlace {

// How to ask a tool where it cleans: the command that prints its place, and
// how to read the answer, a word the shell function knows:
//  "path"        each line is a place;
//  "below:NAME"  each line is a folder, and its NAME is the place;
//  "versioned"   each line is a place, or a "v<number>" folder in the place;
//  "list"        the "- PATH" lines of a YAML list are the places.
struct Query {
    QString ask;
    QString reading;
    friend bool operator==(const Query&, const Query&) = default;
};

// Whether the tool's work is a place on disk at all: containers, images and
// simulator devices are not, and such a tool is not asked.
bool cleansPlaces(const ToolCommand& command);

// How to ask the tool of `command` where its run line cleans; nothing when no
// way is known.
std::optional<Query> query(const ToolCommand& command);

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
