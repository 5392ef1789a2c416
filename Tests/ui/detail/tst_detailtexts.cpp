/*
 * Checks the wording and choices behind the detail sheet as plain values, without building a
 * widget. Fixture items are wrapped in a DetailSheetState together with the picks, and the text
 * functions turn that into menus, footer buttons, titles, tones and ages to compare. Tests with a
 * _data twin run once per row and fetch the columns by name. The clock is replaced before each
 * test and released after it, so results do not hang on the day of the run.
 */
#include "model/PathUtil.h"
#include "ui/detail/DetailFooterText.h"
#include "ui/detail/DetailSelectMenu.h"
#include "ui/detail/DetailTexts.h"
#include "ui/detail/EntryLineText.h"

#include "DetailFixtures.h"

#include <QtTest>

using namespace DetailFixtures;
using Kind = DetailSelectMenu::Entry::Kind;
using Button = DetailFooterText::Button;

namespace {
// Returns the first entry of that kind, or null when the menu lacks it. The pointer aims into the
// caller's list, so keep the menu in a named variable; with a temporary list it would dangle.
const DetailSelectMenu::Entry* find(const QList<DetailSelectMenu::Entry>& menu, Kind kind) {
    for (const auto& e : menu)
        if (e.kind == kind) return &e;
    return nullptr;
}

// Ten entries without label, verdict or tag, of which e0 and e1 are blocked. That leaves the 8
// picks the menu test expects.
QList<CleanupEntry> tenWithTwoBlocked() {
    QList<CleanupEntry> list;
    for (int i = 0; i < 10; ++i) {
        CleanupEntry e = entry(QStringLiteral("/h/c/e%1").arg(i), std::nullopt, 100);
        if (i < 2) e.blocked = QStringLiteral("Open in an editor");
        list << e;
    }
    return list;
}

// "kind:label:enabled" for every shown footer button.
QStringList footer(const DetailSheetState& state, bool inSelection = false) {
    QStringList out;
    for (const auto& b : DetailFooterText::buttons(state, inSelection)) {
        // Indexed by the number behind the button's kind, so the names must keep the order of that
        // enum. A kind added in the middle would shift them.
        static const QStringList kinds{"list", "trash", "close", "whole", "picked"};
        out << QStringLiteral("%1:%2:%3").arg(kinds[int(b.kind)], b.label, b.enabled ? "on" : "off");
    }
    return out;
}
} // namespace

class DetailTextsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Clock::setNow([] { return now; });
    }
    void cleanup() { Clock::setNow({}); }

    // Without verdicts the safe entry is left out altogether, while the untouched entry stays and
    // is merely disabled at count 0. The empty text in the expected list is the divider.
    void menuWithoutVerdictsHasNoSafeEntry() {
        const DetailSheetState state{item("x", tenWithTwoBlocked())};
        // The second argument lists the idle entries, here none. The third is the threshold in
        // days: 180 reads as 6+ months in the label, 400 in the next test as 1+ year.
        const auto menu = DetailSelectMenu::entries(state, {}, 180);
        QVERIFY(!find(menu, Kind::safe));
        QStringList texts;
        for (const auto& e : menu)
            texts << e.text;
        QCOMPARE(texts, (QStringList{"Untouched for 6+ months (0)", "Tagged unused, missing or generated", "",
                                     "All that can be cleaned", "None"}));
        QVERIFY(!find(menu, Kind::untouched)->enabled);
        QCOMPARE(find(menu, Kind::all)->picks.size(), 8);
        QVERIFY(find(menu, Kind::none)->picks.isEmpty());
        QVERIFY(!DetailSelectMenu::showsSelectSafe(state));
        QVERIFY(DetailSelectMenu::adviceTotals(state).isEmpty());
    }

    // The entries cover the ways in and out of each group: a is safe and free, b is safe but
    // blocked, c has a tag that counts, d has one but is blocked, and e has only tags that do not
    // count, among them unused in lower case.
    void menuEntries() {
        QList<CleanupEntry> list{
            entry("/h/a", QStringLiteral("a"), 10, Verdict::safe),
            blocked(entry("/h/b", QStringLiteral("b"), 20, Verdict::safe), "Running"),
            tagged(entry("/h/c", QStringLiteral("c"), 30, Verdict::review), {"Dangling"}),
            tagged(blocked(entry("/h/d", QStringLiteral("d"), 40), "Running"), {"Unused"}),
            tagged(entry("/h/e", QStringLiteral("e"), 50), {"unused", "Your work"}),
        };
        const DetailSheetState state{item("x", list)};
        // b, d and e are passed as idle. The blocked b and d drop out, so the label counts 1 and
        // only e is picked.
        const auto menu = DetailSelectMenu::entries(state, {list[1], list[3], list[4]}, 400);
        const auto* safe = find(menu, Kind::safe);
        QVERIFY(safe);
        QCOMPARE(safe->text, QStringLiteral("Safe to remove (1)"));
        QCOMPARE(safe->picks, DetailSheetState::pickKeys({list[0]}));
        const auto* idle = find(menu, Kind::untouched);
        QCOMPARE(idle->text,
                 QStringLiteral("Untouched for 1+ year (1)")); // blocked idle entries do not count
        QCOMPARE(idle->picks, DetailSheetState::pickKeys({list[4]}));
        QVERIFY(idle->enabled);
        QCOMPARE(find(menu, Kind::tagged)->picks, DetailSheetState::pickKeys({list[2]}));
        QCOMPARE(find(menu, Kind::all)->text, QStringLiteral("All that can be cleaned"));
        QCOMPARE(menu.first().kind, Kind::safe);
        // The order is safe, untouched, tagged, divider, all, none. Without the safe entry the
        // divider moves up to index 2, as in the test above.
        QCOMPARE(menu[3].kind, Kind::divider);
    }

    // The longer label is for lists where something is left out. Here both entries are free, so
    // the picks cover the whole list.
    void allReadsPlainWithoutBlockedEntries() {
        const DetailSheetState state{item("x", {entry("/h/a", {}, 1), entry("/h/b", {}, 2)})};
        const auto entries = DetailSelectMenu::entries(state, {}, 30);
        const auto* all = find(entries, Kind::all);
        QCOMPARE(all->text, QStringLiteral("All"));
        QCOMPARE(all->picks.size(), 2);
    }

    // Both entries are safe and free, so the safe picks equal the keys of the whole item, and the
    // totals hold a single row of 10 + 30 = 40 bytes.
    void safeSelectionAndTotals() {
        const DetailSheetState state{item("x", {entry("/h/a", QStringLiteral("a"), 10, Verdict::safe),
                                                entry("/h/b", QStringLiteral("b"), 30, Verdict::safe)})};
        QVERIFY(DetailSelectMenu::showsSelectSafe(state));
        QCOMPARE(DetailSelectMenu::safePicks(state), DetailSheetState::pickKeys(state.item.entries));
        const auto totals = DetailSelectMenu::adviceTotals(state);
        QCOMPARE(totals.size(), 1);
        QCOMPARE(totals[0].verdict, Verdict::safe);
        QCOMPARE(totals[0].bytes, 40);
        QCOMPARE(totals[0].caption, QStringLiteral("safe to remove"));

        const DetailSheetState mixed{item("y", mixedEntries())};
        QStringList captions;
        for (const auto& t : DetailSelectMenu::adviceTotals(mixed))
            captions << t.caption;
        QCOMPARE(captions, (QStringList{"safe to remove", "to check", "to keep"}));
        // An item cleaned whole offers no picking at all.
        QVERIFY(!DetailSelectMenu::showsSelectSafe(DetailSheetState{
            item("z", {entry("/h/a", {}, 1, Verdict::safe)}, Breakdown::of(Breakdown::none))}));
        QVERIFY(!DetailSelectMenu::shown(DetailSheetState{
            item("z", {entry("/h/a", {}, 1, Verdict::safe)}, Breakdown::of(Breakdown::none))}));
    }

    // The picks column holds paths that the test turns into picks on a fresh state. The buttons
    // column holds the strings made by footer(), in the order the buttons are shown.
    void footerButtons_data() {
        QTest::addColumn<CleanupItem>("subject");
        QTest::addColumn<QStringList>("picks"); // paths
        QTest::addColumn<bool>("inSelection");
        QTest::addColumn<QStringList>("buttons");
        const CleanupItem pickable = item("x", mixedEntries());
        QTest::newRow("nothing picked")
            << pickable << QStringList() << false
            << QStringList{"list:Add to cleanup list:on", "close:Close:on", "picked:Clean selected:off"};
        // The next row shows wheels alone as 4 MB, so keys adds the other 1 MB to reach 5 MB.
        // Being in the list changes that button's label but leaves it on.
        QTest::newRow("two picked, in the list")
            << pickable << QStringList{"/h/.cache/pip/wheels", "/h/.cache/pip/keys"} << true
            << QStringList{"list:In cleanup list ✓:on", "close:Close:on", "picked:Clean 2 · 5 MB:on"};
        QTest::newRow("a blocked pick is not counted")
            << pickable << QStringList{"/h/.cache/pip/wheels", "/h/.cache/pip/lock"} << false
            << QStringList{"list:Add to cleanup list:on", "close:Close:on", "picked:Clean 1 · 4 MB:on"};
        QTest::newRow("only stale picks")
            << pickable << QStringList{"/h/gone", "/h/.cache/pip/lock"} << false
            << QStringList{"list:Add to cleanup list:on", "close:Close:on", "picked:Clean selected:off"};

        // 2'500'000'000 bytes read as 2.5 GB, so sizes use decimal units.
        CleanupItem whole = item("w", {entry("/h/w", {}, 2'500'000'000)}, Breakdown::of(Breakdown::none));
        QTest::newRow("cleaned whole")
            << whole << QStringList() << false
            << QStringList{"list:Add to cleanup list:on", "close:Close:on", "whole:Clean now · 2.5 GB:on"};
        // Works on a copy, so the manual command does not spread to the size 0 row, which is built
        // from whole again.
        CleanupItem manualWhole = whole;
        manualWhole.command = manualCommand();
        QTest::newRow("manual step cleaned whole: only Close")
            << manualWhole << QStringList() << false << QStringList{"close:Close:on"};
        CleanupItem manualPicked = item("m", mixedEntries(), Breakdown::of(Breakdown::docker));
        manualPicked.command = manualCommand();
        QTest::newRow("manual step with a breakdown: clean picked, no list button")
            << manualPicked << QStringList() << false
            << QStringList{"close:Close:on", "picked:Clean selected:off"};
        CleanupItem empty = whole;
        // Only the item's total becomes 0; its entry keeps its size. The list button goes off,
        // while the clean button stays on and takes its amount from the total.
        empty.size = 0;
        QTest::newRow("size 0: list button disabled")
            << empty << QStringList() << false
            << QStringList{"list:Add to cleanup list:off", "close:Close:on", "whole:Clean now · 0 bytes:on"};
        // A project gets the picked button even though its breakdown is none. The trash button
        // shows the project's own 3 MB, not the 1 MB of its entry.
        CleanupItem project =
            item("p", {entry("/h/p/node_modules", {}, 1'000'000)}, Breakdown::of(Breakdown::none));
        project.isProject = true;
        project.projectRoot = QStringLiteral("/h/p");
        project.projectSize = 3'000'000;
        QTest::newRow("project with its size")
            << project << QStringList() << false
            << QStringList{"list:Add to cleanup list:on", "trash:Move project to Trash · 3 MB:on",
                           "close:Close:on", "picked:Clean selected:off"};
        // The same object is changed from row to row, which works because each row stored a copy
        // when it was streamed in. The size only adds to the label, so the trash button stays.
        project.projectSize.reset();
        QTest::newRow("project without its size")
            << project << QStringList() << false
            << QStringList{"list:Add to cleanup list:on", "trash:Move project to Trash:on", "close:Close:on",
                           "picked:Clean selected:off"};
        // Without a root there is no folder to move, so the trash button disappears instead of
        // being disabled.
        project.projectRoot.reset();
        QTest::newRow("project without a root")
            << project << QStringList() << false
            << QStringList{"list:Add to cleanup list:on", "close:Close:on", "picked:Clean selected:off"};
    }
    void footerButtons() {
        QFETCH(CleanupItem, subject);
        QFETCH(QStringList, picks);
        QFETCH(bool, inSelection);
        QFETCH(QStringList, buttons);
        DetailSheetState state{subject};
        for (const auto& path : picks) {
            bool found = false;
            for (const auto& e : subject.entries)
                if (e.path == path) {
                    state.toggle(e);
                    found = true;
                }
            // A path without an entry has nothing to toggle, so it goes straight into the picked
            // set, like a pick whose entry has since vanished.
            if (!found) state.picked.insert(path);
        }
        QCOMPARE(footer(state, inSelection), buttons);
    }

    void texts() {
        CleanupItem i = item("x", mixedEntries());
        QCOMPARE(DetailTexts::countText(i), QStringLiteral("6 locations"));
        i.entries.resize(1);
        QCOMPARE(DetailTexts::countText(i), QStringLiteral("1 location"));
        i.entries.clear();
        QCOMPARE(DetailTexts::countText(i), QStringLiteral("0 locations"));
        // The project flag wins over the count: the list is empty here, yet the text is not "0
        // locations".
        i.isProject = true;
        QCOMPARE(DetailTexts::countText(i), QStringLiteral("Dependencies"));
        // 200 days is rounded down to the 6+ months wording. Zero bytes give no line at all.
        QCOMPARE(DetailTexts::idleLine(3'200'000'000, 200), QStringLiteral("3.2 GB untouched for 6+ months"));
        QCOMPARE(DetailTexts::idleLine(0, 200), std::nullopt);
        QCOMPARE(DetailTexts::emptyText(QString()), QStringLiteral("Nothing to show."));
        QCOMPARE(DetailTexts::emptyText(QStringLiteral("x")), QStringLiteral("No match."));
    }

    // Chips come in the order safety, category, manual step. The third needs both a manual command
    // and an item cleaned whole, so giving the item children takes the count from 3 back to 2.
    void headerChips() {
        CleanupItem i = item("x", {entry("/h/a", {}, 1)}, Breakdown::of(Breakdown::none));
        i.safety = Safety::review;
        auto chips = DetailTexts::headerChips(i);
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0].text, QStringLiteral("Review first"));
        QCOMPARE(chips[0].tone, DetailTone::review);
        QCOMPARE(chips[1].category, Category::packages);
        i.command = manualCommand();
        chips = DetailTexts::headerChips(i);
        QCOMPARE(chips.size(), 3);
        QCOMPARE(chips[2].text, QStringLiteral("Manual step"));
        i.breakdown = Breakdown::makeChildren(1); // a manual step that is not cleaned whole
        QCOMPARE(DetailTexts::headerChips(i).size(), 2);
    }

    void entryTitles_data() {
        // Paths are built from the current home folder, so the shortening to ~ does not depend on
        // the machine.
        const QString home = PathUtil::home();
        QTest::addColumn<CleanupEntry>("e");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("mono");
        QTest::addColumn<QString>("second"); // "-": none; "~…": a path line
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("unjudged under home: the ~ path, even with a label")
            << entry(home + "/.npm/_cacache", QStringLiteral("Cache"), 1) << "~/.npm/_cacache" << true << "-"
            << home + "/.npm/_cacache";
        // Same path and label as the row before. The verdict alone makes the label the title and
        // moves the path to the second line.
        QTest::newRow("label and verdict: label, path below")
            << entry(home + "/.npm/_cacache", QStringLiteral("Cache"), 1, Verdict::safe) << "Cache" << false
            << "~/.npm/_cacache" << home + "/.npm/_cacache";
        // A detail also makes the label the title, even without a verdict. It takes the second
        // line, which leaves the path to the tool tip.
        CleanupEntry detailed = entry(home + "/x", QStringLiteral("X"), 1);
        detailed.detail = QStringLiteral("3 files");
        QTest::newRow("detail: label title, detail below")
            << detailed << "X" << false << "3 files" << home + "/x";
        QTest::newRow("verdict, no label: monospaced path")
            << entry(home + "/y", std::nullopt, 1, Verdict::keep) << "~/y" << true << "-" << home + "/y";
        // A container id is not a file path, so it is not shown below the label. The tool tip
        // repeats the label, or the id if there is none.
        QTest::newRow("container with a label")
            << entry("docker:container:abc", QStringLiteral("web"), 1, Verdict::review) << "web" << false
            << "-"
            << "web";
        QTest::newRow("container without a label")
            << entry("docker:container:abc", std::nullopt, 1) << "docker:container:abc" << true << "-"
            << "docker:container:abc";
    }
    void entryTitles() {
        QFETCH(CleanupEntry, e);
        QFETCH(QString, title);
        QFETCH(bool, mono);
        QFETCH(QString, second);
        QFETCH(QString, tooltip);
        QCOMPARE(EntryLineText::title(e), title);
        QCOMPARE(EntryLineText::titleIsMonospaced(e), mono);
        const auto line = EntryLineText::secondLine(e);
        // A missing second line is turned into the table's dash, so one comparison covers both
        // cases.
        QCOMPARE(line ? line->text : QStringLiteral("-"), second);
        // The path lines in the table all start with ~, which tells them from a detail such as "3
        // files".
        if (line) QCOMPARE(line->isPath, second.startsWith(QLatin1Char('~')));
        QCOMPARE(EntryLineText::tooltip(e), tooltip);
        QCOMPARE(EntryLineText::isRevealable(e), e.path.startsWith(QLatin1Char('/')));
    }

    // Tags are matched as whole strings, including case and blanks. "Stopped" gets the review
    // tone, while "stopped" and "Generated " with its trailing blank end up secondary, like an
    // unknown tag.
    void tagTones_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("tone");
        QTest::newRow("Stopped") << "Stopped" << int(DetailTone::review);
        QTest::newRow("stopped, lower case") << "stopped" << int(DetailTone::secondary);
        QTest::newRow("Never booted") << "Never booted" << int(DetailTone::review);
        QTest::newRow("apostrophe") << "May hold data you can't regenerate" << int(DetailTone::blue);
        QTest::newRow("Managed by git") << "Managed by git" << int(DetailTone::blue);
        QTest::newRow("Generated") << "Generated" << int(DetailTone::safe);
        QTest::newRow("colon") << "Ignored by git: not source" << int(DetailTone::safe);
        QTest::newRow("trailing blank") << "Generated " << int(DetailTone::secondary);
        QTest::newRow("unknown") << "Cache" << int(DetailTone::secondary);
    }
    void tagTones() {
        QFETCH(QString, tag);
        QFETCH(int, tone);
        QCOMPARE(int(EntryLineText::tagTone(tag)), tone);
    }

    // The numbers are cast to Verdict, so the rows rely on the enum's order of safe, review, keep.
    void verdictMarks_data() {
        QTest::addColumn<int>("verdict"); // -1: none
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("section");
        QTest::newRow("safe") << 0 << "checkmark.circle.fill" << int(DetailTone::safe) << "Safe to remove";
        QTest::newRow("review") << 1 << "exclamationmark.circle.fill" << int(DetailTone::review)
                                << "Check first";
        QTest::newRow("keep") << 2 << "lock.circle.fill" << int(DetailTone::blue) << "Keep";
        QTest::newRow("none") << -1 << "" << int(DetailTone::secondary)
                              << "Not recognised: look before deleting";
    }
    void verdictMarks() {
        QFETCH(int, verdict);
        QFETCH(QString, symbol);
        QFETCH(int, tone);
        QFETCH(QString, section);
        const std::optional<Verdict> v = verdict < 0 ? std::nullopt : std::make_optional(Verdict(verdict));
        QCOMPARE(EntryLineText::verdictSymbol(v), symbol);
        QCOMPARE(int(EntryLineText::verdictTone(v)), tone);
        QCOMPARE(EntryLineText::sectionTitle(v), section);
    }

    void sectionCountsAndAges() {
        QCOMPARE(EntryLineText::sectionCounts(3, 1'200'000'000), QStringLiteral("· 3 · 1.2 GB"));
        // With both numbers given there is a label, with only the second a dash, and with neither
        // nothing.
        QCOMPARE(EntryLineText::age(used(entry("/h/a", {}, 1), 3, 9)), EntryLineText::Age::label);
        QCOMPARE(EntryLineText::age(used(entry("/h/a", {}, 1), {}, 9)), EntryLineText::Age::dash);
        QCOMPARE(EntryLineText::age(entry("/h/a", {}, 1)), EntryLineText::Age::none);
        QCOMPARE(EntryLineText::reasonTone(entry("/h/a", {}, 1, Verdict::review)), DetailTone::review);
        QCOMPARE(EntryLineText::reasonTone(entry("/h/a", {}, 1, Verdict::safe)), DetailTone::primary);
    }
};

// Creates a QCoreApplication only, so tests in this class must not build widgets. The .moc include
// below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(DetailTextsTest)
#include "tst_detailtexts.moc"
