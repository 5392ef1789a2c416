/*
 * Checks what a recommendation row says and how it reacts. The first tests call the functions of
 * RowFacts with made-up items and compare chips, idle wording, sizes and hints. The later ones put
 * a row on a model and look at both sides: a click or hover on the row must change the model's
 * selection, details, inspections or highlight, and a change in the model must show on the row.
 * Rows are built without a card around them, so a test that needs an area to click or draw sets
 * the size itself.
 */
#include "ui/dashboard/RecommendationRow.h"
#include "ui/dashboard/RowFacts.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/ViewTheme.h"

#include "DashFixture.h"
#include "RenderCheck.h"

#include <QGraphicsOpacityEffect>
#include <QtTest>

using namespace DashFixture;
using Tone = RowFacts::Tone;

namespace {

// Builds an item whose size is split evenly over its entries: 1000 bytes over 2 gives 500 each.
// The division is in whole bytes, so sizes should be multiples of the count. With no entries
// nothing is divided.
CleanupItem cache(qint64 size, int entries) {
    CleanupItem i = item(QStringLiteral("gradle"), Safety::safe, size);
    i.entries.clear();
    for (int n = 0; n < entries; ++n)
        i.entries << entry(QStringLiteral("/h/.gradle/%1").arg(n), size / entries);
    return i;
}

// Returns a copy, or a default item when no id matches, so a misspelt id fails later in the test
// and not here. The model must already have a result.
CleanupItem findItem(const AppModel& model, const QString& id) {
    for (const auto& i : model.result()->items)
        if (i.id == id) return i;
    return {};
}

} // namespace

class RowsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { freeze(); }
    void cleanup() { release(); }

    void factsLine_data() {
        QTest::addColumn<CleanupItem>("item");
        QTest::addColumn<qint64>("idle");
        QTest::addColumn<qint64>("idleDays");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QList<Tone>>("tones");
        QTest::addColumn<QString>("idleText");
        // Size and name stay the same in every project case, so differences come from the info
        // alone.
        const auto p = [](std::optional<ProjectInfo> info) {
            return project(QStringLiteral("p"), 100, info);
        };
        const QString remote = QStringLiteral("git@example.invalid:p.git");
        // Without info nothing is known about the project, so there is nothing to say, not even
        // "Local only".
        QTest::newRow("project without facts yet")
            << p(std::nullopt) << 0LL << 180LL << QStringList{} << QList<Tone>{} << QString();
        // Tones pair with chips by position: "AI prototype" takes agent, and the other two take
        // review.
        QTest::newRow("prototype, local only, uncommitted")
            << p(facts({"Claude"}, true, std::nullopt, 3)) << 0LL << 180LL
            << QStringList{"AI prototype", "Local only", "3 uncommitted"}
            << QList<Tone>{Tone::agent, Tone::review, Tone::review} << QString();
        // When git is missing or failed, a missing remote proves nothing. These facts have none,
        // yet "Local only" must not appear.
        for (const auto gitFacts : {ProjectInfo::GitFacts::gitMissing, ProjectInfo::GitFacts::failed}) {
            ProjectInfo unknown = facts({}, true, std::nullopt, 0);
            unknown.gitFacts = gitFacts;
            QTest::newRow(gitFacts == ProjectInfo::GitFacts::gitMissing ? "git missing: no git claims"
                                                                        : "git failed: no git claims")
                << p(unknown) << 0LL << 180LL << QStringList{} << QList<Tone>{} << QString();
        }
        QTest::newRow("maintained") << p(facts({"Codex"}, true, remote, 0, 200)) << 0LL << 180LL
                                    << QStringList{"Maintained"} << QList<Tone>{Tone::blue} << QString();
        // There is no remote here either, but the false leaves out "Local only"; with true in its
        // place that chip would show.
        QTest::newRow("keep gives no verdict chip") << p(facts({}, false, std::nullopt, 0)) << 0LL << 180LL
                                                    << QStringList{} << QList<Tone>{} << QString();
        QTest::newRow("one uncommitted change")
            << p(facts({}, true, remote, 1, 5)) << 0LL << 180LL << QStringList{"1 uncommitted"}
            << QList<Tone>{Tone::review} << QString();
        // All 100 bytes are reported idle, and still a project gets no idle text.
        QTest::newRow("a project never shows the idle wording")
            << p(std::nullopt) << 100LL << 180LL << QStringList{} << QList<Tone>{} << QString();
        QTest::newRow("nothing idle")
            << cache(1000, 1) << 0LL << 180LL << QStringList{} << QList<Tone>{} << QString();
        // Idle bytes below zero count as none and must not turn into a negative figure.
        QTest::newRow("negative idle bytes")
            << cache(1000, 1) << -5LL << 180LL << QStringList{} << QList<Tone>{} << QString();
        // One entry that is idle in full needs no figure, as the row's size already says it. The
        // text then starts with a capital.
        QTest::newRow("one entry wholly idle") << cache(1000, 1) << 1000LL << 180LL << QStringList{}
                                               << QList<Tone>{} << "Untouched for 6+ months";
        // Again all 1000 bytes are idle, but over two entries, so the figure stays. Leaving it out
        // takes a single entry as well as a full match.
        QTest::newRow("the same bytes over two entries") << cache(1000, 2) << 1000LL << 180LL << QStringList{}
                                                         << QList<Tone>{} << "1 KB untouched for 6+ months";
        // Here 400 of the 1000 bytes are idle, so the figure is needed even with one entry.
        QTest::newRow("partly idle") << cache(1000, 1) << 400LL << 180LL << QStringList{} << QList<Tone>{}
                                     << "400 bytes untouched for 6+ months";
        // The wording follows the threshold passed in: 180 days reads "6+ months" and 365 reads
        // "1+ year".
        QTest::newRow("a year's threshold")
            << cache(1000, 1) << 1000LL << 365LL << QStringList{} << QList<Tone>{} << "Untouched for 1+ year";
    }
    void factsLine() {
        // This variable hides the fixture's item function for the rest of the test.
        QFETCH(CleanupItem, item);
        QFETCH(qint64, idle);
        QFETCH(qint64, idleDays);
        QFETCH(QStringList, chips);
        QFETCH(QList<Tone>, tones);
        QFETCH(QString, idleText);
        const RowFacts::Facts f = RowFacts::facts(item, idle, idleDays);
        // Texts and tones go into separate lists, so a mismatch tells which of the two is wrong,
        // and a missing chip shows in both.
        QStringList gotChips;
        QList<Tone> gotTones;
        for (const auto& c : f.chips) {
            gotChips << c.text;
            gotTones << c.tone;
        }
        QCOMPARE(gotChips, chips);
        QCOMPARE(gotTones, tones);
        QCOMPARE(f.idleText, idleText);
        // Facts are empty only with neither chips nor idle text; either one alone is enough to
        // make them count.
        QCOMPARE(f.isEmpty(), chips.isEmpty() && idleText.isEmpty());
    }

    void sizes_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectable");
        // Zero and negative sizes are treated alike, with a dash and no selection. One byte is the
        // smallest size that can be selected.
        QTest::newRow("zero") << 0LL << "—" << false;
        QTest::newRow("negative after corrections") << -4096LL << "—" << false;
        QTest::newRow("one byte") << 1LL << "1 byte" << true;
        QTest::newRow("gigabytes") << 2'500'000'000LL << "2.5 GB" << true;
    }
    void sizes() {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QFETCH(bool, selectable);
        const CleanupItem i = item(QStringLiteral("x"), Safety::review, size);
        QCOMPARE(RowFacts::sizeText(i), text);
        QCOMPARE(RowFacts::hasSize(i), selectable);

        // The row's check box goes by the same test as its size text.
        AppModel model(quietServices());
        ScanResult r = result();
        r.items = {i};
        model.setResult(r);
        RecommendationRow row(&model, i);
        QCOMPARE(row.checkBox()->isEnabled(), selectable);
        // The cast gives null when there is no such effect, so it is checked before use. An
        // enabled box carries the effect too, at full opacity.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row.checkBox()->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), selectable ? 1.0 : 0.3);
    }

    // Widths in characters of the monospaced hint font.
    void hintText_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("chars");
        QTest::addColumn<QString>("shown"); // empty: cut in the middle
        const QString installers = "~/Downloads/*.deb, *.rpm, *.AppImage, *.zip";
        QTest::newRow("fits") << installers << int(installers.size()) << installers;
        QTest::newRow("patterns keep the first ones") << installers << 30 << "~/Downloads/*.deb, *.rpm, …";
        // With "*.AppImage" the text takes 39 of the 40 characters, while the full hint needs 43.
        QTest::newRow("one pattern less") << installers << 40 << "~/Downloads/*.deb, *.rpm, *.AppImage, …";
        QTest::newRow("not even the first pattern") << installers << 16 << "";
        QTest::newRow("a path") << "~/Library/Developer/Xcode/DerivedData" << 20 << "";
        // A comma alone does not make a list of patterns, so this too is cut in the middle.
        QTest::newRow("words, not patterns") << "Images, containers and volumes" << 20 << "";
    }
    void hintText() {
        QFETCH(QString, hint);
        QFETCH(int, chars);
        QFETCH(QString, shown);
        const QFontMetricsF metrics(ViewTheme::monospacedFont(11));
        // The half pixel keeps a text of exactly this many characters from failing through
        // rounding.
        const qreal width = chars * metrics.horizontalAdvance(QLatin1Char('x')) + 0.5;
        const QString text = RowFacts::hintText(hint, width, metrics);
        // For the cases with no expected text the result must equal Qt's own middle elision at the
        // same width.
        QCOMPARE(text, shown.isEmpty() ? metrics.elidedText(hint, Qt::ElideMiddle, width) : shown);
        QVERIFY(metrics.horizontalAdvance(text) <= width);
    }

    // At the card's width the installers row still names the Linux formats it lists first.
    void installersHintAtTheCardsWidth() {
        AppModel model(quietServices());
        CleanupItem installers = item(QStringLiteral("installers"), Safety::review, 870'300'000);
        installers.hint = QStringLiteral("~/Downloads/*.deb, *.rpm, *.AppImage, *.zip");
        RecommendationRow row(&model, installers);
        row.resize(RecommendationRow::naturalWidth, row.sizeHint().height());
        // Only the start is compared, because how many further patterns fit depends on the font.
        QVERIFY2(row.shownHint().startsWith(QStringLiteral("~/Downloads/*.deb, *.rpm")),
                 qPrintable(row.shownHint()));
    }

    void projectLines() {
        // Three agents are given and two come back: the dots stop after the first two, in the
        // order given.
        const CleanupItem made =
            project(QStringLiteral("p"), 1, facts({"A", "B", "C"}, true, std::nullopt, 0), 5'000'000'000);
        QCOMPARE(RowFacts::agentDots(made), (QStringList{"A", "B"}));
        QCOMPARE(RowFacts::projectSizeText(made).value_or(QString()), QStringLiteral("of 5 GB"));
        // No project size is passed here, so there is no text at all rather than "of" some zero.
        QVERIFY(!RowFacts::projectSizeText(project(QStringLiteral("q"), 1, std::nullopt)));
        CleanupItem plain = item(QStringLiteral("c"), Safety::safe, 5);
        // The size is set on an item that is not a project, to show that the item's kind decides
        // and not the filled field.
        plain.projectSize = 10;
        QVERIFY(!RowFacts::projectSizeText(plain));
        QVERIFY(RowFacts::agentDots(plain).isEmpty());
    }

    void clickOpensDetails() {
        AppModel model(quietServices());
        setUp(model);
        const CleanupItem empty = findItem(model, QStringLiteral("empty"));
        RecommendationRow row(&model, empty);
        row.resize(400, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // A click on the disabled check box selects nothing; a click on the row opens the details.
        QTest::mouseClick(row.checkBox(), Qt::LeftButton);
        // Both checks matter: the click must not select the item, and it must not fall through to
        // the row and open the details.
        QVERIFY(!model.selection().contains(QStringLiteral("empty")));
        QVERIFY(!model.detailID());
        // The middle of the row, 200 of 400 pixels across, so the click lands on the row itself
        // and not on its check box.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, row.height() / 2));
        QCOMPARE(model.detailID().value_or(QString()), QStringLiteral("empty"));
    }

    void clickLeavesAFailedInspection() {
        AppModel model(quietServices());
        setUp(model);
        InspectionMap map;
        // The failure is in place before the click, so the row meets an item that already has an
        // inspection.
        map.insert(QStringLiteral("docker"),
                   Inspection{Inspection::State::makeFailed(QStringLiteral("docker did not answer"))});
        model.setInspections(map);
        RecommendationRow row(&model, findItem(model, QStringLiteral("docker")));
        row.resize(400, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, row.height() / 2));
        QCOMPARE(model.detailID().value_or(QString()), QStringLiteral("docker"));
        // The whole map is compared, so a click that replaced the failure with a new attempt, or
        // added an entry for another item, would fail.
        QCOMPARE(model.inspections(), map);
    }

    void clickStartsAnInspection() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationRow row(&model, findItem(model, QStringLiteral("npm")));
        row.resize(400, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, row.height() / 2));
        // The entry must exist as soon as the click returns, since no events are processed in
        // between.
        QVERIFY(model.inspections().contains(QStringLiteral("npm")));
        QCOMPARE(model.detailID().value_or(QString()), QStringLiteral("npm"));
        // The result arrives through the event loop, so this waits for it instead of checking
        // once.
        QTRY_COMPARE(model.inspections().value(QStringLiteral("npm")).state.kind, Inspection::State::ready);
    }

    void idleFactsFromTheModel() {
        AppModel model(quietServices());
        ScanResult r = result();
        CleanupItem stale = cache(2000, 1);
        // The age of 400 days is well past the threshold, while one day in the second item is well
        // within it, so neither is a borderline case.
        stale.entries[0].lastUsed = now.addDays(-400);
        CleanupItem spread = cache(2000, 2);
        // Both items come from cache with the same id, so one is renamed to keep them apart in the
        // model.
        spread.id = QStringLiteral("spread");
        spread.entries[0].lastUsed = now.addDays(-400);
        spread.entries[1].lastUsed = now.addDays(-1);
        r.items = {stale, spread};
        model.setResult(r);
        // The path a row depends on, from entry dates to wording: the model adds up idle bytes,
        // and facts turns them into text. All 2000 bytes of the single entry are idle, so no
        // figure appears.
        QCOMPARE(RowFacts::facts(stale, model.idleBytes(stale), model.idleDays()).idleText,
                 QStringLiteral("Untouched for 6+ months"));
        // One of two entries of 1000 bytes is old, hence 1 KB.
        QCOMPARE(RowFacts::facts(spread, model.idleBytes(spread), model.idleDays()).idleText,
                 QStringLiteral("1 KB untouched for 6+ months"));
        // The facts line makes the row taller than the same item without idle bytes.
        CleanupItem fresh = stale;
        // This copy is never put into the model, so heightFor has to judge by the item it is
        // passed.
        fresh.entries[0].lastUsed = now;
        QVERIFY(RecommendationRow::heightFor(stale, model) > RecommendationRow::heightFor(fresh, model));
    }

    void checkBoxToggles() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationRow row(&model, findItem(model, QStringLiteral("docker")));
        row.resize(400, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(!row.checkBox()->isOn());
        QTest::mouseClick(row.checkBox(), Qt::LeftButton);
        QVERIFY(model.selection().contains(QStringLiteral("docker")));
        QVERIFY(row.checkBox()->isOn());
        QVERIFY(!model.detailID()); // the check box handles its own click
        // Now the other direction: the model changes and the box has to follow within the call, as
        // no events run before the check.
        model.setSelection({});
        QVERIFY(!row.checkBox()->isOn());
    }

    void hoverMarksTheItem() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationRow row(&model, findItem(model, QStringLiteral("docker")));
        // The row is not shown here: the enter and leave events alone must drive the highlight.
        enter(&row);
        QVERIFY(row.isHovering());
        QCOMPARE(model.highlight()->owner, QStringLiteral("row"));
        // The colour follows the item's safety: review for this one, and the safe colour for npm
        // below.
        QCOMPARE(model.highlight()->color, Theme::review().light);
        QCOMPARE(model.highlight()->items.size(), 1);
        leave(&row);
        QVERIFY(!model.highlight());

        RecommendationRow safe(&model, findItem(model, QStringLiteral("npm")));
        enter(&safe);
        QCOMPARE(model.highlight()->color, Theme::safe().light);
        // Another owner's highlight set meanwhile survives the row's leaving.
        model.setHighlight(QStringLiteral("card-review"), model.reviewItems(), Theme::review().light);
        leave(&safe);
        // A row may clear the highlight only while it is the owner, or it would wipe a mark set by
        // something else.
        QCOMPARE(model.highlight()->owner, QStringLiteral("card-review"));
    }

    void spinnerWhileLoading() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationRow row(&model, findItem(model, QStringLiteral("npm")));
        RecommendationRow projectRow(&model, findItem(model, QStringLiteral("webapp")));
        QVERIFY(!row.showsSpinner());
        const int before = row.height();
        InspectionMap map;
        map.insert(QStringLiteral("npm"), Inspection{Inspection::State::of(Inspection::State::loading)});
        // The project gets the same loading state as npm, so its missing spinner comes from being
        // a project and not from lacking an inspection.
        map.insert(QStringLiteral("webapp"), Inspection{Inspection::State::of(Inspection::State::loading)});
        model.setInspections(map);
        QVERIFY(row.showsSpinner());
        // The spinner may make the row taller but must not make it shrink.
        QVERIFY(row.height() >= before);
        QVERIFY(!projectRow.showsSpinner());
        // A failure ends the loading just as a result does, so the spinner must not stay.
        map[QStringLiteral("npm")].state = Inspection::State::makeFailed(QStringLiteral("no"));
        model.setInspections(map);
        QVERIFY(!row.showsSpinner());
    }

    void rowsRender_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<QString>("id");
        QTest::newRow("light cache") << Appearance::light << "npm";
        QTest::newRow("dark project") << Appearance::dark << "webapp";
        QTest::newRow("light empty") << Appearance::light << "empty";
    }
    void rowsRender() {
        QFETCH(Appearance, appearance);
        QFETCH(QString, id);
        // Set before the row is built, so everything the row takes from the theme belongs to one
        // appearance.
        ViewTheme::setAppearance(appearance);
        AppModel model(quietServices());
        setUp(model);
        RecommendationRow row(&model, findItem(model, id));
        row.resize(400, row.sizeHint().height());
        QVERIFY(row.height() >= 48);
        // grab draws the row without showing it. Counting inked pixels catches a blank row without
        // tying the test to exact fonts or colours.
        QVERIFY(RenderCheck::inkedPixels(row.grab().toImage()) > 500);
    }

    void projectRowIsTaller() {
        // Both heights below are asked for without a width, so they share the same default and the
        // difference comes from the items.
        AppModel model(quietServices());
        setUp(model);
        // Facts chips, an age and the project size add lines.
        QVERIFY(RecommendationRow::heightFor(findItem(model, "webapp"), model) >
                RecommendationRow::heightFor(findItem(model, "npm"), model));
    }
};

// Supplies the main function with the application object, which has to exist before a widget can
// be made.
QTEST_MAIN(RowsTest)
#include "tst_rows.moc"
