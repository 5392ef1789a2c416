/*
 * Turns a cleanup session into plain values for the sheet to draw. countsOf reduces the session to
 * numbers; header and footer then choose texts and buttons from those numbers by phase, while the
 * row functions work straight from one task or its status. Nothing here keeps state between calls,
 * so the results have to be asked for again whenever the session changes. A new phase needs a
 * decision in header, footer, footerSpins and canDismiss alike.
 */
#include "ui/sheets/CleanupSheetText.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"

using Phase = CleanupSession::Phase;
using Status = CleanupTask::Status;

namespace CleanupSheetText {

namespace {

QString movedToTrashText(qint64 bytes) {
    return translatedFormat(QStringLiteral("Moved to the Trash: %@"), {Bytes::format(bytes)});
}

// Trash moves free nothing until the Trash is emptied: they are told apart.
std::optional<Line> movedToTrash(qint64 bytes) {
    // Zero or less gives no line at all, so a session without Trash moves shows no empty figure.
    if (bytes <= 0) return std::nullopt;
    return Line{movedToTrashText(bytes)};
}

} // namespace

Counts countsOf(const CleanupSession& session) {
    Counts c;
    c.phase = session.phase;
    const QList<CleanupTask> runnable = session.runnable();
    c.runnable = int(runnable.size());
    c.total = session.total();
    c.cleaned = session.cleaned();
    c.trashed = session.trashed();
    // Review is counted over the runnable tasks only, so a manual task never adds to the warning
    // shown before deletion.
    for (const CleanupTask& task : runnable)
        if (task.item.safety == Safety::review) ++c.review;
    // Failed tasks count as finished too, so the progress still reaches its end when some fail: 3
    // done and 1 failed out of 4 give finished 4 and failed 1.
    for (const CleanupTask& task : session.tasks) {
        if (task.status == Status::done || task.status == Status::failed) ++c.finished;
        if (task.status == Status::failed) ++c.failed;
    }
    c.needsRescan = session.needsRescan();
    c.freeBefore = session.freeBefore;
    c.freeAfter = session.freeAfter;
    return c;
}

// The gain is compared with half of the cleaned bytes, which leaves room for other programs
// writing meanwhile. With 100 free before, 130 after and 80 cleaned, 30 is below 40 and the result
// is true; with 150 after, 50 is not. When nothing was cleaned, only a drop in free space gives
// true.
bool freeSpaceLags(qint64 freeBefore, qint64 freeAfter, qint64 cleaned) {
    return freeAfter - freeBefore < cleaned / 2;
}

// Fills just the fields of the current phase; an optional left unset means the line is absent. The
// counts are taken as given, so they must come from one and the same session state.
Header header(const Counts& c) {
    Header h;
    switch (c.phase) {
    case Phase::confirm:
        h.title = translatedFormat(QStringLiteral("Free up %@?"), {Bytes::format(c.total)});
        h.summary =
            Line{translatedFormat(QStringLiteral("%lld item%@ will be cleaned. Caches and build folders "
                                                 "are deleted permanently; large files and installers "
                                                 "go to the Trash."),
                                  {qint64(c.runnable), c.runnable == 1 ? QString() : QStringLiteral("s")})};
        // The inserted piece carries both the plural and the verb: 1 gives "1 item needs review",
        // 2 gives "2 items need review".
        if (c.review > 0)
            h.review =
                Line{translatedFormat(QStringLiteral("%lld item%@ review. Make sure you don't need them "
                                                     "anymore."),
                                      {qint64(c.review),
                                       c.review == 1 ? QStringLiteral(" needs") : QStringLiteral("s need")}),
                     Tone::review, QStringLiteral("exclamationmark.triangle.fill"), Tone::review};
        h.quitTip = Line{
            translated(QStringLiteral("Quit Xcode, VS Code, browsers and Docker first for best results.")),
            Tone::secondary, QStringLiteral("info.circle"), Tone::secondary};
        break;
    case Phase::running:
        h.title = translated(QStringLiteral("Cleaning up…"));
        h.progress = c.finished;
        // The total is kept at 1 or more, because a progress range of zero length has no
        // meaningful position.
        h.progressTotal = c.runnable > 0 ? c.runnable : 1;
        h.freedSoFar = Line{translatedFormat(QStringLiteral("%@ freed so far"), {Bytes::format(c.cleaned)})};
        h.movedToTrash = movedToTrash(c.trashed);
        break;
    case Phase::finished:
        h.title = translatedFormat(QStringLiteral("Freed %@"), {Bytes::format(c.cleaned)});
        // A single failure is enough to switch both the symbol and its tone, even when the other
        // tasks freed space.
        h.titleSymbol = c.failed == 0 ? QStringLiteral("checkmark.circle.fill")
                                      : QStringLiteral("exclamationmark.circle.fill");
        h.titleSymbolTone = c.failed == 0 ? Tone::safe : Tone::review;
        h.freeSpace = Line{translatedFormat(QStringLiteral("Free space: %@ → %@"),
                                            {Bytes::format(c.freeBefore), Bytes::format(c.freeAfter)})};
        h.movedToTrash = movedToTrash(c.trashed);
        // Trashed bytes are left out of this comparison, since they still occupy the disk and
        // would make free space seem to lag.
        if (freeSpaceLags(c.freeBefore, c.freeAfter, c.cleaned))
            h.delayedNote = Line{translated(QStringLiteral(
                "Linux can take a moment to report freed space, and file system snapshots may still hold "
                "deleted data."))};
        if (c.failed > 0)
            h.failedNote =
                Line{translatedFormat(QStringLiteral("%lld item%@ failed. See details below."),
                                      {qint64(c.failed), c.failed == 1 ? QString() : QStringLiteral("s")}),
                     Tone::review};
        break;
    }
    return h;
}

// The list order is the order on screen. An empty list means the phase offers no buttons, as while
// running.
QList<Button> footer(const Counts& c) {
    using A = Button::Action;
    using S = Button::Style;
    using R = Button::Role;
    switch (c.phase) {
    case Phase::confirm:
        // The destructive button has no key role, so Return does not start a deletion, while
        // Escape is bound to Cancel. It is disabled when there is nothing runnable.
        return {
            Button{A::cancel, translated(QStringLiteral("Cancel")), S::outline, {}, {}, true, R::cancelKey},
            Button{A::remove,
                   translatedFormat(QStringLiteral("Delete %@"), {Bytes::format(c.total)}),
                   S::destructive,
                   QStringLiteral("trash"),
                   {},
                   c.runnable > 0,
                   R::none}};
    case Phase::running:
        return {};
    case Phase::finished: {
        QList<Button> buttons;
        // Rescan comes before Done when it is needed, but Done keeps the default key in both
        // cases.
        if (c.needsRescan)
            buttons << Button{
                A::rescan,
                translated(QStringLiteral("Rescan")),
                S::outline,
                {},
                translated(QStringLiteral("Docker, Homebrew, pnpm… clean up with their own tools; "
                                          "rescan to see exact sizes.")),
                true,
                R::none};
        buttons << Button{A::done,      translated(QStringLiteral("Done")), S::primary, {}, {}, true,
                          R::defaultKey};
        return buttons;
    }
    }
    return {};
}

bool footerSpins(Phase phase) {
    return phase == Phase::running;
}

bool canDismiss(Phase phase) {
    return phase != Phase::running;
}

// A running task has a spinner in place of a symbol, so its symbol stays empty. Only the failed
// and manual marks carry a tooltip.
StatusMark statusMark(Status status) {
    switch (status) {
    case Status::pending:
        return {QStringLiteral("circle"), Tone::tertiary, {}, false};
    case Status::running:
        return {{}, Tone::secondary, {}, true};
    case Status::done:
        return {QStringLiteral("checkmark.circle.fill"), Tone::safe, {}, false};
    case Status::failed:
        return {QStringLiteral("xmark.circle.fill"), Tone::red,
                translated(QStringLiteral("Click to see the error")), false};
    case Status::manual:
        return {QStringLiteral("hand.point.up.left.fill"), Tone::secondary,
                translated(QStringLiteral("Needs to be done in another app")), false};
    }
    return {};
}

// An item without a command gives an empty text. A command such as echo 'open the app' becomes:
// open the app.
QString manualStep(const CleanupItem& item) {
    QString run = item.command ? item.command->run : QString();
    return run.remove(QStringLiteral("echo '")).remove(QLatin1Char('\''));
}

Subtitle subtitle(const CleanupTask& task) {
    const CleanupItem& item = task.item;
    // Manual is tested first, so the instruction wins over the item's paths; it may take two lines
    // because it is a sentence to follow.
    if (task.status == Status::manual) return {manualStep(item), false, 2};
    // Two or more entries are summed up as a count, such as "3 locations". A single entry shows
    // its path, and none falls back to the item's hint.
    if (item.entries.size() >= 2)
        return {translatedFormat(QStringLiteral("%lld locations"), {qint64(item.entries.size())}), false, 1};
    const QString where = item.entries.isEmpty() ? item.hint : item.entries.first().path;
    return {PathUtil::abbreviate(where), true, 1};
}

QString figure(const CleanupTask& task) {
    // A failed task counts as one that ran: it shows what it really achieved, even if that is
    // zero, not the size it was expected to free.
    if (task.status != Status::done && task.status != Status::failed) return Bytes::format(task.item.size);
    if (task.item.moveToTrash) return movedToTrashText(task.movedToTrash);
    return translatedFormat(QStringLiteral("Freed %@"), {Bytes::format(task.freedBytes())});
}

Tone sizeTone(Status status) {
    return status == Status::manual ? Tone::secondary : Tone::primary;
}

bool canExpand(const CleanupTask& task) {
    return !task.output.isEmpty();
}

} // namespace CleanupSheetText
