/*
 * Drives a card widget through a real model on a small scan tree and checks that the two follow
 * each other: crumbs, highlight chip, notice of unreadable folders, legend and treemap. A fresh
 * model, tree and card are built before each test and taken down after it. Tests change the model
 * or click child widgets found by object name, then look at the other side. The functions that
 * make the texts are also called directly, without the card. Reveals, alerts and opened URLs are
 * caught in lists or stubs, so the tests can check what was asked for.
 */
#include "app/AppModel.h"
#include "platform/FileManagerReveal.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/Breadcrumb.h"
#include "ui/treemap/BreadcrumbText.h"
#include "ui/treemap/ExplorerCard.h"
#include "ui/treemap/Legend.h"
#include "ui/treemap/TreemapView.h"

#include "ModelFixture.h"
#include "RenderCheck.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QtTest>

using namespace ModelFixture;
using Crumb = BreadcrumbText::Crumb;
using Crumbs = QList<Crumb>;

// Receives the URLs the card opens instead of the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Has to remain a slot with this name and signature, since `setUrlHandler` calls it by the
    // name "open".
    void open(const QUrl& url) { urls.append(url); }
};

class ExplorerCardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppModel> model;
    // Built on a raw pointer to the model, so it is declared after it: members are destroyed in
    // reverse order, and the card goes first.
    std::unique_ptr<ExplorerCard> card;
    Tree t;
    // Paths handed to the reveal handler in the current test, in order.
    QStringList revealed;

    // Searches again on each call, so that no test holds on to buttons from before a change of the
    // trail.
    QList<QAbstractButton*> crumbs() const {
        return card->breadcrumb()->findChildren<QAbstractButton*>(QStringLiteral("crumb"));
    }
    QStringList crumbTitles() const {
        QStringList titles;
        for (auto* b : crumbs())
            titles.append(b->text());
        return titles;
    }
    // Gives null if the breadcrumb has no child of that type and name; tests use this to check
    // that a part is absent.
    template <typename W> W* sign(const QString& name) const {
        return card->breadcrumb()->findChild<W*>(name);
    }

private slots:
    void init() {
        ViewTheme::setAppearance(Appearance::light);
        revealed.clear();
        // The handler is global and captures this object, which is why `cleanup` has to replace it
        // with an empty one.
        FileManagerReveal::setHandlerForTesting([this](const QString& p) { revealed.append(p); });
        model = std::make_unique<AppModel>(quietServices());
        // Also writes the folders and files to disk under the home folder. The sizes in the nodes
        // are made up and do not match the 4096 bytes in each file.
        t = tree();
        model->setResult(result(t.root));
        card = std::make_unique<ExplorerCard>(model.get());
        card->resize(900, 640);
        card->show();
    }
    void cleanup() {
        // The card must go before the model it points to.
        card.reset();
        model.reset();
        FileManagerReveal::setHandlerForTesting({});
        ViewTheme::setAppearance(Appearance::light);
    }

    void crumbsOfATrail_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<Crumbs>("crumbs");
        QTest::newRow("home") << 0 << Crumbs{{"~ Home", 0, true}};
        // Each crumb holds its title, the number of trail nodes it keeps, and whether it is the
        // last one.
        QTest::newRow("two folders down")
            << 2 << Crumbs{{"~ Home", 0, false}, {"Code", 1, false}, {"proj", 2, true}};
    }
    void crumbsOfATrail() {
        QFETCH(int, depth);
        QFETCH(Crumbs, crumbs);
        // Depth 0 gives an empty trail, which leaves the home crumb alone; depth 2 takes both
        // folders.
        const Trail trail = Trail{t.code, t.proj}.first(depth);
        QCOMPARE(BreadcrumbText::crumbs(trail), crumbs);
    }

    void crumbButtons() {
        QCOMPARE(crumbTitles(), QStringList{"~ Home"});
        // The last crumb stands for the folder already open, so it is disabled; at home that is
        // the only crumb.
        QVERIFY(!crumbs().first()->isEnabled());
        // Opening the inner folder directly still gives a crumb for the folder between it and
        // home.
        model->open(t.proj);
        QCOMPARE(crumbTitles(), (QStringList{"~ Home", "Code", "proj"}));
        QVERIFY(crumbs()[0]->isEnabled());
        QVERIFY(crumbs()[1]->isEnabled());
        QVERIFY(!crumbs()[2]->isEnabled());
        // The first trail crumb keeps one node of the trail; home returns to the root.
        QTest::mouseClick(crumbs()[1], Qt::LeftButton);
        QCOMPARE(model->trail(), Trail{t.code});
        QTest::mouseClick(crumbs()[0], Qt::LeftButton);
        QVERIFY(model->trail().isEmpty());
    }

    void highlightChipText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one item") << 1 << "1 item · 1.5 MB";
        QTest::newRow("three items") << 3 << "3 items · 4.5 MB";
    }
    void highlightChipText() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QList<CleanupItem> items;
        // The items share one path, yet each counts in full: 3 × 1,500,000 bytes is 4.5 MB in
        // decimal units.
        for (int i = 0; i < count; ++i)
            items.append(item(QString::number(i), 1'500'000, {t.cache->path()}));
        QCOMPARE(BreadcrumbText::highlightChip(Highlight(QStringLiteral("row"), items, Color{0xFF0000})),
                 text);
    }

    void highlightChipFollowsTheModel() {
        auto* chip = sign<QWidget>(QStringLiteral("highlightChip"));
        QVERIFY(chip);
        // `isVisibleTo` asks whether the chip itself is hidden within the card, so the answer does
        // not depend on the window being on screen.
        QVERIFY(!chip->isVisibleTo(card.get()));
        model->setHighlight(QStringLiteral("row"), {item(QStringLiteral("a"), 2'000'000, {t.cache->path()})},
                            Color{0x16A34A});
        QVERIFY(chip->isVisibleTo(card.get()));
        QCOMPARE(chip->accessibleName(), QStringLiteral("1 item · 2 MB"));
        model->clearHighlight(QStringLiteral("row"));
        QVERIFY(chip->isVisibleTo(card.get())); // fading out
        // Ends the fade at once, so the test need not wait for it.
        card->breadcrumb()->finishAnimations();
        QVERIFY(!chip->isVisibleTo(card.get()));
        // Back before the fade has ended: shown again, with the new count.
        model->setHighlight(QStringLiteral("row"), {item(QStringLiteral("a"), 2'000'000, {t.cache->path()})},
                            Color{0x16A34A});
        model->clearHighlight(QStringLiteral("row"));
        // Uses another key than the highlight just cleared. Finishing the animations must then
        // leave the chip visible, so the interrupted fade may not hide it late.
        model->setHighlight(QStringLiteral("card-safe"),
                            {item(QStringLiteral("a"), 1'000'000, {t.cache->path()}),
                             item(QStringLiteral("b"), 1'000'000, {t.iso->path()})},
                            Color{0x16A34A});
        card->breadcrumb()->finishAnimations();
        QVERIFY(chip->isVisibleTo(card.get()));
        QCOMPARE(chip->accessibleName(), QStringLiteral("2 items · 2 MB"));
    }

    void deletingText() {
        QCOMPARE(BreadcrumbText::deleting(PathUtil::home() + QStringLiteral("/stuff/big")),
                 QString::fromUtf8("Deleting big…"));
    }

    void deniedFolders() {
        QStringList denied;
        // 24 paths exceed both limits tested below: 8 in the tooltip and 20 in the alert.
        for (int i = 1; i <= 24; ++i)
            denied.append(PathUtil::home() + QStringLiteral("/locked") + QString::number(i));
        QCOMPARE(BreadcrumbText::deniedButton(24), QStringLiteral("24 folders unreadable"));
        const QString reason = QStringLiteral("Your permissions do not let Dustrel read these folders:");
        const QStringList lines = BreadcrumbText::deniedTooltip(denied).split(QLatin1Char('\n'));
        // One line for the reason, eight paths and the line for the rest: 24 - 8 leaves 16 more.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.first(), reason);
        QCOMPARE(lines[1], QStringLiteral("~/locked1"));
        QCOMPARE(lines[8], QStringLiteral("~/locked8"));
        QCOMPARE(lines.last(), QStringLiteral("and 16 more"));
        // A path outside home is shown in full, and a list that fits has no closing line.
        QCOMPARE(BreadcrumbText::deniedTooltip({QStringLiteral("/opt/x")}),
                 reason + QStringLiteral("\n/opt/x"));
        // A very long path keeps its start and its end.
        const QString deep =
            QStringLiteral("/srv/") + QString(200, QLatin1Char('d')) + QStringLiteral("/end");
        const QString shown = BreadcrumbText::deniedTooltip({deep}).split(QLatin1Char('\n')).last();
        // The path has 5 + 200 + 4 = 209 characters and is cut to 90, with an ellipsis (U+2026)
        // between the kept start and end.
        QCOMPARE(shown.size(), 90);
        QVERIFY(shown.startsWith(QStringLiteral("/srv/dd")));
        QVERIFY(shown.endsWith(QStringLiteral("dd/end")));
        QVERIFY(shown.contains(QChar(0x2026)));

        const AlertSpec alert = BreadcrumbText::deniedAlert(denied);
        QCOMPARE(alert.message, QStringLiteral("24 folders unreadable"));
        QVERIFY(alert.buttons.isEmpty());
        QVERIFY(alert.informative.contains(QStringLiteral("no permission to read these folders")));
        // The alert lists 20 paths, so 4 of the 24 are left over.
        QVERIFY(alert.informative.contains(QStringLiteral("\n~/locked20\nand 4 more")));
        QVERIFY(!alert.informative.contains(QStringLiteral("~/locked21")));

        // Pressed, the button explains and lists; it opens nothing.
        QList<AlertSpec> shownAlerts;
        AppServices services = quietServices();
        services.alert = [&shownAlerts](const AlertSpec& a) {
            shownAlerts.append(a);
            return 0;
        };
        // Assigning a new model destroys the old one, so the card on it has to go first.
        card.reset();
        model = std::make_unique<AppModel>(services);
        card = std::make_unique<ExplorerCard>(model.get());
        card->resize(900, 640);
        card->show();
        // There is no scan result yet, and so no denied paths and no button.
        QVERIFY(!sign<QAbstractButton>(QStringLiteral("deniedButton")));
        ScanResult r = result(t.root);
        r.deniedPaths = denied;
        model->setResult(r);
        auto* lock = sign<QAbstractButton>(QStringLiteral("deniedButton"));
        QVERIFY(lock);
        QCOMPARE(lock->text(), QStringLiteral("24 folders unreadable"));
        QCOMPARE(lock->toolTip(), BreadcrumbText::deniedTooltip(denied));
        UrlCatcher catcher;
        // Handlers are set per scheme, so only URLs with one of these three reach the catcher.
        for (const char* scheme : {"x-apple.systempreferences", "file", "settings"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        QTest::mouseClick(lock, Qt::LeftButton);
        // The catcher is local to this test, so its handlers are removed before it goes out of
        // scope.
        for (const char* scheme : {"x-apple.systempreferences", "file", "settings"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(shownAlerts.size(), 1);
        QCOMPARE(shownAlerts.first().informative, alert.informative);
    }

    void folderSizeAndReveal() {
        model->open(t.code);
        auto* size = sign<QLabel>(QStringLiteral("folderSize"));
        QVERIFY(size);
        // The size comes from the node (400 + 200), not from the files on disk.
        QCOMPARE(size->text(), QStringLiteral("600 bytes"));
        auto* reveal = sign<QAbstractButton>(QStringLiteral("revealButton"));
        QCOMPARE(reveal->toolTip(), QStringLiteral("Show in File Manager"));
        QTest::mouseClick(reveal, Qt::LeftButton);
        // Comparing the whole list also shows that one click reveals exactly once.
        QCOMPARE(revealed, QStringList{t.code->path()});
    }

    void withoutAFolderOnlyCrumbsAndLegendRemain() {
        model->setResult(std::nullopt);
        QVERIFY(card->treemap()->isHidden());
        // These parts are gone from the breadcrumb, not merely hidden, so the lookup gives null.
        QVERIFY(!sign<QLabel>(QStringLiteral("folderSize")));
        QVERIFY(!sign<QAbstractButton>(QStringLiteral("revealButton")));
        QCOMPARE(crumbTitles(), QStringList{"~ Home"});
        QVERIFY(card->legend()->isVisible());
        // A new result brings the treemap back on the same card.
        model->setResult(result(t.root));
        QVERIFY(card->treemap()->isVisible());
    }

    // The order counts as well as the labels, since swatches are compared by position.
    void legendSwatches() {
        const auto cleanup = Legend::swatches(ColorMode::cleanup);
        QCOMPARE(cleanup.size(), 3);
        QCOMPARE(cleanup[0], (Legend::Swatch{Theme::safe(), "Safe to remove"}));
        QCOMPARE(cleanup[1], (Legend::Swatch{Theme::review(), "Review first"}));
        QCOMPARE(cleanup[2].label, QStringLiteral("Not flagged"));
        QCOMPARE(cleanup[2].color.light, (Color{0x9CA3AF}));
        QStringList labels;
        for (const auto& s : Legend::swatches(ColorMode::category))
            labels.append(s.label);
        QCOMPARE(labels, (QStringList{"Media & docs", "Tools & other", "Code projects", "iOS & Android",
                                      "AI models", "Package caches", "Containers & VMs"}));
    }

    void modeSwitchDrivesTheModelAndLegend() {
        QWidget* modes = card->modeSwitch();
        QCOMPARE(modes->width(), 170);
        // The click lands at x = 127 of 170, in the right half, which selects cleanup; the one
        // below at x = 42 selects category.
        QTest::mouseClick(modes, Qt::LeftButton, {}, QPoint(modes->width() * 3 / 4, modes->height() / 2));
        QCOMPARE(model->colorMode(), ColorMode::cleanup);
        // The legend is not touched by the test, so it has to follow the switch by itself.
        QCOMPARE(card->legend()->mode(), ColorMode::cleanup);
        QTest::mouseClick(modes, Qt::LeftButton, {}, QPoint(modes->width() / 4, modes->height() / 2));
        QCOMPARE(model->colorMode(), ColorMode::category);
        QCOMPARE(card->legend()->mode(), ColorMode::category);
    }

    void rendersInBothAppearances() {
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            ViewTheme::setAppearance(a);
            // A 900 × 640 card has 576,000 pixels at scale 1, so the floor is about 3.5% of them.
            // It checks that something is drawn in each appearance, not which colours.
            QVERIFY(RenderCheck::inkedPixels(card->grab().toImage()) > 20'000);
        }
    }
};

QTEST_MAIN(ExplorerCardTest)
#include "tst_explorercard.moc"
