#pragma once

#include "app/CleanupSession.h"
#include "ui/kit/SheetTone.h"

#include <QList>
#include <QString>
#include <optional>

// What the cleanup sheet shows for a session: its texts, marks and buttons by
// phase, worked out apart from the widgets so that they are read as tables.
namespace CleanupSheetText {

// The numbers of a session the sheet shows.
struct Counts {
    CleanupSession::Phase phase = CleanupSession::Phase::confirm;
    int runnable = 0; // tasks that are not manual
    qint64 total = 0;
    qint64 cleaned = 0; // freed on the disk
    qint64 trashed = 0; // moved into the Trash, which frees nothing yet
    int review = 0;     // runnable tasks whose item needs review
    int finished = 0;   // tasks done or failed
    int failed = 0;
    bool needsRescan = false;
    qint64 freeBefore = 0;
    qint64 freeAfter = 0;
};
Counts countsOf(const CleanupSession& session);

// A line of the header: a text, optionally after a symbol.
struct Line {
    QString text;
    Tone tone = Tone::secondary;
    QString symbol; // empty: none
    Tone symbolTone = Tone::secondary;
    friend bool operator==(const Line&, const Line&) = default;
};

struct Header {
    QString title;
    QString titleSymbol; // before the title (finished phase only)
    Tone titleSymbolTone = Tone::safe;
    std::optional<Line> summary;      // confirm: what goes and how
    std::optional<Line> review;       // confirm: items that need review
    std::optional<Line> quitTip;      // confirm
    std::optional<int> progress;      // running: the finished count …
    int progressTotal = 1;            // … of this many
    std::optional<Line> freedSoFar;   // running
    std::optional<Line> movedToTrash; // running and finished: what went to the Trash, apart
    std::optional<Line> freeSpace;    // finished
    std::optional<Line> delayedNote;  // finished: free space lags behind
    std::optional<Line> failedNote;   // finished
};
Header header(const Counts& counts);

// True when the free space gained falls short of half of what was cleaned.
bool freeSpaceLags(qint64 freeBefore, qint64 freeAfter, qint64 cleaned);

struct Button {
    enum class Action { cancel, remove, rescan, done };
    enum class Style { primary, outline, destructive };
    enum class Role { none, defaultKey, cancelKey };
    Action action = Action::done;
    QString text;
    Style style = Style::outline;
    QString symbol;
    QString tooltip;
    bool enabled = true;
    Role role = Role::none;
    friend bool operator==(const Button&, const Button&) = default;
};
// The footer's buttons, left to right.
QList<Button> footer(const Counts& counts);
// A spinner stands in the footer while the session runs.
bool footerSpins(CleanupSession::Phase phase);
// The sheet cannot be dismissed while the session runs.
bool canDismiss(CleanupSession::Phase phase);

// ---------------------------------------------------------------- one task's row

struct StatusMark {
    QString symbol; // empty with a spinner
    Tone tone = Tone::tertiary;
    QString tooltip;
    bool spinner = false;
};
StatusMark statusMark(CleanupTask::Status status);

struct Subtitle {
    QString text;
    bool monospaced = false; // a path: one line, cut in the middle
    int maxLines = 1;
};
Subtitle subtitle(const CleanupTask& task);
// The command a manual step asks for, without its echo and quotes.
QString manualStep(const CleanupItem& item);

// The figure at the end of a row: the item's size until the task ran, then
// what it freed or what it moved to the Trash.
QString figure(const CleanupTask& task);
Tone sizeTone(CleanupTask::Status status);
// A row opens to show the output only when there is some.
bool canExpand(const CleanupTask& task);

} // namespace CleanupSheetText
