/*
 * Checks how a highlight built from cleanup items rates treemap tiles, and pins the raw strings of
 * the project sort, project filter and colour mode choices. Qt Test runs the private slots in the
 * order they are declared, and a slot ending in _data fills the table from which the slot of the
 * same base name is run once per row. The cases share no state: each builds its own Highlight from
 * itemAt() or reads the static choice tables.
 */
#include "app/Highlight.h"
#include "app/ProjectChoices.h"

#include <QSet>
#include <QTest>

namespace {

// One entry per path, in the given order. The first path doubles as the id; an empty list gives an
// empty id and no entries, since value(0) falls back to a default string.
CleanupItem itemAt(const QStringList& paths) {
    CleanupItem item;
    item.id = paths.value(0);
    for (const auto& path : paths) {
        CleanupEntry entry;
        entry.path = path;
        item.entries.append(entry);
    }
    return item;
}

using Match = Highlight::Match;

} // namespace

class HighlightTest : public QObject {
    Q_OBJECT

private slots:
    void pathsAndAncestors() {
        const Highlight h(
            "row", {itemAt({"/h/Library/Caches/x", "/h/Library/Logs"}), itemAt({"docker:container:1"})},
            Color{0xEC4899});
        QCOMPARE(h.owner, QString("row"));
        QCOMPARE(h.color, Color{0xEC4899});
        QCOMPARE(h.items.size(), 2);
        // The paths of both items end up in one flat set, so two items give three paths.
        QCOMPARE(h.paths, (QSet<QString>{"/h/Library/Caches/x", "/h/Library/Logs", "docker:container:1"}));
        // Every proper ancestor but "/"; a synthetic path adds none.
        QCOMPARE(h.ancestors, (QSet<QString>{"/h/Library/Caches", "/h/Library", "/h"}));
    }

    void match_data() {
        QTest::addColumn<QString>("tile");
        // The outcome is stored as an int, and match() must fetch it as an int too: QFETCH
        // requires the exact type of the column.
        QTest::addColumn<int>("match");
        const QString x = "/h/Library/Caches/x";
        QTest::newRow("the marked folder") << x << int(Match::full);
        QTest::newRow("a tile inside it") << x + "/deep/file" << int(Match::full);
        QTest::newRow("the folder holding it") << "/h/Library/Caches" << int(Match::partial);
        QTest::newRow("Library") << "/h/Library" << int(Match::partial);
        QTest::newRow("home") << "/h" << int(Match::partial);
        // A "#other" tile is expected to rate as its parent folder does: /h/Library is an ancestor
        // of x, hence partial.
        QTest::newRow("Library's small children") << "/h/Library/#other" << int(Match::partial);
        QTest::newRow("Caches' small children") << "/h/Library/Caches/#other" << int(Match::partial);
        // Here the parent is the marked folder itself, so the result is full, not partial.
        QTest::newRow("x's own small children") << x + "/#other" << int(Match::full);
        QTest::newRow("small children inside x") << x + "/deep/#other" << int(Match::full);
        QTest::newRow("a sibling of Library") << "/h/Documents" << int(Match::none);
        QTest::newRow("a sibling's small children") << "/h/Documents/#other" << int(Match::none);
        // /h/Library/Caches/xy shares the whole string of x but is another folder, so a bare
        // prefix test without the separator would fail here.
        QTest::newRow("a name that only begins like x") << x + "y" << int(Match::none);
        QTest::newRow("the root") << "/" << int(Match::none);
        // "/" is not among the ancestors, so neither the root nor its remainder tile may light up.
        QTest::newRow("the root's small children") << "/#other" << int(Match::none);
        QTest::newRow("empty") << "" << int(Match::none);
    }

    void match() {
        QFETCH(QString, tile);
        QFETCH(int, match);
        const Highlight h("card-safe", {itemAt({"/h/Library/Caches/x"})}, Color{});
        QCOMPARE(int(h.match(tile)), match);
    }

    void synthesisedEntriesMatchOnlyThemselves() {
        const Highlight h("row", {itemAt({"docker:image:abc"})}, Color{});
        QCOMPARE(h.match("docker:image:abc"), Match::full);
        QCOMPARE(h.match("/h"), Match::none);
    }

    void choices_data() {
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QStringList>("expected");
        QStringList sorts, filters, modes;
        for (auto c : ProjectSortInfo::allCases())
            sorts << ProjectSortInfo::rawValue(c);
        for (auto c : ProjectFilterInfo::allCases())
            filters << ProjectFilterInfo::rawValue(c);
        for (auto c : ColorModeInfo::allCases())
            modes << ColorModeInfo::rawValue(c);
        // The lists are compared whole, so reordering the cases fails as much as renaming one.
        QTest::newRow("project sort")
            << sorts << QStringList{"Dependencies size", "Project size", "Last touched", "Name"};
        QTest::newRow("project filter") << filters
                                        << QStringList{"All projects", "Untouched for a while",
                                                       "Likely AI prototypes", "With dependencies"};
        QTest::newRow("colour mode") << modes << QStringList{"Category", "Cleanup"};
    }

    void choices() {
        QFETCH(QStringList, raw);
        QFETCH(QStringList, expected);
        QCOMPARE(raw, expected);
    }

    void choicesFromRawValues() {
        QCOMPARE(ProjectSortInfo::allCases(), (QList<ProjectSort>{ProjectSort::size, ProjectSort::projectSize,
                                                                  ProjectSort::idle, ProjectSort::name}));
        // Each raw value must lead back to its own case, which also rules out two cases sharing
        // one string.
        for (auto c : ProjectSortInfo::allCases())
            QCOMPARE(ProjectSortInfo::fromRaw(ProjectSortInfo::rawValue(c)), std::optional(c));
        for (auto c : ProjectFilterInfo::allCases())
            QCOMPARE(ProjectFilterInfo::fromRaw(ProjectFilterInfo::rawValue(c)), std::optional(c));
        for (auto c : ColorModeInfo::allCases())
            QCOMPARE(ColorModeInfo::fromRaw(ColorModeInfo::rawValue(c)), std::optional(c));
        // Usable as keys of a set or a hash.
        const QSet<ProjectFilter> filters(ProjectFilterInfo::allCases().begin(),
                                          ProjectFilterInfo::allCases().end());
        QCOMPARE(filters.size(), 4);
        QVERIFY(filters.contains(ProjectFilter::withDeps));
        // Equal keys must collapse into one, which needs hashing and equality to agree.
        QCOMPARE(QSet<ColorMode>({ColorMode::cleanup, ColorMode::cleanup}).size(), 1);
        // Lookup is exact: "name" differs from "Name" only in case, and "Category " below only by
        // a trailing space, yet both give no value.
        QVERIFY(!ProjectSortInfo::fromRaw("name"));
        QVERIFY(!ProjectFilterInfo::fromRaw(""));
        QVERIFY(!ColorModeInfo::fromRaw("Category "));
    }
};

QTEST_GUILESS_MAIN(HighlightTest)
#include "tst_highlight.moc"
