/*
 * Tests the main window and its screens by changing an AppModel and reading what the widgets show,
 * and in the other direction by triggering commands and keys and reading the model. The model's
 * services are fakes built over a temporary directory and a shared state object, so a test can
 * alter an answer, such as whether access is granted, after the model exists. Tests that need a
 * special scan, alert or project lookup swap that function in the services and build a new model
 * before any view. A new model has no result, so a test that needs the dashboard sets one first.
 */
#include "ManualScheduler.h"
#include "RenderCheck.h"
#include "ShellFixture.h"
#include "model/PathUtil.h"
#include "platform/Clock.h"
#include "ui/dashboard/MainView.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/dashboard/SummaryBar.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/ViewTheme.h"
#include "ui/sheets/AppSuggestionSheet.h"
#include "ui/sheets/CleanupSheet.h"
#include "ui/treemap/ExplorerCard.h"
#include "ui/window/AccessView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/ScanningView.h"
#include "ui/window/SheetPresenter.h"

#include <QAction>
#include <QPushButton>
#include <QSemaphore>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using AppMenus::Command;

// The main window on the offscreen platform: its screens, toolbar, menu
// commands and the sheets it presents for the model.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void screensFollowTheModel();
    void titleDateStaysCurrent_data();
    void titleDateStaysCurrent();
    void scanningScreenShowsProgress_data();
    void scanningScreenShowsProgress();
    void accessScreenStartsTheScanOnce();
    void scanWithoutAccessIsRemembered();
    void menuCommands();
    void rescanDisabledWhileScanning();
    void supportRequestReplacesTheShownDraft();
    void cleanupSheetFollowsTheSession();
    void runningCleanupCannotBeDismissed();
    void detailSheetFollowsTheDetailID();
    void dashboardLayout();
    void screensRender_data();
    void screensRender();
    void lastCloseEndsTheProgram_data();
    void lastCloseEndsTheProgram();
    void nothingDrawsAtZeroSize_data();
    void nothingDrawsAtZeroSize();
    void gitMissingIsToldOnce();

private:
    std::unique_ptr<QTemporaryDir> dir;
    // Shared with the fake services: a change made here in the middle of a test is what the
    // model's next call gets.
    std::shared_ptr<ShellFixture::Services> state;
    std::unique_ptr<AppModel> model;
};

void TestWindow::init() {
    dir = std::make_unique<QTemporaryDir>();
    state = std::make_shared<ShellFixture::Services>();
    state->result = ShellFixture::sampleResult();
    model = std::make_unique<AppModel>(ShellFixture::services(*dir, state));
}

// The appearance is global and screensRender changes it, so it is put back to light for the tests
// that follow, even after a failure.
void TestWindow::cleanup() {
    ViewTheme::setAppearance(Appearance::light);
    model.reset();
}

void TestWindow::screensFollowTheModel() {
    ContentView content(model.get());
    QCOMPARE(content.minimumSize(), QSize(1100, 720));
    QCOMPARE(int(content.screen()), int(WindowText::Screen::scanning));
    QVERIFY(qobject_cast<ScanningView*>(content.currentScreen()));

    // The spy is attached after construction, so it counts only what setResult causes: exactly one
    // change of subtitle.
    QSignalSpy subtitles(&content, &ContentView::subtitleChanged);
    model->setResult(state->result);
    QCOMPARE(int(content.screen()), int(WindowText::Screen::dashboard));
    QVERIFY(qobject_cast<MainView*>(content.currentScreen()));
    QCOMPARE(subtitles.size(), 1);
    QVERIFY(content.subtitle().startsWith("Scanned "));
    QVERIFY(content.subtitle().endsWith(" · 80 MB in 2s"));

    // Limited access shows in the subtitle; the dashboard stays.
    QWidget* dashboard = content.currentScreen();
    // The same widget must remain, since a rebuilt dashboard would lose whatever state its parts
    // hold.
    model->setHasFullDiskAccess(false);
    QVERIFY(content.subtitle().endsWith(" in 2s · limited access"));
    QCOMPARE(content.currentScreen(), dashboard);
}

void TestWindow::titleDateStaysCurrent_data() {
    QTest::addColumn<double>("later");
    QTest::addColumn<QString>("when");
    QTest::newRow("at-once") << 0.0 << "now";
    QTest::newRow("a-second") << 1.0 << "1 second ago";
    QTest::newRow("seconds") << 23.0 << "23 seconds ago";
    // Parts of a unit are dropped, not rounded: 59.9 seconds still reads 59, and the minute starts
    // at 60.0.
    QTest::newRow("last-second") << 59.9 << "59 seconds ago";
    QTest::newRow("a-minute") << 60.0 << "1 minute ago";
    // 330 seconds are five and a half minutes and read as 5.
    QTest::newRow("minutes") << 5 * 60.0 + 30 << "5 minutes ago";
    QTest::newRow("hours") << 2 * 3600.0 + 1 << "2 hours ago";
    // 86,405 seconds is just over one day, where the text changes from a count to a word.
    QTest::newRow("yesterday") << 86'400.0 + 5 << "yesterday";
}

// The title's "Scanned … ago" follows the clock while the window stays open.
void TestWindow::titleDateStaysCurrent() {
    QFETCH(double, later);
    QFETCH(QString, when);
    // Declared before the window, so it outlives the content that is given a pointer to it.
    ManualScheduler scheduler;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // The clock is computed from the scheduler's time, so one advance both fires the due timers
    // and moves the date they read. At 59.9 seconds the clock stands 59,900 ms after the start.
    Clock::setNow([&] { return start.addMSecs(qint64(scheduler.time() * 1000)); });
    // A failed comparison returns early, so a guard resets the clock. It must be reset before the
    // scheduler and the start date go out of scope, because the clock function refers to both.
    const auto restore = qScopeGuard([] { Clock::setNow({}); });
    state->result.date = start;
    model->setResult(state->result);

    MainWindow window(model.get());
    window.content()->setScheduler(&scheduler);
    QCOMPARE(window.windowTitle(), QString("Scanned now · 80 MB in 2s"));
    // Nothing else asks the window to refresh: the new title has to come from timers that the
    // content set on this scheduler.
    scheduler.advance(later);
    QCOMPARE(window.windowTitle(), "Scanned " + when + " · 80 MB in 2s");
}

void TestWindow::scanningScreenShowsProgress_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("shown");
    const QString home = PathUtil::home();
    QTest::newRow("nothing-yet") << ""
                                 << "";
    // The home directory alone becomes a bare tilde, with no slash after it.
    QTest::newRow("home-itself") << home << "~";
    QTest::newRow("inside-home") << home + "/code/app"
                                 << "~/code/app";
    // With a home of /home/u this is /home/u2/x: it begins with the same letters but lies outside,
    // so it must stay unshortened. A plain prefix test would turn it into ~2/x.
    QTest::newRow("sibling-with-longer-name") << home + "2/x" << home + "2/x";
    QTest::newRow("phase-text") << "Finishing up…"
                                << "Finishing up…";
}

void TestWindow::scanningScreenShowsProgress() {
    QFETCH(QString, current);
    QFETCH(QString, shown);
    AppServices services = ShellFixture::services(*dir, state);
    // Replaces the scan with one that makes a single report and returns at once, so the counters
    // and the path are known exactly.
    services.scan = [this, current](const QString&, bool, const Rules&,
                                    const DiskScanner::ProgressCallback& onProgress) {
        if (onProgress) onProgress(ScanProgress{1234, 5'000'000, current});
        return state->result;
    };
    model = std::make_unique<AppModel>(services);
    ScanningView view(model.get());
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Before the first report: zero counters and an empty path line.
    QCOMPARE(view.filesText(), QLocale().toString(0));
    QCOMPARE(view.bytesText(), QString("0 bytes"));
    QCOMPARE(view.pathText(), QString());

    // The line a report is painted in right away, before any layout runs again,
    // has the room of the whole line: never the width of the text before.
    auto* line = view.findChild<ElidedLabel*>(QStringLiteral("scanPath"));
    QVERIFY(line);
    QStringList paintedAtOnce;
    // Connected after the view was built. Slots run in the order they were connected, so this one
    // reads the line after the view's own slot has set the text, and still within the same signal.
    connect(model.get(), &AppModel::progressChanged, &view, [&] { paintedAtOnce = line->shownLines(); });
    model->scan();
    QTRY_COMPARE(model->progress().files, qint64(1234));
    QCOMPARE(view.filesText(), QLocale().toString(1234));
    QCOMPARE(view.bytesText(), QString("5 MB"));
    QCOMPARE(view.pathText(), shown);
    // Had the label kept the width of the empty text before it, the first painted line would be
    // cut short and differ from the full text.
    QCOMPARE(paintedAtOnce, QStringList{shown});
    QCOMPARE(line->width(), 520);
}

// Walks through three probes: access refused, access granted, and access already known. Only the
// second may change the model or the stored settings.
void TestWindow::accessScreenStartsTheScanOnce() {
    model->setHasFullDiskAccess(false);
    state->access = false;
    AccessView view(model.get());
    view.reprobe();
    QVERIFY(!model->hasFullDiskAccess());
    QVERIFY(!model->services().defaults.contains("limitedMode"));

    state->access = true;
    // Limited mode is switched on first so that the probe has something to clear when access
    // arrives.
    model->setLimitedMode(true);
    view.reprobe();
    QVERIFY(model->hasFullDiskAccess());
    QVERIFY(!model->limitedMode());
    QCOMPARE(model->services().defaults.value("limitedMode").toBool(), false);

    // Access is known now: later ticks change nothing.
    model->services().defaults.remove("limitedMode");
    // The stored key was just removed, so if this probe wrote the setting again the key would be
    // back.
    view.reprobe();
    QVERIFY(!model->services().defaults.contains("limitedMode"));
}

void TestWindow::scanWithoutAccessIsRemembered() {
    model->setHasFullDiskAccess(false);
    AccessView view(model.get());
    auto* button = view.findChild<QPushButton*>("scanWithoutAccess");
    QVERIFY(button);
    QVERIFY(!button->autoDefault());
    button->click();
    QVERIFY(model->limitedMode());
    // Read as text, so the check holds whether the settings hand back a boolean or the string they
    // keep in a file.
    QCOMPARE(model->services().defaults.value("limitedMode").toString(), QString("true"));
    // The next launch reads it back.
    AppModel next(ShellFixture::services(*dir, state));
    // This second model shares only the directory and the fake state with the first, so the choice
    // must have come through the stored settings.
    QVERIFY(next.limitedMode());
}

// Checks the command table first and then the window's actions against it, so a command that is in
// the table but has no action in the window fails here.
void TestWindow::menuCommands() {
    QMap<Command, QString> shortcuts;
    for (const auto& entry : AppMenus::entries())
        shortcuts[entry.command] = entry.shortcut.toString(QKeySequence::PortableText);
    QCOMPARE(shortcuts[Command::rescan], QString("Ctrl+R"));
    QCOMPARE(shortcuts[Command::copyScript], QString("Ctrl+Shift+C"));
    QCOMPARE(shortcuts[Command::saveScript], QString("Ctrl+S"));
    QCOMPARE(shortcuts[Command::requestSupport], QString());
    QCOMPARE(shortcuts[Command::about], QString());

    MainWindow window(model.get());
    for (const auto& entry : AppMenus::entries()) {
        QAction* action = window.action(entry.command);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), entry.shortcut);
        // Before any scan every command can be chosen, the script commands included.
        QVERIFY2(action->isEnabled(), qPrintable(entry.text));
    }
    QCOMPARE(window.action(Command::copyScript)->text(), QString("Copy Cleanup Script"));
    QCOMPARE(window.action(Command::saveScript)->text(), QString("Save Cleanup Script…"));
    QCOMPARE(window.action(Command::requestSupport)->text(), QString("Request App Cleanup Support…"));
    QCOMPARE(window.action(Command::about)->text(), QString("About Dustrel"));
    QCOMPARE(window.size(), QSize(1280, 860));
    QVERIFY(window.rescanButton()->isEnabled());
    QVERIFY(!window.showsRescanProgress());
}

// Holds the scan open with a semaphore so that the state during scanning can be checked without
// depending on timing.
void TestWindow::rescanDisabledWhileScanning() {
    // The fake scan waits until the test lets it finish.
    QSemaphore release;
    AppServices services = ShellFixture::services(*dir, state);
    services.scan = [&release, this](const QString&, bool, const Rules&,
                                     const DiskScanner::ProgressCallback&) {
        // The semaphore starts at zero, so each scan waits here for one release of its own. The
        // test must let every scan finish before it returns, since the function refers to a local
        // of the test.
        release.acquire();
        return state->result;
    };
    model = std::make_unique<AppModel>(services);
    MainWindow window(model.get());
    model->scan();
    if (!model->isScanning()) {
        // The failure below leaves the test, so a permit is given first: a scan that still arrives
        // must not wait for one that never comes.
        release.release();
        QFAIL("the scan did not start");
    }
    QVERIFY(!window.action(Command::rescan)->isEnabled());
    QVERIFY(!window.rescanButton()->isEnabled());
    // Only the rescan is blocked; the script commands do not depend on the scan having ended.
    QVERIFY(window.action(Command::copyScript)->isEnabled());
    release.release();
    QTRY_VERIFY(!model->isScanning());
    QVERIFY(window.action(Command::rescan)->isEnabled());
    QVERIFY(window.rescanButton()->isEnabled());

    // A rescan keeps the dashboard and shows the counters in the toolbar.
    model->scan();
    // The first scan left a result, so this time the progress belongs in the toolbar and not on a
    // screen of its own.
    QVERIFY(window.showsRescanProgress());
    // The fake makes no report, so the byte counter still stands at zero.
    QVERIFY(window.rescanProgressText().endsWith(" files · 0 bytes"));
    release.release();
    QTRY_VERIFY(!model->isScanning());
    QVERIFY(!window.showsRescanProgress());
}

// Asking twice must give a new draft with a new host, not bring the old one forward, and the old
// host must be deleted.
void TestWindow::supportRequestReplacesTheShownDraft() {
    MainWindow window(model.get());
    window.action(Command::requestSupport)->trigger();
    QVERIFY(model->suggestionDraft());
    QVERIFY(!model->suggestionDraft()->folder);
    const QUuid first = model->suggestionDraft()->id;
    SheetHost* shown = window.sheets()->suggestionHost();
    QVERIFY(shown);
    QVERIFY(qobject_cast<AppSuggestionSheet*>(shown->sheet()));
    QCOMPARE(shown->windowModality(), Qt::WindowModal);

    // The pointer clears itself when the host is destroyed, which is how the deletion is seen
    // below.
    QPointer<SheetHost> old = shown;
    window.action(Command::requestSupport)->trigger();
    QVERIFY(model->suggestionDraft()->id != first);
    QVERIFY(window.sheets()->suggestionHost());
    QVERIFY(window.sheets()->suggestionHost() != old.data());
    // Waits with events running, because the old host need not be gone at the moment the new one
    // appears.
    QTRY_VERIFY(!old);

    // Escape dismisses it through the model.
    QTest::keyClick(window.sheets()->suggestionHost(), Qt::Key_Escape);
    QVERIFY(!model->suggestionDraft());
    QVERIFY(!window.sheets()->suggestionHost());
}

void TestWindow::cleanupSheetFollowsTheSession() {
    model->setResult(state->result);
    MainWindow window(model.get());
    CleanupSession session;
    session.tasks = {CleanupTask{state->result.items[0]}};
    model->setSession(session);
    QPointer<SheetHost> host = window.sheets()->cleanupHost();
    QVERIFY(host);
    QVERIFY(qobject_cast<CleanupSheet*>(host->sheet()));
    QCOMPARE(host->windowModality(), Qt::WindowModal);

    // The same session moving on keeps its sheet; the model closing it closes it.
    session.phase = CleanupSession::Phase::finished;
    // The same local session is passed with only its phase changed, so the presenter must take it
    // as an update and not as a new session.
    model->setSession(session);
    QCOMPARE(window.sheets()->cleanupHost(), host.data());
    model->setSession(std::nullopt);
    QVERIFY(!window.sheets()->cleanupHost());
    QTRY_VERIFY(!host);
}

// Covers both ways out of a dialog, reject and close, since blocking only one would leave the
// other open during a run.
void TestWindow::runningCleanupCannotBeDismissed() {
    MainWindow window(model.get());
    CleanupSession session;
    session.phase = CleanupSession::Phase::running;
    model->setSession(session);
    SheetHost* host = window.sheets()->cleanupHost();
    QVERIFY(host);
    host->reject();
    // False means that the dialog refused the close event; the session must still be in the model
    // afterwards.
    QVERIFY(host->close() == false);
    QVERIFY(model->session());
    session.phase = CleanupSession::Phase::finished;
    model->setSession(session);
    // Uses the host from before the phase change, which works because an update keeps the dialog.
    // Once finished, a reject clears the session in the model.
    host->reject();
    QVERIFY(!model->session());
}

void TestWindow::detailSheetFollowsTheDetailID() {
    // The detail ID is looked up among the items of a result, so without one there would be
    // nothing to show.
    model->setResult(state->result);
    MainWindow window(model.get());
    model->setDetailID(QString("sdk"));
    QVERIFY(model->detailItem());
    QPointer<SheetHost> host = window.sheets()->detailHost();
    QVERIFY(host);
    QTest::keyClick(host, Qt::Key_Escape);
    QVERIFY(!model->detailID());
    QTRY_VERIFY(!host);
    // An ID that matches no item must give no host, not an empty sheet.
    model->setDetailID(QString("no-such-item"));
    QVERIFY(!window.sheets()->detailHost());
}

void TestWindow::dashboardLayout() {
    model->setResult(state->result);
    MainView view(model.get());
    view.resize(1320, 900);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    const QRect summary = view.summary()->geometry();
    const QRect explorer = view.explorer()->geometry();
    const QRect recommendations = view.recommendations()->geometry();
    // Padding 20, the summary above, the explorer taking what the 400-wide
    // recommendations leave, 16 apart, both starting on the same line.
    QCOMPARE(summary.topLeft(), QPoint(20, 20));
    QCOMPARE(summary.width(), 1320 - 40);
    QCOMPARE(recommendations.width(), 400);
    // The right edge of a QRect is its last pixel, one less than left plus width: 1320 - 20 - 1 =
    // 1299, which puts the left edge at 900.
    QCOMPARE(recommendations.right(), 1320 - 20 - 1);
    QCOMPARE(explorer.left(), 20);
    // The explorer ends at pixel 883, so it is 864 wide, and 864 + 16 + 400 fills the 1280 between
    // the paddings.
    QCOMPARE(explorer.right() + 1 + 16, recommendations.left());
    QCOMPARE(explorer.top(), summary.bottom() + 1 + 16);
    QCOMPARE(recommendations.top(), explorer.top());
}

void TestWindow::screensRender_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        const char* look = dark ? "dark" : "light";
        // The numbers are a private code between the rows and the test: 0 builds the access
        // screen, any other value the scanning screen.
        QTest::addRow("access-%s", look) << 0 << dark;
        QTest::addRow("scanning-%s", look) << 1 << dark;
    }
}

void TestWindow::screensRender() {
    QFETCH(int, screen);
    QFETCH(bool, dark);
    // Set before the view is built, so that colours chosen during construction are those of the
    // wanted look too.
    ViewTheme::setAppearance(dark ? Appearance::dark : Appearance::light);
    std::unique_ptr<QWidget> view;
    if (screen == 0)
        view = std::make_unique<AccessView>(model.get());
    else
        view = std::make_unique<ScanningView>(model.get());
    view->resize(1100, 760);
    // Grabbing paints the widget into an image without showing it.
    const QImage picture = view->grab().toImage();
    // The image is measured in device pixels, so at a ratio of 2 it would be 2200 by 1520.
    QCOMPARE(picture.size(), QSize(1100, 760) * picture.devicePixelRatio());
    QVERIFY(RenderCheck::inkedPixels(picture) > 2'000);
}

void TestWindow::lastCloseEndsTheProgram_data() {
    QTest::addColumn<bool>("quit");
    QTest::newRow("File Quit with two windows") << true;
    QTest::newRow("two quick closes") << false;
}

// Follows the notice over four scans: git missing, still missing, found, missing again. The
// expected number of notices after them is 1, 1, 1 and 2.
void TestWindow::gitMissingIsToldOnce() {
    // Held by shared pointers because the model keeps the functions that use them and is destroyed
    // only in cleanup, after the locals of this test are gone.
    auto asked = std::make_shared<QStringList>();
    ProjectInfo facts;
    facts.isGit = true;
    facts.gitFacts = ProjectInfo::GitFacts::gitMissing;
    auto gitFound = std::make_shared<bool>(false);
    AppServices services = ShellFixture::services(*dir, state);
    services.alert = [asked](const AlertSpec& alert) {
        asked->append(alert.message);
        return 0;
    };
    services.projectInfo = [facts, gitFound](const QString&) {
        ProjectInfo info = facts;
        if (*gitFound) info.gitFacts = ProjectInfo::GitFacts::known;
        return info;
    };
    // Two projects are added so that a notice given for each project, and not for each loss of
    // git, would be counted twice.
    for (const QString& name : {QStringLiteral("app"), QStringLiteral("site")}) {
        CleanupItem project = ShellFixture::item(name, Safety::review, 10'000'000);
        project.isProject = true;
        project.projectRoot = "/home/u/code/" + name;
        state->result.items.append(project);
    }
    model = std::make_unique<AppModel>(services);
    MainWindow window(model.get());
    window.show();

    const auto scanAndSettle = [&] {
        model->scan();
        QTRY_VERIFY(!model->isScanning());
        // Project facts can arrive after the scan itself has ended, so this waits until each
        // project item has them.
        QTRY_VERIFY(std::ranges::all_of(model->result()->items, [](const CleanupItem& i) {
            return !i.isProject || i.project.has_value();
        }));
        // A surplus notice could still be on its way, and a count taken too early would miss it.
        QTest::qWait(50);
    };
    // Two repositories, two scans: one notice.
    scanAndSettle();
    QTRY_COMPARE(asked->size(), 1);
    QCOMPARE(asked->first(), QStringLiteral("Git was not found"));
    scanAndSettle();
    QCOMPARE(asked->size(), 1);
    // Once git is back the notice may come again if it goes missing later.
    *gitFound = true;
    scanAndSettle();
    QVERIFY(!model->gitMissing());
    *gitFound = false;
    scanAndSettle();
    QTRY_COMPARE(asked->size(), 2);
}

void TestWindow::lastCloseEndsTheProgram() {
    QFETCH(bool, quit);
    // As the program runs: the last window ends it, not Qt.
    QApplication::setQuitOnLastWindowClosed(false);
    // Closing may delete a window, so guarded pointers are used and clear themselves when that
    // happens.
    QPointer<MainWindow> first = new MainWindow(model.get());
    QPointer<MainWindow> second = new MainWindow(model.get());
    first->show();
    second->show();
    QCOMPARE(MainWindow::openWindows(), 2);
    // The zero timer fires only once the event loop below is running, so the windows close inside
    // the loop they are meant to end.
    QTimer::singleShot(0, qApp, [&] {
        if (quit) {
            // Quit is triggered on the first window only, yet it has to close the second as well.
            first->action(Command::quit)->trigger();
        } else {
            first->close();
            second->close();
        }
    });
    // Once both windows are gone a loop still running would wait forever: it is
    // ended with a code that fails the test.
    int gone = 0;
    for (const auto& window : {first, second})
        connect(window, &QObject::destroyed, qApp, [&gone] {
            // The exit waits one more turn, so a loop that the program has already ended with code
            // 0 keeps that code.
            if (++gone == 2) QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(2); });
        });
    const int code = QApplication::exec();
    // Removes a window that was closed but not deleted; deleting a null pointer does nothing.
    delete first.data();
    delete second.data();
    // Put back before the comparisons, because a failed one returns at once and would leave the
    // setting changed for the later tests.
    QApplication::setQuitOnLastWindowClosed(true);
    QCOMPARE(code, 0);
    QCOMPARE(MainWindow::openWindows(), 0);
}

void TestWindow::nothingDrawsAtZeroSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scanned");
    for (const bool scanned : {false, true}) {
        const char* screen = scanned ? "dashboard" : "scanning";
        QTest::addRow("%s-zero-width", screen) << QSize(0, 600) << scanned;
        QTest::addRow("%s-zero-height", screen) << QSize(900, 0) << scanned;
    }
}

void TestWindow::nothingDrawsAtZeroSize() {
    QFETCH(QSize, size);
    QFETCH(bool, scanned);
    // Painting onto something without pixels makes Qt print a warning and not fail, so these
    // patterns turn such a message into a test failure.
    QTest::failOnWarning(QRegularExpression("Paint device returned engine == 0"));
    QTest::failOnWarning(QRegularExpression("^QPainter::"));
    if (scanned) model->setResult(state->result);
    MainWindow window(model.get());
    window.show();
    // The native window must exist and be exposed, since the steps below resize it directly.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // As a window manager that ignores the size hints resizes it.
    window.windowHandle()->setMinimumSize(QSize(0, 0));
    window.windowHandle()->resize(size);
    QCoreApplication::processEvents();
    window.repaint();
    // Both sides are yes or no answers: a row with zero width must end at most 1 wide, and a row
    // with zero height must stay wider than that.
    QCOMPARE(window.size().width() <= 1, size.width() == 0);
    // Every painted part, whatever size the layout left it.
    for (QWidget* part : window.findChildren<QWidget*>()) {
        // Layouts and minimum sizes may have kept a part larger, so each is given the zero size
        // directly and painted at once.
        part->resize(size);
        part->repaint();
    }
    // Paint events still waiting are handled here, while a warning can still fail this test.
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
