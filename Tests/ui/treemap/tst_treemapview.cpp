#include "app/AppModel.h"
#include "platform/FileManagerReveal.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/TileActions.h"
#include "ui/treemap/TreemapView.h"

#include "ModelFixture.h"
#include "RenderCheck.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using namespace ModelFixture;

class TreemapViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppModel> model;
    std::unique_ptr<TreemapView> view;
    Tree t;
    QStringList revealed;
    QList<AlertSpec> alerts;

    QPoint centreOf(const FolderNodePtr& node, int depth) const {
        for (const Tile& tile : view->tiles())
            if (tile.node == node && tile.depth == depth) return tile.rect.center().toPoint();
        return QPoint(-1, -1);
    }
    // A point on the tile's header row, outside the tiles inside it.
    QPoint headerOf(const FolderNodePtr& node, int depth) const {
        for (const Tile& tile : view->tiles())
            if (tile.node == node && tile.depth == depth)
                return (tile.rect.topLeft() + QPointF(40, 12)).toPoint();
        return QPoint(-1, -1);
    }
    std::optional<Tile> tileOf(const QString& name) const {
        for (const Tile& tile : view->tiles())
            if (tile.node->name == name) return tile;
        return std::nullopt;
    }
    QMenu* openMenuAt(QPoint pos) {
        qDeleteAll(view->findChildren<QMenu*>());
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->mapToGlobal(pos));
        QCoreApplication::sendEvent(view.get(), &event);
        return view->findChild<QMenu*>();
    }
    // Clicks the entry in the shown menu, as the user does.
    static void choose(QMenu* menu, QAction* entry) {
        QVERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    static QAction* action(QMenu* menu, const QString& prefix) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->text().startsWith(prefix)) return a;
        return nullptr;
    }

private slots:
    void init() {
        ViewTheme::setAppearance(Appearance::light);
        revealed.clear();
        alerts.clear();
        FileManagerReveal::setHandlerForTesting([this](const QString& p) { revealed.append(p); });
        AppServices services = quietServices();
        services.alert = [this](const AlertSpec& alert) {
            alerts.append(alert);
            return -1; // Cancel
        };
        model = std::make_unique<AppModel>(services);
        t = tree();
        model->setResult(result(t.root));
        view = std::make_unique<TreemapView>(model.get());
        view->resize(800, 500);
        view->show();
    }
    void cleanup() {
        view.reset();
        model.reset();
        FileManagerReveal::setHandlerForTesting({});
        ViewTheme::setAppearance(Appearance::light);
    }

    void rendersInBothAppearances() {
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            ViewTheme::setAppearance(a);
            view->update();
            QVERIFY(RenderCheck::inkedPixels(view->grab().toImage()) > 10'000);
        }
        QCOMPARE(view->minimumSizeHint().height(), 380);
    }

    void laysOutTheCurrentFolderOnce() {
        const auto tiles = view->tiles();
        QStringList ids;
        for (const auto& tile : tiles)
            ids.append(tile.id());
        const QString h = PathUtil::home();
        QVERIFY(ids.contains("0:" + h + "/Code"));
        QVERIFY(ids.contains("1:" + h + "/Code/proj"));
        QVERIFY(ids.contains("0:" + h + "/#other"));
        // The same list until the size or the tree changes.
        QCOMPARE(view->tiles().first().node, tiles.first().node);
        view->resize(400, 400);
        QVERIFY(view->tiles().first().rect != tiles.first().rect);
        model->open(t.code);
        QCOMPARE(view->tiles().first().node, t.proj);
    }

    // The shapes are drawn on other threads while this one draws the labels: a
    // paint reads the laid-out tiles in place and never swaps them for a copy.
    void paintingKeepsTheTilesInPlace() {
        const QList<Tile> before = view->tiles();
        QVERIFY(!before.isEmpty());
        QVERIFY(RenderCheck::inkedPixels(view->grab().toImage()) > 10'000);
        view->repaint();
        QCOMPARE(view->tiles().constData(), before.constData());
    }

    void clickOpensFolders() {
        // On the innermost tile: the explorer descends three levels at once.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(t.src, 2));
        QCOMPARE(model->trail(), (Trail{t.code, t.proj, t.src}));
        model->popTo(0);
        // On the header band of an outer tile.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, headerOf(t.proj, 1));
        QCOMPARE(model->trail(), (Trail{t.code, t.proj}));
        model->popTo(0);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, headerOf(t.code, 0));
        QCOMPARE(model->trail(), (Trail{t.code}));
        QVERIFY(revealed.isEmpty());
    }

    void clickRevealsFilesAndEmptyFolders() {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(t.iso, 0));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(t.cache, 0));
        QCOMPARE(revealed, (QStringList{t.iso->path(), t.cache->path()}));
        QVERIFY(model->trail().isEmpty());
    }

    void remainderDoesNothing() {
        const auto rest = tileOf(QStringLiteral("Files"));
        QVERIFY(rest);
        QSignalSpy trail(model.get(), &AppModel::trailChanged);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, rest->rect.center().toPoint());
        QCOMPARE(trail.count(), 0);
        QVERIFY(revealed.isEmpty());
        QVERIFY(!openMenuAt(rest->rect.center().toPoint()));
    }

    void tooltipNamesTheTile() {
        const QPoint at = centreOf(t.iso, 0);
        QHelpEvent event(QEvent::ToolTip, at, view->mapToGlobal(at));
        QCoreApplication::sendEvent(view.get(), &event);
        QCOMPARE(QToolTip::text(), QStringLiteral("~/big.iso\n300 bytes"));
        QToolTip::hideText();
    }

    void hoverFollowsThePointer() {
        QTest::mouseMove(view.get(), centreOf(t.iso, 0));
        QCOMPARE(view->hoveredTile(), "0:" + t.iso->path());
        QTest::mouseMove(view.get(), centreOf(t.src, 2));
        QCOMPARE(view->hoveredTile(), "2:" + t.src->path());
        // A small change of size leaves the same tile under the pointer.
        view->resize(780, 480);
        QVERIFY(view->grab().toImage().width() > 0);
        QCOMPARE(view->hoveredTile(), "2:" + t.src->path());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view.get(), &leave);
        QCOMPARE(view->hoveredTile(), QString());
    }

    // A hover draws again only the tiles the outline leaves and reaches, straight
    // into the window: what the screen shows then is what a whole repaint shows.
    void hoverRepaintLeavesNoTrace() {
        const auto onScreen = [this] {
            QCoreApplication::processEvents();
            return view->screen()->grabWindow(view->winId()).toImage();
        };
        view->repaint();
        const QImage plain = onScreen();
        QTest::mouseMove(view.get(), centreOf(t.iso, 0));
        const QImage first = onScreen();
        QTest::mouseMove(view.get(), centreOf(t.src, 2));
        const QImage second = onScreen();
        QVERIFY(first != plain);
        QVERIFY(second != first);
        view->repaint();
        QCOMPARE(onScreen(), second);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view.get(), &leave);
        QCOMPARE(onScreen(), plain);
    }

    // The pointer rests while the tiles move under it: the hover goes to the
    // tile now under the pointer, not to the one of the same id.
    void hoverFollowsTilesUnderAStillPointer_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("taller") << "taller";
        QTest::newRow("another folder") << "another folder";
        QTest::newRow("view moved") << "view moved";
    }
    void hoverFollowsTilesUnderAStillPointer() {
        QFETCH(QString, change);
        const QPoint at = centreOf(t.iso, 0);
        QTest::mouseMove(view.get(), QPoint(1, 1)); // a move to the last position is no move
        QTest::mouseMove(view.get(), at);
        QCOMPARE(view->hoveredTile(), "0:" + t.iso->path());
        QPoint seen = at; // where the pointer lies in the view afterwards
        if (change == "taller") {
            view->resize(view->width(), 1000);
        } else if (change == "another folder") {
            model->open(t.code);
        } else {
            // The view moves so that the header of Code comes under the pointer.
            seen = headerOf(t.code, 0);
            const QPoint origin = view->mapToGlobal(QPoint(0, 0));
            view->move(view->pos() + at - seen);
            QTRY_COMPARE(view->mapToGlobal(QPoint(0, 0)), origin + at - seen);
        }
        QVERIFY(view->grab().toImage().width() > 0);
        const int under = view->tileAt(seen);
        QVERIFY(under >= 0);
        const QString expected = view->tiles().at(under).id();
        QVERIFY2(expected != "0:" + t.iso->path(), "the change must put another tile under the pointer");
        QCOMPARE(view->hoveredTile(), expected);
    }

    // The view keeps its place in its window while the window, or a widget
    // between them, moves under the still pointer (a window going full screen,
    // a card pushed along by a resize): the hover goes to the tile now under it.
    void hoverFollowsTheViewMovedWithItsWindow_data() {
        QTest::addColumn<bool>("window"); // the window moves, else the card inside it
        QTest::newRow("window moved") << true;
        QTest::newRow("card moved in its window") << false;
    }
    void hoverFollowsTheViewMovedWithItsWindow() {
        QFETCH(bool, window);
        QWidget host;
        host.resize(1000, 700);
        auto* card = new QWidget(&host);
        card->setGeometry(20, 20, 900, 600);
        view->setParent(card);
        const auto release = qScopeGuard([this] { view->setParent(nullptr); }); // the fixture's to delete
        view->setGeometry(10, 10, 800, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QPoint at = centreOf(t.iso, 0);
        QTest::mouseMove(view.get(), QPoint(1, 1)); // a move to the last position is no move
        QTest::mouseMove(view.get(), at);
        QCOMPARE(view->hoveredTile(), "0:" + t.iso->path());
        // The header of Code comes under the pointer.
        const QPoint seen = headerOf(t.code, 0);
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        QWidget* moved = window ? &host : card;
        moved->move(moved->pos() + at - seen);
        QTRY_COMPARE(view->mapToGlobal(QPoint(0, 0)), origin + at - seen);
        QCOMPARE(view->hoveredTile(), "0:" + t.code->path());
    }

    void menuRevealsAndCopies() {
        QMenu* menu = openMenuAt(centreOf(t.iso, 0));
        QVERIFY(menu);
        choose(menu, action(menu, QStringLiteral("Show in File Manager")));
        QCOMPARE(revealed, QStringList{t.iso->path()});
        menu = openMenuAt(centreOf(t.cache, 0));
        choose(menu, action(menu, QStringLiteral("Copy Path")));
        QCOMPARE(QGuiApplication::clipboard()->text(), t.cache->path());
        QVERIFY(!action(menu, QStringLiteral("Request App Cleanup Support"))); // a flagged folder
    }

    void menuRequestsSupport() {
        // An unknown folder inside home: offered when the request form takes it.
        QMenu* menu = openMenuAt(headerOf(t.proj, 1));
        QVERIFY(menu);
        QAction* request = action(menu, QStringLiteral("Request App Cleanup Support…"));
        const auto folder = SuggestedFolder::make(t.proj->path(), t.proj->size);
        QCOMPARE(request != nullptr, folder.has_value());
        if (!request) return;
        choose(menu, request);
        QVERIFY(model->suggestionDraft());
        QCOMPARE(model->suggestionDraft()->folder, folder);
    }

    void menuRemovalReachesTheModel_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("to the Trash") << "Move to Trash" << QString::fromUtf8("Move “cache” to the Trash?");
        QTest::newRow("for good") << "Delete Permanently… (100 bytes)"
                                  << QString::fromUtf8("Delete “cache” permanently?");
    }
    void menuRemovalReachesTheModel() {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QMenu* menu = openMenuAt(centreOf(t.cache, 0));
        QVERIFY(menu);
        QAction* remove = action(menu, entry);
        QVERIFY(remove);
        QCOMPARE(remove->text(), entry);
        // Enabled exactly when the model lets the node go.
        QCOMPARE(remove->isEnabled(), !AppModel::isProtected(*t.cache));
        if (!remove->isEnabled()) return;
        choose(menu, remove);
        QCOMPARE(alerts.size(), 1); // the model's confirmation, answered with Cancel
        QCOMPARE(alerts.first().message, message);
        QVERIFY(QFileInfo::exists(t.cache->path()));
    }

    void protectedFolderCannotBeRemoved() {
        auto documents = TreeFixture::folder(PathUtil::home() + QStringLiteral("/Documents"), 50);
        QVERIFY(AppModel::isProtected(*documents));
        std::unique_ptr<QMenu> menu(view->menuFor(documents, nullptr));
        QVERIFY(menu);
        QVERIFY(!action(menu.get(), QStringLiteral("Move to Trash"))->isEnabled());
        QVERIFY(!action(menu.get(), QStringLiteral("Delete Permanently"))->isEnabled());
        QVERIFY(action(menu.get(), QStringLiteral("Show in File Manager"))->isEnabled());
    }

    void redrawsOnModeAndHighlight() {
        const QImage category = view->grab().toImage();
        model->setColorMode(ColorMode::cleanup);
        const QImage cleanup = view->grab().toImage();
        QVERIFY(category != cleanup);
        model->setHighlight(QStringLiteral("row"), {item(QStringLiteral("c"), 100, {t.cache->path()})},
                            Color{0xFF0000});
        view->finishAnimations();
        QVERIFY(view->grab().toImage() != cleanup);
        model->clearHighlight(QStringLiteral("row"));
        view->finishAnimations();
        QCOMPARE(view->grab().toImage(), cleanup);
    }

    void emptyFolderShowsItsNote() {
        auto lone = TreeFixture::folder(PathUtil::home(), 500);
        model->setResult(result(lone));
        const auto tiles = view->tiles();
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first().node->name, QStringLiteral("Files"));
        QVERIFY(RenderCheck::inkedPixels(view->grab().toImage()) > 1000);
    }

    void followsATreeChangedInPlace() {
        t.root->children.removeAll(t.iso);
        t.root->size -= t.iso->size;
        emit model->modelChanged();
        for (const auto& tile : view->tiles())
            QVERIFY(tile.node != t.iso);
    }
};

QTEST_MAIN(TreemapViewTest)
#include "tst_treemapview.moc"
