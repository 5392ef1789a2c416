/*
 * Checks how the detail sheet picks, sums, filters, sorts and groups the cleanup entries of an
 * item, without opening a window. Most checks are table-driven: a method ending in _data fills
 * rows, and the method of the same name without that ending runs once per row and compares. The
 * rest build one DetailSheetState from fixture entries, change its fields directly and read the
 * results back. Order is read from DetailOrder as indices or lines and turned into names, so a
 * failed comparison shows readable text. The clock is replaced around each run, so results don't
 * depend on the real time.
 */
#include "ui/detail/DetailOrder.h"
#include "ui/detail/DetailSheetState.h"

#include "DetailFixtures.h"

#include <QtTest>

using namespace DetailFixtures;

namespace {
// Turns positions in entries into names, in the given order. An unlabelled entry shows as its
// path, while an empty label would show as an empty string because value_or only replaces a
// missing one. The indices must be valid for this same list; nothing is checked here.
QStringList names(const QList<CleanupEntry>& entries, const QList<int>& order) {
    QStringList out;
    for (int i : order)
        out << entries[i].label.value_or(entries[i].path);
    return out;
}

QStringList names(const QList<CleanupEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.label.value_or(e.path);
    return out;
}

// "H(safe)" for a header, the entry's label for an entry.
QStringList described(const DetailSheetState& state) {
    // Walks the lines as the sheet would show them, which lets a test compare headers and entries
    // together as one flat list.
    QStringList out;
    for (const auto& line : DetailOrder::lines(state)) {
        if (line.kind == DetailOrder::Line::Kind::entry) {
            // line.entry is an index into the whole item, not into the filtered rows, so it is
            // looked up in state.item.entries. The one-element list reuses the label-or-path rule
            // of names().
            out << names({state.item.entries[line.entry]});
            continue;
        }
        // The number is the enum's integer value, so reordering Verdict would change the strings
        // expected in sectionHeaders_data. A dash stands for the group without a verdict.
        const QString verdict = line.verdict ? QString::number(int(*line.verdict)) : QStringLiteral("-");
        // Gives verdict, count and bytes in that order: three safe entries of 16,000,000 bytes in
        // total become "H0:3:16000000".
        out << QStringLiteral("H%1:%2:%3").arg(verdict).arg(line.count).arg(line.bytes);
    }
    return out;
}
} // namespace

// QtTest finds the tests through the private slots, so a new test must be declared there. Enum
// values travel through the tables as int and are cast back in the test, which spares registering
// the enums as metatypes.
class DetailStateTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each table row, but after the _data method has filled its
    // table. A _data method therefore can't count on the replaced clock.
    void init() {
        Clock::setNow([] { return now; });
    }
    // Also runs after a failed check, so the function set in init() doesn't stay in place beyond
    // the run that needed it.
    void cleanup() { Clock::setNow({}); }

    void sortRawValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("sort"); // -1: none
        QTest::newRow("recommendation") << "Recommendation" << int(DetailSort::advice);
        QTest::newRow("size") << "Size" << int(DetailSort::size);
        QTest::newRow("oldest first") << "Oldest first" << int(DetailSort::age);
        QTest::newRow("name") << "Name" << int(DetailSort::name);
        QTest::newRow("case differs") << "name" << -1;
        QTest::newRow("case name") << "advice" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    // Checks both directions: the text is parsed, and a parsed value must give back exactly the
    // same text. Parsing is exact, so "name" is rejected although "Name" is accepted, and a
    // rejected text is compared as -1.
    void sortRawValues() {
        QFETCH(QString, raw);
        QFETCH(int, sort);
        const auto parsed = DetailSortInfo::fromRaw(raw);
        QCOMPARE(parsed ? int(*parsed) : -1, sort);
        if (parsed) QCOMPARE(DetailSortInfo::rawValue(*parsed), raw);
    }

    // The rows pin down one rule: an item is cleaned as a whole only with no breakdown, when it is
    // not a project, and when it either has a manual command or holds at most one entry. Five
    // entries with a manual command still count as whole; two without one don't.
    void cleansWhole_data() {
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("whole");
        QTest::newRow("none, one entry") << int(Breakdown::none) << false << false << 1 << true;
        QTest::newRow("none, no entry") << int(Breakdown::none) << false << false << 0 << true;
        QTest::newRow("none, two entries") << int(Breakdown::none) << false << false << 2 << false;
        QTest::newRow("none, manual, many entries") << int(Breakdown::none) << false << true << 5 << true;
        QTest::newRow("none, project, one entry") << int(Breakdown::none) << true << false << 1 << false;
        QTest::newRow("children, one entry") << int(Breakdown::children) << false << false << 1 << false;
        QTest::newRow("docker, manual") << int(Breakdown::docker) << false << true << 1 << false;
    }
    void cleansWhole() {
        QFETCH(int, breakdown);
        QFETCH(bool, project);
        QFETCH(bool, manual);
        QFETCH(int, entries);
        QFETCH(bool, whole);
        QList<CleanupEntry> list;
        for (int i = 0; i < entries; ++i)
            list << entry(QStringLiteral("/h/e%1").arg(i), std::nullopt, 10);
        CleanupItem i = item("x", list, Breakdown::of(Breakdown::Kind(breakdown)));
        i.isProject = project;
        if (manual) i.command = manualCommand();
        QCOMPARE(DetailSheetState::cleansWhole(i), whole);
        DetailSheetState state{i};
        // Picking single entries and cleaning the whole item exclude each other, so canPick must
        // be the opposite for every entry. The row with no entries skips this loop and checks only
        // cleansWhole.
        for (const auto& e : i.entries)
            QCOMPARE(state.canPick(e), !whole);
    }

    // Path "/a/bc" without a label and path "/a/b" labelled "c" share an entry
    // id; picking one must not pick the other, nor hand it to the cleanup.
    void pickingNeverReachesAnEntrySharingTheId() {
        const CleanupEntry plain = entry("/a/bc", std::nullopt, 100);
        const CleanupEntry labelled = entry("/a/b", QStringLiteral("c"), 200);
        // Makes sure the two fixtures really collide. Without this check the test could pass with
        // different ids and prove nothing.
        QCOMPARE(plain.id(), labelled.id());
        DetailSheetState state{item("x", {plain, labelled})};
        state.toggle(plain);
        QCOMPARE(names(state.pickedEntries()), QStringList{"/a/bc"});
        QCOMPARE(state.pickedBytes(), 100);
        // The part must carry the sum of its own entries, 100, and not the 300 of the full item.
        const CleanupItem part = state.pickedPart();
        QCOMPARE(part.entries.size(), 1);
        QCOMPARE(part.entries[0].path, QStringLiteral("/a/bc"));
        QCOMPARE(part.size, 100);
        // An empty label is a label of its own, not the absence of one.
        QVERIFY(DetailSheetState::pickKey(entry("/a", QString(), 1)) !=
                DetailSheetState::pickKey(entry("/a", std::nullopt, 1)));
        // A second toggle of the same entry takes the pick back and leaves no key behind.
        state.toggle(plain);
        QVERIFY(state.picked.isEmpty());
    }

    void sumsCountEveryEntryWhateverTheFilter() {
        DetailSheetState state{item("x", mixedEntries())};
        state.query = QStringLiteral("wheels"); // 6 entries: no filter field, the query is not applied
        QCOMPARE(state.bytes(Verdict::safe), 16'000'000);
        QCOMPARE(state.count(Verdict::safe), 3);
        QCOMPARE(state.bytes(Verdict::review), 2'000'000);
        // std::nullopt asks for the entries without a verdict, which form a group of their own.
        QCOMPARE(state.bytes(std::nullopt), 5'000'000);
        QCOMPARE(state.count(std::nullopt), 1);
        // Wheels and HTTP cache come in item order. The lock counts in the safe sums above but is
        // missing here, since a blocked entry isn't offered for cleaning. The extra parentheses
        // keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(names(state.safeEntries()), (QStringList{"Wheels", "HTTP cache"}));
        QVERIFY(state.hasVerdicts());
        QVERIFY(!DetailSheetState{item("y", {entry("/h/a", {}, 1), entry("/h/b", {}, 1)})}.hasVerdicts());
    }

    // After a re-inspection, picked keys of entries that are gone count for
    // nothing, and an entry that became blocked is not cleaned.
    void stalePicksAndBlockedEntries() {
        DetailSheetState state{item("x", mixedEntries())};
        state.picked = DetailSheetState::pickKeys(state.item.entries); // every entry, the lock included
        state.picked.insert(QStringLiteral("/h/gone"));
        QCOMPARE(state.pickedEntries().size(), 6);
        // The lock still counts as picked here, but pickedPart() drops it: 24,000,000 bytes over 6
        // entries become 21,000,000 over 5, so the lock accounts for 3,000,000.
        QCOMPARE(state.pickedBytes(), 24'000'000);
        const CleanupItem part = state.pickedPart();
        QCOMPARE(part.entries.size(), 5);
        QCOMPARE(part.size, 21'000'000);
        // The part covers only some entries, so it must not carry a command, and its id is the
        // item's id followed by "#" and more text, which keeps it apart from the item "x" itself.
        QVERIFY(!part.command);
        QVERIFY(part.id.startsWith(QStringLiteral("x#")));

        // Replaces the item while picked keeps its seven keys, six from the old entries and the
        // extra one. None matches the new entry, so entries, bytes and part all come out empty.
        state.item = item("x", {entry("/h/new", std::nullopt, 7)});
        QVERIFY(state.pickedEntries().isEmpty());
        QCOMPARE(state.pickedBytes(), 0);
        QVERIFY(state.pickedPart().entries.isEmpty());
        QCOMPARE(state.picked.size(), 7); // the picks themselves stay
    }

    // While loading, the list shows as soon as there are two entries; with none or one the sheet
    // is still looking inside. The offline and failed states win even with three entries present.
    void area_data() {
        QTest::addColumn<int>("state"); // -1: no inspection
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("area");
        using A = DetailSheetState::Area;
        using S = Inspection::State;
        QTest::newRow("none") << -1 << 0 << int(A::list);
        QTest::newRow("loading, no entry") << int(S::loading) << 0 << int(A::lookingInside);
        QTest::newRow("loading, one entry") << int(S::loading) << 1 << int(A::lookingInside);
        QTest::newRow("loading, two entries") << int(S::loading) << 2 << int(A::list);
        QTest::newRow("ready") << int(S::ready) << 1 << int(A::list);
        QTest::newRow("needs docker") << int(S::needsDocker) << 3 << int(A::dockerOffline);
        QTest::newRow("failed") << int(S::failed) << 3 << int(A::failed);
    }
    void area() {
        QFETCH(int, state);
        QFETCH(int, entries);
        QFETCH(int, area);
        QList<CleanupEntry> list;
        for (int i = 0; i < entries; ++i)
            list << entry(QStringLiteral("/h/e%1").arg(i), std::nullopt, 10);
        DetailSheetState s{item("x", list)};
        if (state >= 0) s.inspection = Inspection::State::of(Inspection::State::Kind(state));
        QCOMPARE(int(s.area()), area);
        // Loading is reported from the inspection state alone, so it stays true in the row with
        // two entries, where the area is already the list.
        QCOMPARE(s.isLoading(), state == int(Inspection::State::loading));
    }

    // The filter applies only while its field is shown (7 or more entries): a
    // re-inspection that leaves fewer entries must not keep an invisible filter.
    void queryAppliesOnlyWithTheField() {
        QList<CleanupEntry> seven;
        for (int i = 0; i < 7; ++i)
            seven << entry(QStringLiteral("/h/c/e%1").arg(i), QStringLiteral("Entry %1").arg(i), 10 + i);
        DetailSheetState state{item("x", seven)};
        state.query = QStringLiteral("entry 3");
        QVERIFY(DetailSheetState::showsFilter(state.item));
        // These entries have no verdict, so there are no header lines and the size is the number
        // of entries: only "Entry 3" matches at first, and all 6 show once the query no longer
        // applies.
        QCOMPARE(DetailOrder::lines(state).size(), 1);
        state.item.entries.removeLast();
        QVERIFY(!DetailSheetState::showsFilter(state.item));
        QCOMPARE(state.effectiveQuery(), QString());
        QCOMPARE(DetailOrder::lines(state).size(), 6);
        QCOMPARE(state.query, QStringLiteral("entry 3")); // kept for when the field comes back
    }

    // A query matches when it occurs in the path or the label, ignoring case, also for letters
    // such as Ä. Blanks are part of the query: " cache" is found in "My Cache" but not in
    // "MyCache". An empty query keeps everything.
    void filter_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label"); // "-": none
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("kept");
        QTest::newRow("path holds the query") << "/h/Library/Caches/x"
                                              << "Derived data"
                                              << "cache" << true;
        QTest::newRow("label holds the query") << "/h/x"
                                               << "My Cache"
                                               << "cache" << true;
        QTest::newRow("neither") << "/h/x"
                                 << "Derived data"
                                 << "cache" << false;
        QTest::newRow("no label, path") << "/h/npm-cache"
                                        << "-"
                                        << "CACHE" << true;
        QTest::newRow("blanks are kept") << "/h/x"
                                         << "My Cache"
                                         << " cache" << true;
        QTest::newRow("blanks must match") << "/h/x"
                                           << "MyCache"
                                           << " cache" << false;
        QTest::newRow("non-Latin case") << "/h/x"
                                        << "ÄRGER"
                                        << "ärg" << true;
        QTest::newRow("empty query") << "/h/x"
                                     << "-"
                                     << "" << true;
    }
    void filter() {
        QFETCH(QString, path);
        QFETCH(QString, label);
        QFETCH(QString, query);
        QFETCH(bool, kept);
        // The dash is turned into a missing label here, because a QString column can't tell a
        // missing label from an empty one.
        const CleanupEntry e = entry(path, label == "-" ? std::nullopt : std::make_optional(label), 1);
        QCOMPARE(DetailOrder::matches(e, query), kept);
    }

    void orders_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QList<CleanupEntry>>("entries");
        QTest::addColumn<QStringList>("expected");
        // The largest entry has no verdict, so it comes first by size but last by advice. The two
        // safe entries of 10 bytes are a tie that shows whether the sort is stable.
        const QList<CleanupEntry> judged{
            entry("/h/a", QStringLiteral("none big"), 900),
            entry("/h/b", QStringLiteral("keep"), 50, Verdict::keep),
            entry("/h/c", QStringLiteral("safe small"), 10, Verdict::safe),
            entry("/h/d", QStringLiteral("review"), 70, Verdict::review),
            entry("/h/e", QStringLiteral("safe big"), 300, Verdict::safe),
            entry("/h/f", QStringLiteral("safe small twin"), 10, Verdict::safe),
        };
        QTest::newRow("advice: verdict groups, largest first, ties in item order")
            << int(DetailSort::advice) << judged
            << QStringList{"safe big", "safe small", "safe small twin", "review", "keep", "none big"};
        QTest::newRow("size: largest first, ties in item order")
            << int(DetailSort::size) << judged
            << QStringList{"none big", "safe big", "review", "keep", "safe small", "safe small twin"};
        // The last two arguments are last use and creation, and a larger number means longer ago.
        // The entry with 10 and 500 sorts by 10, since creation counts only when there is no last
        // use; going by creation would put it first.
        const QList<CleanupEntry> dated{
            used(entry("/h/a", QStringLiteral("no dates 1"), 1), {}, {}),
            used(entry("/h/b", QStringLiteral("used 10"), 1), 10, 500),
            used(entry("/h/c", QStringLiteral("created 300"), 1), {}, 300),
            used(entry("/h/d", QStringLiteral("no dates 2"), 1), {}, {}),
            used(entry("/h/e", QStringLiteral("used 400"), 1), 400, 1),
        };
        QTest::newRow("age: last use else creation, undated last in item order")
            << int(DetailSort::age) << dated
            << QStringList{"used 400", "created 300", "used 10", "no dates 1", "no dates 2"};
        // Digit runs compare as numbers, so item2 comes before item10. The unlabelled entry sorts
        // by its path, whose leading slash puts it ahead of the letters, and "alpha" and "Alpha"
        // tie and keep item order.
        const QList<CleanupEntry> named{
            entry("/h/item10", QStringLiteral("item10"), 1), entry("/h/zeta", std::nullopt, 1),
            entry("/h/item2", QStringLiteral("item2"), 1),   entry("/h/b", QStringLiteral("Beta"), 1),
            entry("/h/a", QStringLiteral("alpha"), 1),       entry("/h/a2", QStringLiteral("Alpha"), 1),
        };
        QTest::newRow("name: numeric runs, case ignored, ties in item order")
            << int(DetailSort::name) << named
            << QStringList{"/h/zeta", "alpha", "Alpha", "Beta", "item2", "item10"};
    }
    void orders() {
        QFETCH(int, sort);
        QFETCH(QList<CleanupEntry>, entries);
        QFETCH(QStringList, expected);
        // rows() returns indices into entries, which names() resolves against the same list. The
        // empty query keeps every entry, so only the order is tested.
        QCOMPARE(names(entries, DetailOrder::rows(entries, DetailSort(sort), QString())), expected);
    }

    // Within each verdict the entries run from largest to smallest. The filtered row shows one
    // entry under a header that still reads 3 entries and 16,000,000 bytes, and groups with no
    // matching entry lose their header.
    void sectionHeaders_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("advice: a header per verdict, the unjudged last")
            << int(DetailSort::advice) << QString()
            << QStringList{"H0:3:16000000", "HTTP cache",          "Wheels",       "Lock",
                           "H1:1:2000000",  "Self check",          "H2:1:1000000", "Keys",
                           "H-:2:5000000",  "/h/.cache/pip/other", "Zzz"};
        QTest::newRow("size order: no headers")
            << int(DetailSort::size) << QString()
            << QStringList{"HTTP cache", "/h/.cache/pip/other", "Wheels", "Lock", "Self check", "Keys",
                           "Zzz"};
        QTest::newRow("filtered: the header still sums the whole item")
            << int(DetailSort::advice) << "http" << QStringList{"H0:3:16000000", "HTTP cache"};
    }
    void sectionHeaders() {
        QFETCH(int, sort);
        QFETCH(QString, query);
        QFETCH(QStringList, lines);
        QList<CleanupEntry> entries = mixedEntries();
        // The added entry has 0 bytes and no verdict, so it raises the count of the last group to
        // 2 but leaves its 5,000,000 bytes unchanged.
        entries << entry("/h/.cache/pip/seventh", QStringLiteral("Zzz"), 0); // 7 entries: the filter applies
        DetailSheetState state{item("x", entries)};
        state.sort = DetailSort(sort);
        state.query = query;
        QCOMPARE(described(state), lines);
    }

    // Without a verdict there is nothing to group by, so not even a dash header appears. The sort
    // is left at its initial value, and the 9-byte entry must come before the 5-byte one.
    void noHeadersWithoutAnyVerdict() {
        DetailSheetState state{item("x", {entry("/h/a", {}, 5), entry("/h/b", {}, 9)})};
        QCOMPARE(described(state), (QStringList{"/h/b", "/h/a"}));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include has to
// follow the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code from
// there.
QTEST_GUILESS_MAIN(DetailStateTest)
#include "tst_detailstate.moc"
