/*
 * Checks the recommendations card, first the sections and texts it is made of, then the card as a
 * live widget. The first group passes picked fixture items to `RecommendationSections` and
 * compares plain values. The second puts a scan into an `AppModel`, builds a `RecommendationsCard`
 * on it, acts on one of the two and reads the result from the other. Script previews are windows
 * of their own, so tests find them through the application and `cleanup` deletes those still
 * visible.
 */
#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/dashboard/RecommendationRow.h"
#include "ui/dashboard/RecommendationSections.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/dashboard/ScriptPreview.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"

#include "DashFixture.h"
#include "RenderCheck.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

using namespace DashFixture;

namespace {

// Keeps the order of `ids`, not that of the scan, and skips an id the fixture lacks. The items are
// copied out, since the result they come from is temporary.
QList<CleanupItem> pick(const QStringList& ids) {
    QList<CleanupItem> out;
    for (const QString& id : ids)
        for (const auto& i : result().items)
            if (i.id == id) out << i;
    return out;
}

QStringList idsOf(const QList<RecommendationRow*>& rows) {
    QStringList out;
    for (auto* r : rows)
        out << r->item().id;
    return out;
}

// Null when no entry has exactly this text. The tests use the result directly, so the texts they
// pass must match the menu's.
QAction* actionNamed(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Hidden windows do not count. The application promises no order for its windows, so callers must
// not tie a preview to a position in the list.
QList<ScriptPreview*> previews() {
    QList<ScriptPreview*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ScriptPreview*>(w); p && p->isVisible()) out << p;
    return out;
}

// Pixels of the focus ring's hue in the band up to 4 pixels around `inner`.
int ringPixels(const QImage& picture, const QRect& inner) {
    const QColor ring = FocusRing::color();
    int count = 0;
    // Cut to the picture, because a control near the edge would otherwise make the loop read
    // pixels that do not exist.
    const QRect outer = inner.adjusted(-4, -4, 4, 4) & picture.rect();
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            // The control's own face is left out, so a ticked box in a similar color does not
            // count as a ring.
            if (inner.contains(x, y)) continue;
            const QColor c = picture.pixelColor(x, y);
            // The margin of 12 degrees lets blended edge pixels count. Gray pixels have a
            // saturation of 0 and fail the second test whatever their hue.
            if (std::abs(c.hslHue() - ring.hslHue()) < 12 && c.hslSaturation() > 120) ++count;
        }
    return count;
}

QList<CleanupItem> caches(int count) {
    QList<CleanupItem> out;
    for (int i = 0; i < count; ++i) {
        // Padding to two digits makes ids sort like numbers, for example cache07 before cache12.
        CleanupItem c =
            item(QStringLiteral("cache%1").arg(i, 2, 10, QLatin1Char('0')), Safety::safe, 1'000'000 + i);
        // Gray has no saturation, so the item's icon cannot be mistaken for a focus ring by
        // `ringPixels`.
        c.brand.color = Color{0x888888};
        out << c;
    }
    return out;
}

} // namespace

// Tests that need a card build the model first and the card after it, both on the stack, so the
// card is destroyed before the model it points to.
class RecommendationsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { freeze(); }
    void cleanup() {
        // The clock and the appearance go back even when a test returned early from a failed
        // check.
        release();
        // Windows left open would be counted by the next test that expects exactly two. Deleting
        // directly does not wait for the event loop, and the loop walks a list made before the
        // first delete.
        for (auto* p : previews())
            delete p;
    }

    void sections_data() {
        QTest::addColumn<QStringList>("safe");
        QTest::addColumn<QStringList>("review");
        QTest::addColumn<QStringList>("headers");
        // 3 + 1 = 4 GB for npm and pip; docker's 20 GB plus an item of size 0 stay 20 GB.
        QTest::newRow("both") << QStringList{"npm", "pip"} << QStringList{"docker", "empty"}
                              << QStringList{"Safe to remove · 4 GB", "Review first · 20 GB"};
        // A group without items gets no header.
        QTest::newRow("no safe item")
            << QStringList{} << QStringList{"docker"} << QStringList{"Review first · 20 GB"};
        // The number of items decides about the header, not their bytes: a group that holds only
        // an empty item is still shown.
        QTest::newRow("review of size 0 counts as 0")
            << QStringList{"pip"} << QStringList{"empty"}
            << QStringList{"Safe to remove · 1 GB", "Review first · 0 bytes"};
        QTest::newRow("neither") << QStringList{} << QStringList{} << QStringList{};
    }
    void sections() {
        QFETCH(QStringList, safe);
        QFETCH(QStringList, review);
        QFETCH(QStringList, headers);
        QStringList got;
        for (const auto& s : RecommendationSections::cachesSections(pick(safe), pick(review)))
            got << s.label + QStringLiteral(" · ") + s.total;
        QCOMPARE(got, headers);
    }

    void projectsView_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<ProjectFilter>("filter");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("total");
        // No items under the filter `all` means that the scan has no projects, so there is neither
        // a message nor a list.
        QTest::newRow("no projects at all")
            << QStringList{} << ProjectFilter::all << false << false << "Projects: 0"
            << "0 bytes deps";
        // Under any narrower filter the same empty list is put down to the filter: the message
        // names it and the list's header stays, which keeps the menu for changing the filter
        // within reach.
        QTest::newRow("a filter matching nothing")
            << QStringList{} << ProjectFilter::prototypes << true << true << "Projects: 0"
            << "0 bytes deps";
        // The total adds the items' own sizes, 2 + 0.5 GB; webapp's project size of 5 GB does not
        // enter it.
        QTest::newRow("two projects")
            << QStringList{"webapp", "library"} << ProjectFilter::all << false << true << "Projects: 2"
            << "2.5 GB deps";
        QTest::newRow("one idle project")
            << QStringList{"webapp"} << ProjectFilter::idle << false << true << "Projects: 1"
            << "2 GB deps";
    }
    void projectsView() {
        QFETCH(QStringList, ids);
        QFETCH(ProjectFilter, filter);
        QFETCH(bool, message);
        QFETCH(bool, list);
        QFETCH(QString, menu);
        QFETCH(QString, total);
        const auto view = RecommendationSections::projectsView(pick(ids), filter);
        QCOMPARE(view.message.has_value(), message);
        // The check above ends the test on a mismatch, so from here `message` also says whether
        // the optional may be read.
        if (message)
            QCOMPARE(*view.message, QStringLiteral("No project matches “%1”")
                                        .arg(translated(ProjectFilterInfo::rawValue(filter))));
        QCOMPARE(view.showList, list);
        QCOMPARE(view.menuLabel, menu);
        QCOMPARE(view.depsTotal, total);
    }

    void wording() {
        // The same limit is worded in months or in years depending on its length: 180 days read as
        // 6+ months, 365 as 1+ year.
        QCOMPARE(RecommendationSections::idleSelectionTitle(180),
                 QStringLiteral("Select dependencies of projects untouched for 6+ months"));
        QCOMPARE(RecommendationSections::idleSelectionTitle(365),
                 QStringLiteral("Select dependencies of projects untouched for 1+ year"));
        QCOMPARE(RecommendationSections::subtitle(true),
                 QStringLiteral("Your code: who made it, what's safe"));
        QCOMPARE(RecommendationSections::subtitle(false), QStringLiteral("What dev tools left behind"));
        QCOMPARE(RecommendationSections::selectedCountText(0), QStringLiteral("Items selected: 0"));
        QCOMPARE(RecommendationSections::selectedBytesText(0), QStringLiteral("0 bytes"));
    }

    void copyConfirmation_data() {
        QTest::addColumn<int>("msSinceCopy"); // -1: never copied
        QTest::addColumn<bool>("shown");
        QTest::newRow("never copied") << -1 << false;
        QTest::newRow("just copied") << 0 << true;
        // The confirmation lasts for less than 3,000 ms: 2,900 still shows it, exactly 3,000 no
        // longer does.
        QTest::newRow("2.9 s later") << 2900 << true;
        QTest::newRow("3.0 s later") << 3000 << false;
        QTest::newRow("at the refresh") << 3100 << false;
    }
    void copyConfirmation() {
        QFETCH(int, msSinceCopy);
        QFETCH(bool, shown);
        // A negative value stands for no copy at all and becomes an empty optional, not a time in
        // the future.
        const std::optional<QDateTime> copied =
            msSinceCopy < 0 ? std::nullopt : std::optional<QDateTime>(now.addMSecs(-msSinceCopy));
        QCOMPARE(RecommendationSections::showsCopyConfirmation(copied, now), shown);
        // The refresh after a copy must come later than the end of the confirmation. A refresh
        // that came earlier would still find the text valid and leave it standing.
        QVERIFY(AppModel::copyRefreshMs > RecommendationSections::copyConfirmationMs);
    }

    void cachesView() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Review counts docker and the empty item only. The projects are review items as well, but
        // their 2.5 GB belong to the other view.
        QCOMPARE(card.headerTexts(), (QStringList{"Safe to remove · 4 GB", "Review first · 20 GB"}));
        QCOMPARE(idsOf(card.rows()), (QStringList{"npm", "pip", "docker", "empty"}));
        QCOMPARE(card.subtitleText(), QStringLiteral("What dev tools left behind"));
        // `segment(false)` is the caches half of the switch, `segment(true)` the projects half.
        QVERIFY(card.segment(false)->isChecked());
    }

    void switchingToProjects() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The click goes through the model: the card sets `showProjects` there and then shows what
        // the model says.
        QTest::mouseClick(card.segment(true), Qt::LeftButton);
        QVERIFY(model.showProjects());
        QCOMPARE(card.subtitleText(), QStringLiteral("Your code: who made it, what's safe"));
        QCOMPARE(card.headerTexts(), (QStringList{"Projects: 2 · 2.5 GB deps"}));
        QCOMPARE(idsOf(card.rows()), (QStringList{"webapp", "library"}));
        // The menu button exists only in this view. Switching back removes it, so a pointer to it
        // must not be kept across a switch.
        QVERIFY(card.projectsMenuButton());
        QCOMPARE(card.projectsMenuButton()->toolTip(), QStringLiteral("Filter, sort and select projects"));

        QTest::mouseClick(card.segment(false), Qt::LeftButton);
        QVERIFY(!model.showProjects());
        QCOMPARE(card.headerTexts().size(), 2);
        QVERIFY(!card.projectsMenuButton());
    }

    void noProjectsShowsNothing() {
        AppModel model(quietServices());
        ScanResult r = result();
        // Two caches and no project, while the model is told to show projects.
        r.items = pick({"npm", "docker"});
        model.setResult(r);
        model.setShowProjects(true);
        RecommendationsCard card(&model);
        // The card is not shown in this test, so its content has to be right from construction on,
        // before any layout or paint.
        QVERIFY(card.headerTexts().isEmpty());
        QVERIFY(card.rows().isEmpty());
        QVERIFY(!card.noMatchMessage());
        // The footer stays.
        QVERIFY(card.selectSafeButton()->isEnabled());
    }

    void filterWithoutMatch() {
        AppModel model(quietServices());
        ScanResult r = result();
        r.items = pick({"npm", "library"}); // library has a shared history: no prototype
        model.setResult(r);
        model.setShowProjects(true);
        // Set before the card exists, so the card must read the filter when it is built and not
        // only when it changes.
        model.setProjectFilter(ProjectFilter::prototypes);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(card.noMatchMessage());
        QCOMPARE(card.headerTexts(), (QStringList{"Projects: 0 · 0 bytes deps"}));
        // The message comes first, the projects header below it.
        QVERIFY(card.sectionHeaders().first()->y() >= card.noMatchMessage()->height());
        // Searched below the message, not the card, which shows that the button belongs to the
        // message and disappears with it.
        auto* showAll = card.noMatchMessage()->findChild<StyledButton*>();
        QVERIFY(showAll);
        QCOMPARE(showAll->text(), QStringLiteral("Show all projects"));
        QTest::mouseClick(showAll, Qt::LeftButton);
        QCOMPARE(model.projectFilter(), ProjectFilter::all);
        // The clicked button sits inside the message, which therefore cannot be deleted during the
        // click. This runs the postponed deletions now, as no event loop is turning in the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!card.noMatchMessage());
        // With the filter gone, library is back although nothing else changed.
        QCOMPARE(idsOf(card.rows()), (QStringList{"library"}));
    }

    void projectsMenu() {
        AppModel model(quietServices());
        setUp(model, false);
        model.setShowProjects(true);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QMenu* menu = card.projectsMenu();
        QVERIFY(menu);
        const QList<QAction*> entries = menu->actions();
        // The indexes used below depend on this layout: filter submenu, sort submenu, separator,
        // selection.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0]->text(), QStringLiteral("Show"));
        QCOMPARE(entries[1]->text(), QStringLiteral("Sort by"));
        QVERIFY(entries[2]->isSeparator());
        QCOMPARE(entries[3]->text(),
                 QStringLiteral("Select dependencies of projects untouched for 6+ months"));
        QCOMPARE(entries[0]->menu()->actions().size(), 4);
        // The first filter entry is `all`, the model's starting value.
        QVERIFY(entries[0]->menu()->actions()[0]->isChecked());

        // Triggering an action works without opening the menu, which would block the test or wait
        // for input.
        entries[1]->menu()->actions()[3]->trigger(); // by name
        QCOMPARE(model.projectSort(), ProjectSort::name);
        QCOMPARE(idsOf(card.rows()), (QStringList{"library", "webapp"}));

        // Fetched again instead of reused, so the check does not depend on whether the new sort
        // order rebuilt the menu.
        menu = card.projectsMenu();
        QVERIFY(menu->actions()[1]->menu()->actions()[3]->isChecked());
        menu->actions()[3]->trigger();
        // Only the project untouched for 400 days, with dependencies, is selected.
        QCOMPARE(model.selection(), (Selection{"webapp"}));

        // Webapp's 400 idle days exceed this limit as well as the one of 6 months, while library's
        // 10 stay under both. Only the wording changes.
        model.setIdleDays(365);
        QCOMPARE(card.projectsMenu()->actions()[3]->text(),
                 QStringLiteral("Select dependencies of projects untouched for 1+ year"));

        card.projectsMenu()->actions()[0]->menu()->actions()[1]->trigger(); // untouched for a while
        QCOMPARE(model.projectFilter(), ProjectFilter::idle);
        QCOMPARE(idsOf(card.rows()), (QStringList{"webapp"}));
    }

    void menuOutlivesModelChanges() {
        AppModel model(quietServices());
        setUp(model, false);
        model.setShowProjects(true);
        RecommendationsCard card(&model);
        // A QPointer turns null when its object is deleted, so a rebuilt menu shows up as null
        // instead of as a dangling pointer.
        QPointer<QMenu> menu = card.projectsMenu();
        QPointer<QToolButton> button = card.projectsMenuButton();
        // Background analysis changes the model while the menu may be open.
        model.setInspections({});
        // This limit appears in the menu's last entry, so the change gives the card a reason to
        // touch the menu. It has to update it in place.
        model.setIdleDays(200);
        // A menu given to `deleteLater` would still be alive at this point; without this line the
        // check below could pass for a menu already doomed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(menu && button);
        QCOMPARE(card.projectsMenu(), menu.data());
        // The kept menu must still work, not just exist: its entries still have to reach the
        // model.
        menu->actions()[1]->menu()->actions()[2]->trigger(); // last touched
        QCOMPARE(model.projectSort(), ProjectSort::idle);
    }

    void footer() {
        AppModel model(quietServices());
        setUp(model, false);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Clear and clean up need a selection. Selecting the safe items and the script menu are
        // available without one.
        QVERIFY(!card.clearButton()->isEnabled());
        QVERIFY(!card.cleanUpButton()->isEnabled());
        QVERIFY(card.selectSafeButton()->isEnabled());
        QVERIFY(card.scriptMenuButton()->isEnabled());
        QCOMPARE(card.selectedBytesLabel()->text(), QStringLiteral("0 bytes"));
        QCOMPARE(card.selectedCountLabel()->text(), QStringLiteral("Items selected: 0"));
        // Nothing has been copied yet, so there is no confirmation.
        QVERIFY(!card.showsCopyConfirmation());

        QTest::mouseClick(card.selectSafeButton(), Qt::LeftButton);
        QCOMPARE(model.selection(), (Selection{"npm", "pip"}));
        QCOMPARE(card.selectedBytesLabel()->text(), QStringLiteral("4 GB"));
        QCOMPARE(card.selectedCountLabel()->text(), QStringLiteral("Items selected: 2"));
        QVERIFY(card.clearButton()->isEnabled());
        QVERIFY(card.cleanUpButton()->isEnabled());

        // Items outside the current view count too.
        model.toggle(pick({"webapp"}).first());
        // Webapp is not listed in the caches view, yet it joins npm and pip: 3 + 1 + 2 = 6 GB in
        // three items.
        QCOMPARE(card.selectedCountLabel()->text(), QStringLiteral("Items selected: 3"));
        QCOMPARE(card.selectedBytesLabel()->text(), QStringLiteral("6 GB"));

        // Clearing empties the whole selection, including webapp, which has no row here to untick.
        QTest::mouseClick(card.clearButton(), Qt::LeftButton);
        QVERIFY(model.selection().isEmpty());
        QVERIFY(!card.cleanUpButton()->isEnabled());
    }

    void rowsFollowTheCard() {
        AppModel model(quietServices());
        setUp(model, false);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Rows are numbered across sections: npm and pip fill the safe one, so index 2 is docker,
        // the first to review.
        RecommendationRow* docker = card.rows()[2];
        QTest::mouseClick(docker->checkBox(), Qt::LeftButton);
        QVERIFY(model.selection().contains(QStringLiteral("docker")));
        QCOMPARE(card.selectedBytesLabel()->text(), QStringLiteral("20 GB"));
        // The middle of the row is clear of the check box. A click there opens the details, while
        // one on the box changes the selection.
        QTest::mouseClick(docker, Qt::LeftButton, {}, QPoint(200, docker->height() / 2));
        QCOMPARE(model.detailID().value_or(QString()), QStringLiteral("docker"));
    }

    void scriptMenu() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationsCard card(&model);
        QMenu* menu = card.scriptMenuButton()->menu();
        QVERIFY(menu);
        QCOMPARE(card.scriptMenuButton()->toolTip(),
                 QStringLiteral("Copy or save the cleanup as a shell script instead"));
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"Copy cleanup script", "Save as cleanup.sh…", "Preview script"}));

        // Triggered twice on purpose: each call must open a window of its own instead of raising
        // the first.
        actionNamed(menu, "Preview script")->trigger();
        actionNamed(menu, "Preview script")->trigger();
        const QList<ScriptPreview*> windows = previews();
        QCOMPARE(windows.size(), 2);
        for (auto* w : windows) {
            QCOMPARE(w->windowTitle(), QStringLiteral("cleanup.sh"));
            QCOMPARE(w->size(), QSize(760, 560));
            QVERIFY(w->textView()->isReadOnly());
            // The selection has not changed since the windows opened, so both must equal the
            // model's current script.
            QCOMPARE(w->text(), model.script());
        }
    }

    // The script's arrows are drawn whole, in the interface font; the text is the script's.
    void previewDrawsArrowsInTheInterfaceFont() {
        AppModel model(quietServices());
        setUp(model);
        const QString script = model.script();
        const QChar arrow(0x2192);
        // Without an arrow in the script the loop below would check nothing and 0 would equal 0 at
        // the end.
        QVERIFY(script.contains(arrow));
        const QFont interface = ViewTheme::font(12);
        // If the interface font lacked the arrow, Qt would take the glyph from another family and
        // the comparison below would fail because of the machine's fonts.
        QVERIFY(QRawFont::fromFont(interface).supportsCharacter(arrow));
        ScriptPreview preview(script);
        preview.show();
        // Glyphs exist only after the text has been laid out, which the shown window makes sure
        // of.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.text(), script);
        int arrows = 0;
        const QTextDocument* document = preview.textView()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.layout());
            // Searching on from `at + 1` finds every arrow of a line; -1 ends the loop.
            for (int at = block.text().indexOf(arrow); at >= 0; at = block.text().indexOf(arrow, at + 1)) {
                ++arrows;
                // Asks for the glyphs of this one character. No run would mean that nothing is
                // drawn, several that it is pieced together.
                const QList<QGlyphRun> runs = block.layout()->glyphRuns(at, 1);
                QCOMPARE(runs.size(), 1);
                // `QFontInfo` gives the family really in use, which may differ from the one asked
                // for.
                QCOMPARE(runs.first().rawFont().familyName(), QFontInfo(interface).family());
                // The arrow borrows only the family; its size is that of the surrounding script
                // text.
                QCOMPARE(runs.first().rawFont().pixelSize(),
                         QFontInfo(preview.textView()->font()).pixelSize());
            }
        }
        // Confirms that the walk over the blocks has met every arrow of the script.
        QCOMPARE(arrows, script.count(arrow));
    }

    // The card's menu and the window's File menu (which asks the model itself)
    // copy alike, and the confirmation goes after 3 s either way.
    void copyShowsAConfirmation_data() {
        QTest::addColumn<bool>("fromCard");
        QTest::newRow("the card's menu") << true;
        QTest::newRow("the File menu") << false;
    }
    void copyShowsAConfirmation() {
        QFETCH(bool, fromCard);
        AppServices services = quietServices();
        QString copied;
        // Captured by reference, so `copied` and `later` are declared before the model and outlive
        // it.
        services.copyText = [&copied](const QString& text) { copied = text; };
        QList<std::pair<double, std::function<void()>>> later;
        // Collects the delayed work with its delay instead of starting a timer, so the test
        // decides when it runs. The context object can be ignored because model and card are still
        // alive by then.
        services.later = [&later](double seconds, QObject*, std::function<void()> work) {
            later.append({seconds, std::move(work)});
        };
        // The services are handed over here, so the replacements must be in place before this
        // line.
        AppModel model(services);
        setUp(model);
        RecommendationsCard card(&model);
        QDateTime clock = now;
        // Reads the variable at each call: assigning to `clock` moves the time for the code under
        // test.
        Clock::setNow([&clock] { return clock; });
        if (fromCard)
            actionNamed(card.scriptMenuButton()->menu(), "Copy cleanup script")->trigger();
        else
            model.copyScript();
        QCOMPARE(copied, model.script());
        QVERIFY(copied.contains(QStringLiteral(".cache/npm")));
        QVERIFY(card.showsCopyConfirmation());
        // One copy must schedule exactly one refresh, whichever menu it came from.
        QCOMPARE(later.size(), 1);
        // Jumps to the moment the model asked for. The delay is in seconds, so 3.1 would move the
        // clock by 3,100 ms.
        clock = now.addMSecs(qint64(later.first().first * 1000));
        // Taken out of the list before it is called, so work that schedules more could append
        // without disturbing itself.
        later.takeFirst().second();
        QVERIFY(!card.showsCopyConfirmation());
        // `clock` is destroyed before the card and the model, so the function that refers to it
        // must be replaced first. After an early return `release` does this.
        Clock::setNow([] { return now; });
    }

    void previewShowsTheScriptOfItsMoment() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationsCard card(&model);
        QMenu* menu = card.scriptMenuButton()->menu();
        actionNamed(menu, "Preview script")->trigger();
        // Taken while npm and pip are still selected, as the text the first window has to keep.
        const QString first = model.script();
        QVERIFY(first.contains(QStringLiteral(".cache/pip")));
        // Dropping pip changes the model's script. The open window must not follow.
        model.setSelection({QStringLiteral("npm")});
        actionNamed(menu, "Preview script")->trigger();
        const QList<ScriptPreview*> windows = previews();
        QCOMPARE(windows.size(), 2);
        QStringList texts{windows[0]->text(), windows[1]->text()};
        // Both texts are looked up instead of compared by position, since the order of the windows
        // is not fixed.
        QVERIFY(texts.contains(first));
        QVERIFY(texts.contains(model.script()));
        // If the two scripts were equal, the checks above would hold even for two identical
        // windows.
        QVERIFY(first != model.script());
    }

    void cleanUpStartsASession() {
        AppModel model(quietServices());
        setUp(model);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTest::mouseClick(card.cleanUpButton(), Qt::LeftButton);
        QVERIFY(model.session());
        // One task for each selected item, npm and pip.
        QCOMPARE(model.session()->tasks.size(), 2);
    }

    void previewKeepsItsText() {
        ScriptPreview* window = ScriptPreview::open(QStringLiteral("#!/bin/zsh\nrm -rf \"$HOME/.npm\"\n"));
        // The text must come back unchanged, with its quotes and the final line break. It is only
        // displayed here.
        QCOMPARE(window->text(), QStringLiteral("#!/bin/zsh\nrm -rf \"$HOME/.npm\"\n"));
        QCOMPARE(window->textView()->document()->documentMargin(), 12.0);
        // The window frees itself when it is closed, so a pointer to it must not be used after
        // that.
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    }

    void longListIsBuiltLazily() {
        AppModel model(quietServices());
        ScanResult r = result();
        r.items.clear();
        // Two sections of 150 rows each, with ids from cache000 to cache299.
        for (int i = 0; i < 300; ++i)
            r.items << item(QStringLiteral("cache%1").arg(i, 3, 10, QLatin1Char('0')),
                            i < 150 ? Safety::safe : Safety::review, 1'000'000 + i);
        model.setResult(r);
        RecommendationsCard card(&model);
        card.resize(400, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Lets pending layout work finish, so that the rows counted next are the ones a user would
        // get.
        QCoreApplication::processEvents();
        // Only rows near the visible part may exist as widgets, far fewer than the 300 items.
        QVERIFY(card.rows().size() < 100);
        QVERIFY(!card.rows().isEmpty());
        QCOMPARE(card.rows().first()->item().id, QStringLiteral("cache000"));

        // Scrolled into the first section, its header stays at the top of the visible part.
        QScrollBar* bar = card.scrollArea()->verticalScrollBar();
        // The scroll range has to cover the rows not made yet as well; the few that exist would
        // not reach this length.
        QVERIFY(bar->maximum() > 10000);
        bar->setValue(2000);
        // Header positions are in the coordinates of the scrolled content, so a y equal to the
        // scroll value means the top of the visible part.
        QCOMPARE(card.sectionHeaders()[0]->y(), 2000);
        QVERIFY(card.sectionHeaders()[1]->y() > 2000);
        bar->setValue(bar->maximum());
        // Rows scrolled out of view may still wait for their deletion, and the count below is
        // meant without them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(card.rows().last()->item().id, QStringLiteral("cache299"));
        // At the end the second header has taken the pinned place, and the first has stayed behind
        // with its section.
        QCOMPARE(card.sectionHeaders()[1]->y(), bar->maximum());
        QVERIFY(card.sectionHeaders()[0]->y() < bar->maximum());
        // Scrolling through the list must not pile up rows: those left behind have to go as new
        // ones are made.
        QVERIFY(card.rows().size() < 100);
    }

    // Tab reaches the rows' check boxes and chevrons and the footer's "…": each shows the ring,
    // in light and dark, and a focused row comes out from under the section
    // header pinned over the top of the list.
    void keyboardFocusIsSeen_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::light;
        QTest::newRow("dark") << Appearance::dark;
    }
    void keyboardFocusIsSeen() {
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        AppModel model(quietServices());
        ScanResult r = result();
        // Only safe items, so there is a single section whose header is the pinned one, and more
        // rows than fit into the card.
        r.items = caches(40);
        model.setResult(r);
        RecommendationsCard card(&model);
        card.resize(400, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // A widget has keyboard focus only in the active window, so the checks below need the card
        // to be active.
        card.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&card));

        QList<RecommendationRow*> rows = card.rows();
        QVERIFY(rows.size() > 6);
        // In the order shown: from the segmented control to the first row, and
        // from the last row made to the one made when it came into view.
        card.segment(false)->setFocus(Qt::TabFocusReason);
        // Tab must go straight to the first check box, without a stop on a widget in between.
        QTest::keyClick(card.segment(false), Qt::Key_Tab);
        QVERIFY(rows.first()->checkBox()->hasFocus());
        // Ids count from 0, so the number of rows made is also the id of the next one: 12 rows end
        // with cache11, and cache12 comes next.
        const qsizetype made = rows.size();
        // Each row's check box, then its chevron.
        rows.last()->checkBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rows.last()->checkBox(), Qt::Key_Tab);
        QVERIFY(rows.last()->detailsButton()->hasFocus());
        // The row that should get the focus may not exist yet. The card has to scroll and make it
        // before the focus can move on.
        QTest::keyClick(rows.last()->detailsButton(), Qt::Key_Tab);
        // The check box is a direct child of its row, so its parent tells which item has the
        // focus.
        auto* focused = qobject_cast<RecommendationRow*>(QApplication::focusWidget()->parentWidget());
        QVERIFY(focused);
        QCOMPARE(focused->item().id, QStringLiteral("cache%1").arg(made, 2, 10, QLatin1Char('0')));
        card.scrollArea()->verticalScrollBar()->setValue(0);
        // Scrolling may have deleted rows of the old list, so it is read again before any pointer
        // in it is used.
        rows = card.rows();
        RecommendationRow* row = rows[3];
        const QRect check = row->checkBox()->geometry();
        // The unfocused row must have no pixel of the ring's hue, so that whatever is counted
        // later comes from the ring.
        QCOMPARE(ringPixels(row->grab().toImage(), check), 0);
        row->checkBox()->setFocus(Qt::TabFocusReason);
        QVERIFY(row->checkBox()->hasFocus());
        QVERIFY(ringPixels(row->grab().toImage(), check) > 20);
        // Space ticks it.
        QTest::keyClick(row->checkBox(), Qt::Key_Space);
        // The key must reach the model, not just change the look of the box.
        QVERIFY(model.selection().contains(row->item().id));

        // The next row sits partly under the pinned header; Tab brings it out.
        RecommendationRow* next = rows[4];
        QScrollBar* bar = card.scrollArea()->verticalScrollBar();
        // Puts the row's top 10 pixels below the top of the visible part, where the pinned header
        // covers it.
        bar->setValue(next->y() - 10);
        row->detailsButton()->setFocus(Qt::TabFocusReason);
        // Giving the focus to `row` may have scrolled it into view, so the covered position is set
        // up again before Tab.
        bar->setValue(next->y() - 10);
        QTest::keyClick(row->detailsButton(), Qt::Key_Tab);
        QVERIFY(next->checkBox()->hasFocus());
        const int header = card.sectionHeaders()[0]->height();
        // The row's distance from the top of the visible part must be at least the header's
        // height. Being inside the viewport is not enough, as the header is drawn over it.
        QVERIFY2(
            next->y() - bar->value() >= header,
            qPrintable(QString("row at %1 under a header of %2").arg(next->y() - bar->value()).arg(header)));
        // The correction must not push the row out at the bottom instead.
        QVERIFY(next->y() + next->height() - bar->value() <= card.scrollArea()->viewport()->height());

        // The footer's "…" shows the ring too.
        QToolButton* more = card.scriptMenuButton();
        // This ring lies within the button's edge, so the inner area is the button less 4 pixels
        // on each side. The band `ringPixels` adds around it then ends exactly at the edge: a
        // width of 28 leaves 4 to 23 inside and 0 to 27 outside.
        QCOMPARE(ringPixels(more->grab().toImage(), QRect(4, 4, more->width() - 8, more->height() - 8)), 0);
        more->setFocus(Qt::TabFocusReason);
        QVERIFY(more->hasFocus());
        QVERIFY(ringPixels(more->grab().toImage(), QRect(4, 4, more->width() - 8, more->height() - 8)) > 20);
    }

    void cardRenders_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<bool>("projects");
        // Two of the four combinations are enough to draw each appearance and each view once.
        QTest::newRow("light caches") << Appearance::light << false;
        QTest::newRow("dark projects") << Appearance::dark << true;
    }
    void cardRenders() {
        QFETCH(Appearance, appearance);
        QFETCH(bool, projects);
        ViewTheme::setAppearance(appearance);
        AppModel model(quietServices());
        setUp(model);
        // The view is chosen before the card is built, so the picture is that of a fresh card, not
        // of one that switched.
        model.setShowProjects(projects);
        RecommendationsCard card(&model);
        card.resize(400, 700);
        // The card is drawn at its given size without being shown. The bound is low enough for any
        // font but not for a card that stays blank.
        QVERIFY(RenderCheck::inkedPixels(card.grab().toImage()) > 5000);
    }
};

QTEST_MAIN(RecommendationsTest)
#include "tst_recommendations.moc"
