/*
 * Checks the wording and rules behind the cleanup sheet without creating a widget. Sessions are
 * reduced to Counts, from which the header and the footer buttons are derived for a phase; row
 * details such as mark, subtitle and figure come from a single task or its status. Most tests are
 * tables whose rows sit on the edges of a rule: singular and plural, zero runnable tasks, integer
 * halves, a path that merely starts like the home folder. Counts are mostly filled in by hand, so
 * a header or footer rule can be tested apart from the counting.
 */
#include "ui/sheets/CleanupSheetText.h"

#include "SheetFixture.h"

#include "model/Bytes.h"

#include <QtTest>

// Lets QtTest carry a CleanupTask, and a QList of them, as table columns. It has to stand at
// global scope and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(CleanupTask)

using namespace CleanupSheetText;
using Phase = CleanupSession::Phase;
using Status = CleanupTask::Status;
using Action = Button::Action;
using Role = Button::Role;

namespace {
// Sets the fields the tests share and leaves the others at their defaults. A test then assigns
// just the ones its rule depends on.
Counts counts(Phase phase, int runnable, qint64 total = 0) {
    Counts c;
    c.phase = phase;
    c.runnable = runnable;
    c.total = total;
    return c;
}

// Turns a missing line into a marker, so that one comparison covers both presence and wording. An
// empty text stays different from no line at all.
QString textOf(const std::optional<Line>& line) {
    return line ? line->text : QStringLiteral("<none>");
}
} // namespace

// In the tables, enum values are passed as int and cast back in the test, which saves registering
// each enum with the meta-type system.
class CleanupSheetTextTest : public QObject {
    Q_OBJECT

private slots:
    void confirmHeader_data() {
        QTest::addColumn<int>("runnable");
        QTest::addColumn<int>("review");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("warning");
        // The ending is the same for each count, so the rows differ just in the number and in
        // "item" or "items".
        const QString rest = QStringLiteral(" will be cleaned. Caches and build folders are deleted "
                                            "permanently; large files and installers go "
                                            "to the Trash.");
        QTest::newRow("all manual: 0 with plural") << 0 << 0 << "0 items" + rest << "<none>";
        QTest::newRow("one runnable: no plural") << 1 << 0 << "1 item" + rest << "<none>";
        // The verb follows the number to review, not the number runnable: with 3 runnable and 1 to
        // review, the summary says "3 items" while the warning says "1 item needs".
        QTest::newRow("one to review: needs")
            << 3 << 1 << "3 items" + rest << "1 item needs review. Make sure you don't need them anymore.";
        QTest::newRow("two to review: need")
            << 2 << 2 << "2 items" + rest << "2 items need review. Make sure you don't need them anymore.";
    }
    void confirmHeader() {
        QFETCH(int, runnable);
        QFETCH(int, review);
        QFETCH(QString, summary);
        QFETCH(QString, warning);
        Counts c = counts(Phase::confirm, runnable, 1'500'000);
        c.review = review;
        const Header h = header(c);
        // Sizes use decimal units: 1'500'000 bytes read as 1.5 MB.
        QCOMPARE(h.title, QStringLiteral("Free up 1.5 MB?"));
        QCOMPARE(textOf(h.summary), summary);
        // Reading the tone needs a summary to be there. The comparison above has already ended the
        // test if it is missing, because the marker matches no expected summary.
        QCOMPARE(h.summary->tone, Tone::secondary);
        QCOMPARE(textOf(h.review), warning);
        // A warning is present just in the rows that have something to review, so its tone and
        // symbol can be checked only there.
        if (h.review) {
            QCOMPARE(h.review->tone, Tone::review);
            QCOMPARE(h.review->symbol, QStringLiteral("exclamationmark.triangle.fill"));
        }
        QCOMPARE(textOf(h.quitTip),
                 QStringLiteral("Quit Xcode, VS Code, browsers and Docker first for best results."));
        QCOMPARE(h.quitTip->symbol, QStringLiteral("info.circle"));
        // Lines that belong to the running or finished phase must be absent, not merely empty.
        QVERIFY(!h.progress && !h.freedSoFar && !h.freeSpace && !h.delayedNote && !h.failedNote);
    }

    void runningHeader_data() {
        QTest::addColumn<int>("runnable");
        QTest::addColumn<int>("finished");
        QTest::addColumn<int>("progressTotal");
        QTest::newRow("halfway") << 4 << 2 << 4;
        // With nothing runnable the total is raised from 0 to 1, so progress reads 0 of 1 and the
        // total is not zero.
        QTest::newRow("nothing runnable: total stays 1") << 0 << 0 << 1;
    }
    void runningHeader() {
        QFETCH(int, runnable);
        QFETCH(int, finished);
        QFETCH(int, progressTotal);
        Counts c = counts(Phase::running, runnable);
        c.finished = finished;
        c.cleaned = 2'000'000'000;
        const Header h = header(c);
        QCOMPARE(h.title, QStringLiteral("Cleaning up…"));
        // Compared as an optional: a finished count of 0 must still be a present value, since no
        // progress at all is what the confirm header reports.
        QCOMPARE(h.progress, std::optional<int>(finished));
        QCOMPARE(h.progressTotal, progressTotal);
        QCOMPARE(textOf(h.freedSoFar), QStringLiteral("2 GB freed so far"));
        QVERIFY(!h.summary && !h.review && !h.quitTip && !h.freeSpace);
    }

    void finishedHeader_data() {
        QTest::addColumn<qint64>("gain");
        QTest::addColumn<qint64>("cleaned");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("note");
        QTest::addColumn<QString>("failedText");
        // The note appears when the gain is less than half of what was cleaned, with the half
        // rounded down as an integer. Here 1 / 2 is 0, and 0 < 0 is false.
        QTest::newRow("gain 0, cleaned 1: 0 < 0 is false")
            << qint64(0) << qint64(1) << 0 << false << "<none>";
        // 201 / 2 rounds down to 100, and 100 < 100 is false, so no note.
        QTest::newRow("gain 100, cleaned 201") << qint64(100) << qint64(201) << 0 << false << "<none>";
        // One byte more cleaned makes the half 101, and 100 < 101 is true. Together with the row
        // above this pins the boundary.
        QTest::newRow("gain 100, cleaned 202") << qint64(100) << qint64(202) << 0 << true << "<none>";
        // Free space can shrink during a run if something else writes to the disk. The gain is
        // then negative and falls below a half of 0, so the note appears even though nothing was
        // cleaned.
        QTest::newRow("space went down") << qint64(-5) << qint64(0) << 0 << true << "<none>";
        QTest::newRow("one failed") << qint64(500) << qint64(500) << 1 << false
                                    << "1 item failed. See details below.";
        QTest::newRow("two failed") << qint64(500) << qint64(500) << 2 << false
                                    << "2 items failed. See details below.";
    }
    void finishedHeader() {
        QFETCH(qint64, gain);
        QFETCH(qint64, cleaned);
        QFETCH(int, failed);
        QFETCH(bool, note);
        QFETCH(QString, failedText);
        Counts c = counts(Phase::finished, 3);
        c.freeBefore = 5'000'000'000;
        // The gain is not passed on directly: the header has to work it out from the two
        // free-space readings, so the reading afterwards is built from the gain.
        c.freeAfter = c.freeBefore + gain;
        c.cleaned = cleaned;
        c.failed = failed;
        const Header h = header(c);
        QCOMPARE(h.title, "Freed " + Bytes::format(cleaned));
        // A single failure is enough to change both the symbol and its tone, while the title goes
        // on stating what was freed.
        QCOMPARE(h.titleSymbol, failed == 0 ? QStringLiteral("checkmark.circle.fill")
                                            : QStringLiteral("exclamationmark.circle.fill"));
        QCOMPARE(h.titleSymbolTone, failed == 0 ? Tone::safe : Tone::review);
        QCOMPARE(textOf(h.freeSpace), "Free space: 5 GB → " + Bytes::format(c.freeAfter));
        QCOMPARE(bool(h.delayedNote), note);
        // The text can be read only if the note exists, which the comparison above has just
        // confirmed.
        if (note)
            QCOMPARE(h.delayedNote->text,
                     QStringLiteral("Linux can take a moment to report freed space, and file system "
                                    "snapshots may still hold deleted data."));
        QCOMPARE(textOf(h.failedNote), failedText);
        if (h.failedNote) QCOMPARE(h.failedNote->tone, Tone::review);
    }

    // What went to the Trash is not freed: the sheet counts it apart, in the
    // header and in each task's row, once the task ran.
    void trashMovesAreCountedApart_data() {
        QTest::addColumn<QList<CleanupTask>>("tasks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QStringList>("figures");
        CleanupItem installers;
        installers.size = 185'700'000;
        installers.moveToTrash = true;
        CleanupItem cache;
        cache.size = 90'000'000;
        // Builds a task as it stands after a run. An empty freed value means the task has not run
        // yet, whereas 0 means it ran and freed nothing, as a pure move to the Trash does.
        const auto ran = [](const CleanupItem& item, Status status, std::optional<qint64> freed,
                            qint64 moved) {
            CleanupTask task{item, status, QString()};
            task.freed = freed;
            task.movedToTrash = moved;
            return task;
        };
        // Nothing was freed, so the title says 0 bytes and the 185.7 MB show up only as moved.
        QTest::newRow("a Trash move alone")
            << QList<CleanupTask>{ran(installers, Status::done, 0, 185'700'000)} << "Freed 0 bytes"
            << "Moved to the Trash: 185.7 MB" << QStringList{"Moved to the Trash: 185.7 MB"};
        // The figures follow what happened, not the item's size. The failed deletion counts the 33
        // MB it managed out of 90, the move counts 86.1 MB although the item is listed at 185.7,
        // and the waiting task, with no freed value, still shows its full 90 MB.
        QTest::newRow("a deletion that failed part-way, a Trash move, one still waiting")
            << QList<CleanupTask>{ran(cache, Status::failed, 33'000'000, 0),
                                  ran(installers, Status::done, 0, 86'100'000),
                                  ran(cache, Status::pending, std::nullopt, 0)}
            << "Freed 33 MB"
            << "Moved to the Trash: 86.1 MB"
            << QStringList{"Freed 33 MB", "Moved to the Trash: 86.1 MB", "90 MB"};
        // With nothing moved, the Trash line is left out altogether instead of showing 0 bytes.
        QTest::newRow("deletions only")
            << QList<CleanupTask>{ran(cache, Status::done, 80'000'000, 0)} << "Freed 80 MB"
            << "<none>" << QStringList{"Freed 80 MB"};
    }
    void trashMovesAreCountedApart() {
        QFETCH(QList<CleanupTask>, tasks);
        QFETCH(QString, title);
        QFETCH(QString, moved);
        QFETCH(QStringList, figures);
        CleanupSession session;
        session.tasks = tasks;
        session.phase = Phase::finished;
        const Header finished = header(countsOf(session));
        QCOMPARE(finished.title, title);
        QCOMPARE(textOf(finished.movedToTrash), moved);
        // The same tasks are counted again while running, because the Trash line has to be there
        // during the run and not just at the end.
        session.phase = Phase::running;
        QCOMPARE(textOf(header(countsOf(session)).movedToTrash), moved);
        QStringList shown;
        // Iterating over a const view keeps the QList from detaching, which a range loop over a
        // non-const list can cause.
        for (const CleanupTask& task : std::as_const(tasks))
            shown << figure(task);
        QCOMPARE(shown, figures);
    }

    void footerButtons_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("runnable");
        QTest::addColumn<bool>("needsRescan");
        QTest::addColumn<QStringList>("texts");
        // The texts, enabled flags and roles are parallel lists: entry n in each describes the nth
        // button, in the order footer() returns them.
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<QList<int>>("roles");
        // Delete has no key role, so no key is tied to it, while Cancel has the cancel key.
        QTest::newRow("confirm") << int(Phase::confirm) << 2 << false
                                 << QStringList{"Cancel", "Delete 1.5 MB"} << QList<bool>{true, true}
                                 << QList<int>{int(Role::cancelKey), int(Role::none)};
        // Delete stays in place with its size but is disabled when nothing can be run, so the
        // footer does not change shape.
        QTest::newRow("confirm, all manual: Delete disabled")
            << int(Phase::confirm) << 0 << false << QStringList{"Cancel", "Delete 1.5 MB"}
            << QList<bool>{true, false} << QList<int>{int(Role::cancelKey), int(Role::none)};
        QTest::newRow("running: no buttons")
            << int(Phase::running) << 2 << false << QStringList{} << QList<bool>{} << QList<int>{};
        QTest::newRow("finished") << int(Phase::finished) << 2 << false << QStringList{"Done"}
                                  << QList<bool>{true} << QList<int>{int(Role::defaultKey)};
        // When a rescan is needed, Rescan comes before Done, yet Done keeps the default key.
        QTest::newRow("finished, tools ran")
            << int(Phase::finished) << 2 << true << QStringList{"Rescan", "Done"} << QList<bool>{true, true}
            << QList<int>{int(Role::none), int(Role::defaultKey)};
    }
    void footerButtons() {
        QFETCH(int, phase);
        QFETCH(int, runnable);
        QFETCH(bool, needsRescan);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, enabled);
        QFETCH(QList<int>, roles);
        Counts c = counts(Phase(phase), runnable, 1'500'000);
        c.needsRescan = needsRescan;
        QStringList gotTexts;
        QList<bool> gotEnabled;
        QList<int> gotRoles;
        for (const Button& b : footer(c)) {
            gotTexts << b.text;
            gotEnabled << b.enabled;
            gotRoles << int(b.role);
            // These checks run just for the rows that offer the button. The comparison of texts
            // after the loop makes sure an expected button was not simply missing.
            if (b.action == Action::remove) {
                QCOMPARE(b.style, Button::Style::destructive);
                QCOMPARE(b.symbol, QStringLiteral("trash"));
            }
            if (b.action == Action::rescan)
                QCOMPARE(b.tooltip,
                         QStringLiteral("Docker, Homebrew, pnpm… clean up with their own tools; rescan "
                                        "to see exact sizes."));
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotEnabled, enabled);
        QCOMPARE(gotRoles, roles);
        // The spinner and the right to dismiss are opposites: a running cleanup spins and holds
        // the sheet open, and the other phases do neither.
        QCOMPARE(footerSpins(Phase(phase)), Phase(phase) == Phase::running);
        QCOMPARE(canDismiss(Phase(phase)), Phase(phase) != Phase::running);
    }

    void statusMarks_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<int>("sizeTone");
        QTest::newRow("pending") << int(Status::pending) << "circle" << int(Tone::tertiary) << ""
                                 << int(Tone::primary);
        // A running task has no symbol because a spinner takes its place, so the empty text is
        // expected here.
        QTest::newRow("running") << int(Status::running) << "" << int(Tone::secondary) << ""
                                 << int(Tone::primary);
        QTest::newRow("done") << int(Status::done) << "checkmark.circle.fill" << int(Tone::safe) << ""
                              << int(Tone::primary);
        QTest::newRow("failed") << int(Status::failed) << "xmark.circle.fill" << int(Tone::red)
                                << "Click to see the error" << int(Tone::primary);
        // Manual is the one status that tones down the size as well, since the sheet does not
        // clean that item itself.
        QTest::newRow("manual") << int(Status::manual) << "hand.point.up.left.fill" << int(Tone::secondary)
                                << "Needs to be done in another app" << int(Tone::secondary);
    }
    void statusMarks() {
        QFETCH(int, status);
        QFETCH(QString, symbol);
        QFETCH(int, tone);
        QFETCH(QString, tooltip);
        QFETCH(int, sizeTone);
        const StatusMark mark = statusMark(Status(status));
        QCOMPARE(mark.symbol, symbol);
        QCOMPARE(mark.spinner, Status(status) == Status::running);
        QCOMPARE(int(mark.tone), tone);
        QCOMPARE(mark.tooltip, tooltip);
        // The full qualification is needed because the fetched variable sizeTone hides the
        // function of the same name.
        QCOMPARE(int(CleanupSheetText::sizeTone(Status(status))), sizeTone);
    }

    void subtitles_data() {
        QTest::addColumn<CleanupTask>("task");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("monospaced");
        QTest::addColumn<int>("maxLines");
        using namespace SheetFixture;
        // Taken from PathUtil instead of written out, so the expected texts hold for whichever
        // user runs the tests.
        const QString home = PathUtil::home();
        // The message is taken out of the quotes of the echo command. It is prose, so it is not
        // monospaced and may take two lines, unlike a path.
        QTest::newRow("manual: the message alone")
            << task(manualItem("x", 1, "echo 'Open the app and empty its cache'"), Status::manual)
            << "Open the app and empty its cache" << false << 2;
        // A manual task without a command gives an empty subtitle. It does not fall back to the
        // item's path.
        QTest::newRow("manual without a command") << task(item("x", 1), Status::manual) << "" << false << 2;
        // With more than one entry the subtitle gives a count instead of choosing one of the
        // paths.
        QTest::newRow("two entries") << task(item("x", 2, Safety::safe, {entry("/a", 1), entry("/b", 1)}))
                                     << "2 locations" << false << 1;
        QTest::newRow("one entry under home") << task(item("npm", 1)) << "~/.cache/npm" << true << 1;
        CleanupItem atHome = item("h", 1, Safety::safe, {entry(home, 1)});
        // The home folder itself has no slash after it, so it needs its own case next to paths
        // below it.
        QTest::newRow("the home folder itself") << task(atHome) << "~" << true << 1;
        CleanupItem hinted = item("h", 1);
        // Without entries there is no path to show, so the subtitle falls back to the hint.
        hinted.entries.clear();
        hinted.hint = QStringLiteral("/opt/tool/cache");
        QTest::newRow("no entries: hint outside home unchanged")
            << task(hinted) << "/opt/tool/cache" << true << 1;
        // The hint begins with the same characters as home but names a sibling folder. With home
        // as /home/me it is /home/mex/cache, which a plain prefix test would wrongly shorten to
        // "~x/cache".
        hinted.hint = home + QStringLiteral("x/cache");
        QTest::newRow("a home prefix without its slash stays")
            << task(hinted) << home + "x/cache" << true << 1;
    }
    void subtitles() {
        QFETCH(CleanupTask, task);
        QFETCH(QString, text);
        QFETCH(bool, monospaced);
        QFETCH(int, maxLines);
        const Subtitle s = subtitle(task);
        QCOMPARE(s.text, text);
        QCOMPARE(s.monospaced, monospaced);
        QCOMPARE(s.maxLines, maxLines);
    }

    void onlyRowsWithOutputExpand() {
        using namespace SheetFixture;
        // The output decides, not the status: a failed task without output stays closed, and a
        // pending one with output opens.
        QVERIFY(!canExpand(task(item("a", 1), Status::failed)));
        QVERIFY(canExpand(task(item("a", 1), Status::done, "removed 3 files")));
        QVERIFY(canExpand(task(item("a", 1), Status::pending, "x")));
    }

    void finishedAndFailedCounts() {
        using namespace SheetFixture;
        const CleanupSession s =
            session({task(item("a", 1), Status::done), task(item("b", 1), Status::failed, "denied"),
                     task(item("c", 1), Status::failed), task(item("d", 1), Status::running),
                     task(manualItem("e", 1, "echo 'x'"), Status::manual)},
                    Phase::running);
        const Counts c = countsOf(s);
        // Finished counts the tasks that are over, whatever their result: one done and two failed
        // make 3. The running and the manual task are left out.
        QCOMPARE(c.finished, 3);
        // A failure counts with or without output: "b" has a message and "c" has none.
        QCOMPARE(c.failed, 2);
        QCOMPARE(c.phase, Phase::running);
    }
};

// Generates the main() that runs these slots. The moc include after it supplies the meta-object
// code for the class defined in this source file.
QTEST_MAIN(CleanupSheetTextTest)
#include "tst_cleanupsheettext.moc"
