/*
 * Pins down the decisions behind the command line and the snapshot output without drawing
 * anything: which mode a list of arguments selects, how options and detail lists are split, what
 * the output files are called, which project counts as longest untouched, and how the report lines
 * read. A method ending in _data fills a table, and QtTest runs the method of the matching name
 * once per row. The clock is pinned before a run and released after it, and ages are built as
 * offsets from that same instant, so day counts and relative dates come out exact.
 */
#include "model/Catalog.h"
#include "platform/Clock.h"
#include "ui/cli/DustrelApp.h"
#include "ui/cli/SnapshotPlan.h"

#include <QtTest>

using DustrelApp::Mode;

namespace {

// Shared by the pinned clock and the fixtures. An age such as 400 * 86'400 seconds is exactly 400
// days only while both use this value.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Builds a project last touched idleSeconds before the pinned time. Without a value lastTouched
// stays unset, which is how the undated case is made.
CleanupItem project(const QString& id, qint64 size, std::optional<qint64> idleSeconds) {
    CleanupItem item;
    item.id = id;
    item.isProject = true;
    item.size = size;
    if (idleSeconds) item.lastTouched = now.addSecs(-*idleSeconds);
    return item;
}

} // namespace

// The parts of the command line and the rendering modes that need no view.
class TestSnapshotPlan : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and again before every data row, so no row
    // depends on a clock set by another.
    void init() {
        Clock::setNow([] { return now; });
    }
    // The empty function drops the pinned clock, so the fixed time does not reach past the run
    // that set it.
    void cleanup() { Clock::setNow({}); }

    // Read together, the rows fix the precedence dump, disk legend, icon export, snapshot, rule
    // check, window, wherever the flags stand in the list. A rendering flag counts only when an
    // argument follows it; as the last argument it is skipped and the next mode in that order gets
    // its turn.
    void launch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("operand"); // "-" for none

        QTest::newRow("nothing-opens-the-window") << QStringList{} << int(Mode::window) << "-";
        QTest::newRow("dump-wins-anywhere")
            << QStringList{"--snapshot", "p.png", "--check-rules", "x", "--dump"} << int(Mode::dump) << "-";
        QTest::newRow("legend-before-icons")
            << QStringList{"--export-icons", "d", "--snapshot-disk-legend", "l.png"} << int(Mode::diskLegend)
            << "l.png";
        QTest::newRow("icons-before-snapshot")
            << QStringList{"--snapshot", "p.png", "--export-icons", "d"} << int(Mode::exportIcons) << "d";
        QTest::newRow("snapshot-before-check")
            << QStringList{"--check-rules", "r.json", "--snapshot", "p.png"} << int(Mode::snapshot)
            << "p.png";
        QTest::newRow("legend-last-is-ignored")
            << QStringList{"--snapshot", "p.png", "--snapshot-disk-legend"} << int(Mode::snapshot) << "p.png";
        QTest::newRow("snapshot-last-opens-the-window")
            << QStringList{"--snapshot"} << int(Mode::window) << "-";
        QTest::newRow("rendering-last-then-check")
            << QStringList{"--check-rules", "r.json", "--export-icons"} << int(Mode::checkRules) << "r.json";
        // Unlike the rendering flags, this one still selects its mode when nothing follows it. The
        // operand is then absent, and the file given to --rules is not taken in its place.
        QTest::newRow("check-last-checks-the-active")
            << QStringList{"--rules", "r.json", "--check-rules"} << int(Mode::checkRules) << "-";
        // The argument after the flag is the operand even when it looks like a flag itself, so
        // here the output is named --dark.
        QTest::newRow("operand-taken-unchanged")
            << QStringList{"--snapshot", "--dark"} << int(Mode::snapshot) << "--dark";
        QTest::newRow("first-occurrence-counts")
            << QStringList{"--snapshot", "a.png", "--snapshot", "b.png"} << int(Mode::snapshot) << "a.png";
        // Different case, the = form and a shortened flag all fail to match, which leaves the
        // window as the fallback.
        QTest::newRow("flags-compare-exactly")
            << QStringList{"--Snapshot", "a.png", "--snapshot=b.png", "--dum"} << int(Mode::window) << "-";
    }
    void launch() {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        QFETCH(QString, operand);
        // The first element stands for the program path, as in argv, so the row's own arguments
        // start at index 1.
        arguments.prepend("/usr/bin/dustrel");
        const DustrelApp::Launch chosen = DustrelApp::launch(arguments);
        QCOMPARE(int(chosen.mode), mode);
        QCOMPARE(chosen.operand.value_or("-"), operand);
        // Of all the modes in the table, just dump and checkRules may run without a window system.
        QCOMPARE(DustrelApp::needsWindowSystem(chosen.mode),
                 mode != int(Mode::dump) && mode != int(Mode::checkRules));
    }

    // Flags are found anywhere in the list, and for a repeated option the first value wins: --open
    // code is kept and --open x is ignored. A value option in last place, like the second
    // --details, yields no value.
    void options() {
        const auto o = SnapshotPlan::Options::parse({"dustrel", "--snapshot", "p.png", "--details", "a,b",
                                                     "--open", "code", "--dark", "--both", "--open", "x"});
        QVERIFY(o.dark && o.both);
        QVERIFY(!o.access && !o.cleanup && !o.highlight && !o.projects);
        QCOMPARE(o.open.value_or("-"), QString("code"));
        QCOMPARE(o.details.value_or("-"), QString("a,b"));
        const auto last = SnapshotPlan::Options::parse({"dustrel", "--snapshot", "p.png", "--details"});
        QVERIFY(!last.details);
    }

    // Empty pieces are dropped but blanks are not trimmed, so "a, b" gives "a" and " b". The
    // second will not match an item whose id is "b".
    void detailIDs_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("one") << "npm" << QStringList{"npm"};
        QTest::newRow("double-comma") << "a,,b" << QStringList{"a", "b"};
        QTest::newRow("edges") << ",a," << QStringList{"a"};
        QTest::newRow("blank-kept") << "a, b" << QStringList{"a", " b"};
        QTest::newRow("only-commas") << ",," << QStringList{};
    }
    void detailIDs() {
        QFETCH(QString, list);
        QFETCH(QStringList, ids);
        QCOMPARE(SnapshotPlan::detailIDs(list), ids);
    }

    // Suffixes are added to the full path given, so shot.png becomes shot.png.sh and keeps its own
    // extension. In an id, the slash and the percent sign are percent-encoded while the colon
    // stays. Encoding the percent sign keeps "a/b" (a%2Fb) apart from an id that already reads
    // "a%2Fb" (a%252Fb).
    void fileNames() {
        QCOMPARE(SnapshotPlan::scriptFile("/t/shot"), QString("/t/shot.sh"));
        QCOMPARE(SnapshotPlan::scriptFile("/t/shot.png"), QString("/t/shot.png.sh"));
        QCOMPARE(SnapshotPlan::detailFile("/t/shot.png", "project"), QString("/t/shot.png-project.png"));
        QCOMPARE(SnapshotPlan::detailFile("/t/shot.png", "proj:/h/code/50%"),
                 QString("/t/shot.png-proj:%2Fh%2Fcode%2F50%25.png"));
        QCOMPARE(SnapshotPlan::projectsFile("/t/shot.png"), QString("/t/shot.png-projects.png"));
        QCOMPARE(SnapshotPlan::popoverFile("/t/shot.png"), QString("/t/shot.png.popover.png"));
        QCOMPARE(SnapshotPlan::iconFile("/t/icons", "npm"), QString("/t/icons/npm.png"));
        // Nothing in a name runs in a terminal that lists it or leaves the folder.
        QCOMPARE(SnapshotPlan::detailFile("/t/shot.png", QString("a\x1b[2J\nb\u0085")),
                 QString("/t/shot.png-a%1B[2J%0Ab%C2%85.png"));
        // The dots survive, but with the slash encoded as %2F they are only the start of a file
        // name and no longer a step up to the parent folder. U+2028 is encoded byte by byte from
        // its UTF-8 form, E2 80 A8.
        QCOMPARE(SnapshotPlan::iconFile("/t/icons", "../x\u2028"), QString("/t/icons/..%2Fx%E2%80%A8.png"));
    }

    // Days are full 24-hour spans, cut towards zero. One hour short of 365 days gives 364, and a
    // date two days and five seconds ahead gives -2, where rounding down would give -3. A missing
    // date counts as 0.
    void idleDays_data() {
        QTest::addColumn<qint64>("seconds"); // -1: no date
        QTest::addColumn<qint64>("days");
        QTest::newRow("no-date") << qint64(-1) << qint64(0);
        QTest::newRow("just-under-a-year") << qint64(365 * 86'400 - 3'600) << qint64(364);
        QTest::newRow("a-year") << qint64(365 * 86'400) << qint64(365);
        QTest::newRow("in-the-future") << qint64(-86'400 * 2 - 5) << qint64(-2);
    }
    void idleDays() {
        QFETCH(qint64, seconds);
        QFETCH(qint64, days);
        const OptDate date = seconds == -1 ? OptDate() : OptDate(now.addSecs(-seconds));
        QCOMPARE(SnapshotPlan::idleDays(date), days);
    }

    void longestUntouched_data() {
        QTest::addColumn<QList<CleanupItem>>("items");
        QTest::addColumn<QString>("chosen"); // empty: none
        // Older than any candidate, yet passed over because it is not a project. The 800-day
        // project beside it in the "none" row is passed over because its size is 0.
        CleanupItem notProject = project("big", 1'000, 900 * 86'400);
        notProject.isProject = false;
        QTest::newRow("none") << QList<CleanupItem>{notProject, project("empty", 0, 800 * 86'400)} << "";
        QTest::newRow("oldest-wins") << QList<CleanupItem>{project("a", 10, 10 * 86'400),
                                                           project("b", 10, 400 * 86'400),
                                                           project("c", 10, 20 * 86'400)}
                                     << "b";
        // Equally old in whole days: the first in the result.
        QTest::newRow("tie-keeps-order")
            << QList<CleanupItem>{project("a", 10, 30 * 86'400 + 5), project("b", 10, 30 * 86'400 + 80'000)}
            << "a";
        // An undated project has an idle age of 0 days, so one day is enough to beat it even
        // though the undated one comes first.
        QTest::newRow("no-date-counts-zero")
            << QList<CleanupItem>{project("undated", 10, std::nullopt), project("day", 10, 86'400)} << "day";
    }
    void longestUntouched() {
        QFETCH(QList<CleanupItem>, items);
        QFETCH(QString, chosen);
        const auto found = SnapshotPlan::longestUntouched(items);
        QCOMPARE(found ? found->id : QString(), chosen);
    }

    // The exact text matters here, blanks included. Sizes use decimal units, so 1'500'000 bytes
    // reads 1.5 MB.
    void lines() {
        QCOMPARE(SnapshotPlan::detailsLine("project", 3, 1'500'000),
                 QString("project: 3 entries, idle 1.5 MB"));
        CleanupEntry full;
        full.path = "/h/a";
        full.label = "Label";
        full.size = 2'000'000;
        full.detail = "3 files";
        full.tags = {"old", "say \"hi\""};
        full.verdict = Verdict::keep;
        full.reason = "In use";
        full.lastUsed = now.addDays(-3);
        QCOMPARE(
            SnapshotPlan::entryLine(full),
            QString("   2 MB  Label  [3 files] [\"old\", \"say \\\"hi\\\"\"] keep: In use used:3 days ago"));
        // Shows the fallbacks: the path replaces a missing label, the verdict becomes "?" and the
        // last use "-". The two blanks before "used" surround the empty reason.
        CleanupEntry bare;
        bare.path = "/h/b";
        QCOMPARE(SnapshotPlan::entryLine(bare), QString("   0 bytes  /h/b  [] [] ?:  used:-"));
        // A folder's name, detail and reason are one piece of the line each.
        CleanupEntry named;
        // Control characters come out as visible escapes, so the entry stays on one line. Ordinary
        // double blanks inside the name are left as they are.
        named.path = "/h/a\nsafe  forged\x1b[2J";
        named.detail = "x\ry";
        named.reason = "a\tb";
        QCOMPARE(SnapshotPlan::entryLine(named),
                 QString("   0 bytes  /h/a\\nsafe  forged\\u{1b}[2J  [x\\ry] [] ?: a\\tb used:-"));
        QCOMPARE(SnapshotPlan::detailsLine("a\nb", 0, 0), QString("a\\nb: 0 entries, idle 0 bytes"));
    }

    // A brand without an app identifier is a plain badge even when the installed flag is true. The
    // flag only decides between the two results for a brand that has one.
    void iconKinds() {
        Brand plain{"Tool", "T", Color{0x112233}, {}, std::nullopt};
        Brand app{"App", "A", Color{0x112233}, {"com.example.app"}, std::nullopt};
        QCOMPARE(SnapshotPlan::iconKind(plain, true), QString("badge"));
        QCOMPARE(SnapshotPlan::iconKind(app, true), QString("app icon"));
        QCOMPARE(SnapshotPlan::iconKind(app, false), QString("badge (app not installed)"));
        // The same count as the brand table and sorted order together guard against dropped keys
        // and an order that varies between runs.
        const QStringList keys = SnapshotPlan::brandKeys();
        QCOMPARE(keys.size(), Brands::byKey().size());
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
    }
};

// Starts a QCoreApplication without a GUI application, so the functions tested here have to work
// without one.
QTEST_GUILESS_MAIN(TestSnapshotPlan)
#include "tst_snapshotplan.moc"
