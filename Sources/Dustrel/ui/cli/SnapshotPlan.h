#pragma once

#include "app/AppModel.h"

#include <QStringList>
#include <functional>
#include <optional>

// The parts of the --snapshot, --export-icons and --snapshot-disk-legend modes
// that need no view: the options, the file names, the printed lines and the
// model state each picture shows. The views that render it live in ui/shell.
namespace SnapshotPlan {

// The options --snapshot reads, anywhere on the command line.
struct Options {
    bool access = false;
    bool cleanup = false;
    bool highlight = false;
    bool projects = false;
    bool dark = false;
    bool both = false;
    std::optional<QString> open;    // the folder name after --open
    std::optional<QString> details; // the id list after --details

    static Options parse(const QStringList& arguments);
    friend bool operator==(const Options&, const Options&) = default;
};

// The ids of a --details list: split at every comma, empty pieces dropped,
// nothing trimmed.
QStringList detailIDs(const QString& list);

// The files written next to the picture P (suffixes appended whatever P ends in).
QString scriptFile(const QString& picture);
// A text as part of a file name: "%", "/" and the characters that end or split
// a line are written as the %XX of their UTF-8 bytes ("/" gives %2F).
QString fileNamePiece(const QString& text);
// The detail picture of a requested id, the id written by fileNamePiece.
QString detailFile(const QString& picture, const QString& requestedID);
QString projectsFile(const QString& picture);
QString popoverFile(const QString& picture);
// The icon of a brand in the export folder, the key written by fileNamePiece.
QString iconFile(const QString& folder, const QString& key);

// Whole days from `touched` to now, the fraction cut off; 0 without a date.
qint64 idleDays(const OptDate& touched);

// Among the projects of size above 0, the one untouched the longest; ties keep
// the list order.
std::optional<CleanupItem> longestUntouched(const QList<CleanupItem>& items);

// "<id>: <n> entries, idle <bytes>"
QString detailsLine(const QString& requestedID, qsizetype entries, qint64 idleBytes);
// One entry as --details prints it, its texts escaped as --dump escapes names.
QString entryLine(const CleanupEntry& entry);

// What --export-icons prints after a brand's key.
QString iconKind(const Brand& brand, bool appIconFound);
// The built-in brand keys in ascending order.
QStringList brandKeys();

// ------------------------------------------------------------ model steps

// Scans the home folder on the calling thread into the model's result and
// selects every safe item.
void scanInto(AppModel& model);
// Opens the top-level folder of that name in the explorer (nothing when absent).
void openFolder(AppModel& model, const QString& name);
// Inspects the requested item of --details the way the mode does, writes it back
// into the model and appends the printed lines. Nothing (and the "missing" line)
// when no item matches.
std::optional<CleanupItem> inspectForDetails(AppModel& model, const QString& requestedID, QStringList& lines);
// Gathers the project facts of every project in parallel and puts them into the
// model's result.
void gatherProjectFacts(AppModel& model);

} // namespace SnapshotPlan
