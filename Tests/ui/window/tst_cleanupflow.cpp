#include "FixtureFile.h"
#include "model/Models.h"
#include "model/PathUtil.h"
#include "ui/dashboard/MainView.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QtTest>

// A whole cleanup through the real window, as a user does it: the scan of a
// fixture home, the safe items picked, the cleanup sheet, Delete, the result on disk.
class TestCleanupFlow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupThroughTheDashboard();
    void cleanupSheetOverTheWindow();

private:
    void startWindow();
    void deleteAndCheck();

    QString home;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;
};

namespace {

QAbstractButton* button(QWidget* inside, const std::function<bool(const QString&)>& text) {
    for (auto* b : inside->findChildren<QAbstractButton*>())
        if (b->isVisible() && text(b->text())) return b;
    return nullptr;
}

} // namespace

void TestCleanupFlow::init() {
    // run-test.sh gives this test a home of its own: the fixture lives there.
    home = PathUtil::home();
    // This test deletes in its home: never in a real one.
    if (!home.contains("/dustrel-test.")) QSKIP("runs only in the temporary home of Tests/run-test.sh");
    for (const char* folder : {"/.cache", "/code", "/Documents"})
        QDir(home + folder).removeRecursively();
    writeFixture(home + "/.cache/tool/blob", 25'000'000);  // safe
    writeFixture(home + "/.cache/other/blob", 22'000'000); // review
    writeFixture(home + "/code/site/package.json", 100);
    writeFixture(home + "/code/site/node_modules/lib/index.js", 24'000'000);
    writeFixture(home + "/Documents/report.txt", 3'000'000);
}

void TestCleanupFlow::cleanup() {
    window.reset();
    model.reset();
}

void TestCleanupFlow::startWindow() {
    const Rules rules = Rules::parse(R"({"schema": 1, "version": 7, "locations": [
        {"id": "tool-cache", "title": "Tool cache", "brand": "npm", "category": "packages", "safety": "safe",
         "paths": ["~/.cache/tool"], "note": "Downloaded again when needed."},
        {"id": "other-cache", "title": "Other cache", "brand": "npm", "category": "packages", "safety": "review",
         "paths": ["~/.cache/other"], "note": "Check first."}]})",
                                     Rules::Source::of(Rules::Source::bundled), true, QByteArray("{}"));
    AppServices services = AppServices::live();
    services.currentRules = [rules] { return rules; };
    services.checkRules = [](bool) {
        QPromise<std::optional<RulesUpdater::Outcome>> none;
        none.start();
        none.addResult(std::nullopt);
        none.finish();
        return none.future();
    };
    model = std::make_unique<AppModel>(services);
    window = std::make_unique<MainWindow>(model.get());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The dashboard of the scanned home.
    QTRY_VERIFY_WITH_TIMEOUT(window->content()->screen() == WindowText::Screen::dashboard, 120'000);
}

// Delete in the cleanup sheet, the finished phase, what is left on disk, Done.
void TestCleanupFlow::deleteAndCheck() {
    QTRY_VERIFY(window->sheets()->cleanupHost());
    SheetHost* sheet = window->sheets()->cleanupHost();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QAbstractButton* remove = nullptr;
    QTRY_VERIFY((remove = button(sheet, [](const QString& t) { return t.startsWith("Delete "); })));
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(model->session() && model->session()->phase == CleanupSession::Phase::finished,
                             60'000);
    QCOMPARE(model->session()->tasks.size(), 1);
    QCOMPARE(int(model->session()->tasks[0].status), int(CleanupTask::Status::done));

    // Exactly the safe item is gone.
    QVERIFY(!QFile::exists(home + "/.cache/tool/blob"));
    for (const char* kept : {"/.cache/other/blob", "/code/site/package.json",
                             "/code/site/node_modules/lib/index.js", "/Documents/report.txt"})
        QVERIFY2(QFile::exists(home + kept), kept);

    // Done closes the sheet through the model.
    QAbstractButton* done = nullptr;
    QTRY_VERIFY((done = button(sheet, [](const QString& t) { return t == "Done"; })));
    QTest::mouseClick(done, Qt::LeftButton);
    QVERIFY(!model->session());
    QTRY_VERIFY(!window->sheets()->cleanupHost());
}

void TestCleanupFlow::cleanupThroughTheDashboard() {
    startWindow();
    auto* dashboard = qobject_cast<MainView*>(window->content()->currentScreen());
    QVERIFY(dashboard);
    // The card lays out its buttons as the result arrives: wait until they show.
    QAbstractButton* selectSafe = nullptr;
    QTRY_VERIFY((selectSafe = button(dashboard->recommendations(),
                                     [](const QString& t) { return t == "Select safe"; })));
    model->setSelection({});
    QTest::mouseClick(selectSafe, Qt::LeftButton);
    QCOMPARE(model->selection(), Selection{"tool-cache"});
    QAbstractButton* cleanUp = nullptr;
    QTRY_VERIFY(
        (cleanUp = button(dashboard->recommendations(), [](const QString& t) { return t == "Clean up"; })));
    QTRY_VERIFY(cleanUp->isEnabled());
    QTest::mouseClick(cleanUp, Qt::LeftButton);
    deleteAndCheck();
}

// The same cleanup begun by the model, as the card's button begins it.
void TestCleanupFlow::cleanupSheetOverTheWindow() {
    startWindow();
    model->selectSafe();
    QCOMPARE(model->selection(), Selection{"tool-cache"});
    model->beginCleanup(model->selectedItems());
    deleteAndCheck();
}

QTEST_MAIN(TestCleanupFlow)
#include "tst_cleanupflow.moc"
