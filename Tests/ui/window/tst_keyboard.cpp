#include "ManagedWindow.h"
#include "RealDisplay.h"
#include "ShellFixture.h"
#include "ui/dashboard/MainView.h"
#include "ui/dashboard/Metric.h"
#include "ui/dashboard/RecommendationRow.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/Popover.h"
#include "ui/kit/StyledButton.h"
#include "ui/sheets/AppSuggestionSheet.h"
#include "ui/treemap/Breadcrumb.h"
#include "ui/treemap/ExplorerCard.h"
#include "ui/treemap/TreemapView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
RealDisplay* display = nullptr;

// A home of two folders with children (so that their tiles open) and a list
// of recommendations longer than the card shows.
ScanResult keyboardResult() {
    const QString home = QDir::homePath();
    ScanResult r = ShellFixture::sampleResult();
    r.root = FolderNode::make(home, "home", 80'000'000, false);
    auto code = FolderNode::make(home + "/code", "code", 50'000'000, false);
    code->children = {FolderNode::make(home + "/code/site", "site", 30'000'000, false),
                      FolderNode::make(home + "/code/app", "app", 20'000'000, false)};
    auto cache = FolderNode::make(home + "/.cache", ".cache", 30'000'000, false);
    cache->children = {FolderNode::make(home + "/.cache/pip", "pip", 30'000'000, false)};
    r.root->children = {code, cache};
    r.items.clear();
    for (int i = 0; i < 40; ++i)
        r.items << ShellFixture::item(QStringLiteral("item-%1").arg(i, 2, 10, QLatin1Char('0')),
                                      i % 2 ? Safety::review : Safety::safe, 40'000'000 - i * 100'000);
    return r;
}
} // namespace

// The window as a keyboard user and a pointer user meet it on a real X server
// with a window manager and no compositor.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void returnOnCancelSendsNothing();
    void tabReachesEveryPart();
    void keysOpenDetailsTilesAndMenus();
    void leavingTheListClearsTheRowMark();
    void popoverShowsNoBlackCorners();

private:
    // Tab from the window's first stop until `wanted` has the focus (at most `presses`).
    static bool tabTo(QWidget* window, const std::function<bool(QWidget*)>& wanted, int presses = 300);

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<ShellFixture::Services> state;
    std::unique_ptr<AppModel> model;
    QPointer<MainWindow> main;
};

void TestKeyboard::initTestCase() {
    if (!display) QSKIP("no X server with a window manager");
}

void TestKeyboard::init() {
    dir = std::make_unique<QTemporaryDir>();
    state = std::make_shared<ShellFixture::Services>();
    state->result = keyboardResult();
    model = std::make_unique<AppModel>(ShellFixture::services(*dir, state));
    model->setResult(state->result);
    main = new MainWindow(model.get());
    main->resize(1280, 680);
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QVERIFY(ManagedWindow::settle(main));
}

void TestKeyboard::cleanup() {
    if (model) {
        model->setDetailID(std::nullopt);
        model->setSuggestionDraft(std::nullopt);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main) w->close();
    delete main.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    model.reset();
}

bool TestKeyboard::tabTo(QWidget* window, const std::function<bool(QWidget*)>& wanted, int presses) {
    for (int i = 0; i < presses; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && wanted(focus)) return true;
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return false;
}

// Return on the Cancel a user tabbed to closes the request unsent.
void TestKeyboard::returnOnCancelSendsNothing() {
    model->setSuggestionDraft(AppSuggestionDraft{});
    SheetHost* host = main->sheets()->suggestionHost();
    QVERIFY(host);
    QVERIFY(QTest::qWaitForWindowActive(host));
    auto* sheet = qobject_cast<AppSuggestionSheet*>(host->sheet());
    int sent = 0;
    SuggestionDelivery delivery = SuggestionDelivery::live();
    delivery.send = [&sent](const SuggestionForm::Attempt&, std::function<void(bool)> done) {
        ++sent;
        done(false);
    };
    sheet->setDelivery(delivery);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->nameField()));
    QTest::keyClicks(sheet->nameField(), "Some Editor");
    QVERIFY(tabTo(
        host, [&](QWidget* w) { return w == sheet->cancelButton(); }, 20));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(sent, 0);
    QTRY_VERIFY(!model->suggestionDraft());
    QTRY_VERIFY(!main->sheets()->suggestionHost());
}

// Tab reaches the summary figures, the explorer's colour switch, its reveal
// button and tiles, and every row's check box and chevron, each with a ring.
void TestKeyboard::tabReachesEveryPart() {
    auto* view = main->findChild<MainView*>();
    QVERIFY(view);
    auto* explorer = main->findChild<ExplorerCard*>();
    QVERIFY(explorer);
    QSet<QString> reached;
    QSet<QWidget*> seen;
    for (int i = 0; i < 400 && reached.size() < 6; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus) {
            if (qobject_cast<Metric*>(focus)) reached << "figure";
            if (focus == explorer->modeSwitch()) reached << "colour switch";
            if (focus->objectName() == "revealButton") reached << "reveal button";
            if (focus == explorer->treemap() && !explorer->treemap()->focusedTile().isEmpty())
                reached << "tile";
            if (qobject_cast<CheckBox*>(focus)) reached << "check box";
            for (RecommendationRow* row : main->findChildren<RecommendationRow*>())
                if (focus == row->detailsButton()) reached << "chevron";
        }
        QTest::keyClick(focus ? focus : main.data(), Qt::Key_Tab);
    }
    QCOMPARE(reached,
             (QSet<QString>{"figure", "colour switch", "reveal button", "tile", "check box", "chevron"}));
}

void TestKeyboard::keysOpenDetailsTilesAndMenus() {
    // Return on a row's chevron opens its details, Space on the next one too.
    RecommendationRow* first = nullptr;
    QVERIFY(tabTo(main, [&](QWidget* w) {
        for (RecommendationRow* row : main->findChildren<RecommendationRow*>())
            if (w == row->detailsButton()) first = row;
        return first != nullptr;
    }));
    const QString id = first->item().id;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(model->detailID(), std::optional<QString>(id));
    QTRY_VERIFY(main->sheets()->detailHost());
    model->setDetailID(std::nullopt);
    QTRY_VERIFY(!main->sheets()->detailHost());
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    first->detailsButton()->setFocus();
    QTest::keyClick(first->detailsButton(), Qt::Key_Space);
    QCOMPARE(model->detailID(), std::optional<QString>(id));
    model->setDetailID(std::nullopt);
    QTRY_VERIFY(!main->sheets()->detailHost());
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));

    // Shift+F10 on a tile opens its menu; Return opens its folder.
    TreemapView* map = main->findChild<ExplorerCard*>()->treemap();
    QVERIFY(tabTo(main, [&](QWidget* w) { return w == map; }));
    QVERIFY(!map->focusedTile().isEmpty());
    QTest::keyClick(map, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTest::keyClick(map, Qt::Key_Menu);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    const qsizetype depth = model->trail().size();
    QTest::keyClick(map, Qt::Key_Return);
    QCOMPARE(model->trail().size(), depth + 1);
    // The opened folder's crumbs are in the chain before the tiles: Shift+Tab reaches the home crumb.
    QVERIFY(map->hasFocus());
    Breadcrumb* crumbs = main->findChild<ExplorerCard*>()->breadcrumb();
    QWidget* home = crumbs->focusChain().value(0);
    QVERIFY(home && home->objectName() == "crumb");
    for (int i = 0; i < 20 && !home->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(home->hasFocus());
    QTest::keyClick(home, Qt::Key_Return);
    QCOMPARE(model->trail().size(), depth);
    // The home crumb is the folder shown now: the keyboard goes on at its tiles.
    QVERIFY(map->hasFocus());
    QVERIFY(!map->focusedTile().isEmpty());
}

// The wheel moves the rows under a still pointer; when the pointer then leaves
// the list, the row under it last lets go of the treemap's mark.
void TestKeyboard::leavingTheListClearsTheRowMark() {
    auto* card = main->findChild<RecommendationsCard*>();
    QVERIFY(card);
    auto* area = card->findChild<QScrollArea*>();
    QVERIFY(area);
    const QPoint inList = area->viewport()->mapToGlobal(area->viewport()->rect().center());
    QCursor::setPos(inList);
    QTRY_VERIFY(model->highlight() && model->highlight()->owner == "row");
    const QString before = model->highlight()->items.first().id;
    QWheelEvent wheel(QPointF(area->viewport()->rect().center()), QPointF(inList), QPoint(), QPoint(0, -480),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area->viewport(), &wheel);
    QVERIFY(area->verticalScrollBar()->value() > 0);
    QTRY_VERIFY(model->highlight() && model->highlight()->items.first().id != before);
    QCursor::setPos(card->mapToGlobal(QPoint(-60, card->height() / 2)));
    QTRY_VERIFY2(!model->highlight(), qPrintable(model->highlight() ? model->highlight()->owner : QString()));
}

// Without a compositor the popover's clear corners would show black: its
// window is cut to its shape, and the screen shows what lies under it there.
void TestKeyboard::popoverShowsNoBlackCorners() {
    Popover popover(9);
    popover.resize(240, 160);
    popover.setArrowX(120);
    const QPoint at = main->mapToGlobal(QPoint(300, 200));
    popover.move(at);
    popover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popover));
    QVERIFY(!popover.mask().isEmpty());
    QTest::qWait(200);
    const QImage screen = popover.screen()->grabWindow(0).toImage();
    // The top corners and the top edge beside the arrow lie outside the shape.
    for (const QPoint& p : {QPoint(1, 1), QPoint(238, 1), QPoint(1, 158), QPoint(40, 2), QPoint(200, 2)}) {
        const QColor shown = screen.pixelColor(at + p);
        QVERIFY2(shown.lightness() > 40 || QGuiApplication::palette().window().color().lightness() < 40,
                 qPrintable(QStringLiteral("%1,%2 is %3").arg(p.x()).arg(p.y()).arg(shown.name())));
    }
}

int main(int argc, char** argv) {
    RealDisplay server;
    const bool started = server.start(QSize(1280, 720));
    if (started)
        display = &server;
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!started) qInfo("skipping: %s", qPrintable(server.missing));
    TestKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard.moc"
