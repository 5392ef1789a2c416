#include "FixtureFile.h"
#include "GeometryCheck.h"
#include "ManagedWindow.h"
#include "RealDisplay.h"
#include "ScreenRun.h"
#include "app/AppModel.h"
#include "ui/dashboard/ScriptPreview.h"
#include "ui/detail/DetailSheet.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"
#include "ui/sheets/AppSuggestionSheet.h"
#include "ui/sheets/CleanupSheet.h"
#include "ui/sheets/TaskRow.h"
#include "ui/window/AboutPanel.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SettingsView.h"
#include "ui/window/SheetPresenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {
RealDisplay* display = nullptr;

CleanupEntry entry(int i) {
    CleanupEntry e;
    e.path =
        QDir::homePath() + QStringLiteral("/.cache/tool/versions/%1/a-rather-long-folder-name-%1").arg(i);
    e.label = QStringLiteral("Version 1.%1 of the tool with a long name").arg(i);
    e.size = 1'000'000 + i * 37'000;
    e.verdict = i % 3 == 0 ? Verdict::review : Verdict::safe;
    if (i % 3 == 0) e.reason = QStringLiteral("Used by a project that was opened last month; check first.");
    e.tags = {QStringLiteral("Unused"), QStringLiteral("Usually re-downloadable")};
    e.lastUsed = QDateTime::currentDateTimeUtc().addDays(-200 - i);
    e.created = QDateTime::currentDateTimeUtc().addDays(-400 - i);
    return e;
}

CleanupItem listItem(const QString& id, int entries) {
    CleanupItem item;
    item.id = id;
    item.title = QStringLiteral("Tool versions");
    item.note = QStringLiteral("Old versions of the tool, kept after each update.");
    item.safety = Safety::safe;
    item.category = Category::other;
    for (int i = 0; i < entries; ++i) {
        item.entries << entry(i);
        item.size += item.entries.last().size;
    }
    item.hint = QStringLiteral("~/.cache/tool/versions");
    return item;
}
} // namespace

// test-part light-default: lightAtDefaultSize
// test-part light-least: lightAtLeastSize
// test-part dark-default: darkAtDefaultSize
// test-part dark-least: darkAtLeastSize
// test-part light-default-scale-two: lightAtDefaultSizeScaleTwo
// test-part light-least-scale-two: lightAtLeastSizeScaleTwo
// test-part dark-default-scale-two: darkAtDefaultSizeScaleTwo
// test-part dark-least-scale-two: darkAtLeastSizeScaleTwo

// The real window on a real X server with a window manager: every sheet and
// window in each of its states, at the main window's default and least size,
// light and dark, is checked from its real geometry for buttons and labels a
// person could not reach or read. DUSTREL_SHOTS=<folder> keeps a picture of
// the screen for each case.
class TestRealWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    // Each appearance at each size is a function of its own, so that the four
    // run in parallel (see the test-part lines above).
    void lightAtDefaultSize_data() { addStates(Appearance::light, false); }
    void lightAtDefaultSize() { everyWindowFits(); }
    void lightAtLeastSize_data() { addStates(Appearance::light, true); }
    void lightAtLeastSize() { everyWindowFits(); }
    void darkAtDefaultSize_data() { addStates(Appearance::dark, false); }
    void darkAtDefaultSize() { everyWindowFits(); }
    void darkAtLeastSize_data() { addStates(Appearance::dark, true); }
    void darkAtLeastSize() { everyWindowFits(); }
    void lightAtDefaultSizeScaleTwo() { atScaleTwo(Appearance::light, false); }
    void lightAtLeastSizeScaleTwo() { atScaleTwo(Appearance::light, true); }
    void darkAtDefaultSizeScaleTwo() { atScaleTwo(Appearance::dark, false); }
    void darkAtLeastSizeScaleTwo() { atScaleTwo(Appearance::dark, true); }

private:
    static void addStates(Appearance appearance, bool least);
    void everyWindowFits();
    void atScaleTwo(Appearance appearance, bool least);
    // Opens `state` over `window` and gives the window to check.
    QWidget* open(const QString& state, MainWindow* window);
    void checkSheetHost(const QString& state, SheetHost* host);
    void saveShot(QWidget* shown);

    std::unique_ptr<AppModel> model;
    QPointer<MainWindow> main;
};

void TestRealWindow::initTestCase() {
    if (!display) QSKIP("no X server with a window manager");
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    const QString home = QDir::homePath();
    writeFixture(home + "/.cache/tool/blob", 25'000'000);
    writeFixture(home + "/code/site/package.json", 100);
    writeFixture(home + "/code/site/node_modules/lib/index.js", 24'000'000);
    writeFixture(home + "/Documents/report.txt", 3'000'000);

    AppServices services = AppServices::live();
    // Inspections give back the entries an item came with, so that a list
    // sheet shows the long list it was made with.
    services.inspect = [](const CleanupItem& item, const QSet<QString>&, const InspectContext&, int) {
        return Inspector::Outcome::makeEntries(item.entries);
    };
    model = std::make_unique<AppModel>(services);
    model->scan();
    QTRY_VERIFY_WITH_TIMEOUT(model->result().has_value() && !model->isScanning(), 120'000);
    ScanResult result = *model->result();
    QVERIFY(!result.items.isEmpty());
    result.items << listItem("long-list", 60) << listItem("short-list", 2);
    model->setResult(result);
}

void TestRealWindow::cleanupTestCase() {
    model.reset();
}

void TestRealWindow::cleanup() {
    if (!model) return;
    model->setSession(std::nullopt);
    model->setDetailID(std::nullopt);
    model->setSuggestionDraft(std::nullopt);
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const auto& w : windows)
        delete w.data();
    // The next case's windows are placed on a screen the manager has emptied.
    QDeadlineTimer deadline(15'000);
    while (!ManagedWindow::managed().isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    ViewTheme::setAppearance(Appearance::light);
    QApplication::setPalette(ViewTheme::palette());
}

namespace {
// The states of the windows checked: the dashboard, a cleanup with few tasks
// and with more than its list shows at once in each phase (the output of its
// failed task open last), and every other sheet and window.
QStringList states() {
    QStringList states{"dashboard"};
    for (const char* phase : {"confirm", "running", "finished", "output"})
        for (const int tasks : {3, 14})
            states << QStringLiteral("cleanup-%1-%2").arg(QLatin1String(phase)).arg(tasks);
    states << QStringList{"support",      "support-folder",   "support-failed", "detail-long",
                          "detail-short", "settings-checked", "about",          "script-preview"};
    return states;
}

QString tag(Appearance appearance, bool least, const QString& state) {
    return QStringLiteral("%1-%2-%3")
        .arg(appearance == Appearance::light ? "light" : "dark", least ? "least" : "default", state);
}

QString function(Appearance appearance, bool least) {
    return QStringLiteral("%1At%2Size")
        .arg(appearance == Appearance::light ? "light" : "dark", least ? "Least" : "Default");
}
} // namespace

void TestRealWindow::addStates(Appearance appearance, bool least) {
    QTest::addColumn<int>("appearance");
    QTest::addColumn<bool>("least");
    QTest::addColumn<QString>("state");
    for (const QString& state : states())
        QTest::newRow(qPrintable(tag(appearance, least, state))) << int(appearance) << least << state;
}

// The dashboard and the cleanup sheet again at scale 2, on a screen of the
// same size in points: the program runs itself on a display of its own.
void TestRealWindow::atScaleTwo(Appearance appearance, bool least) {
    if (ScreenRun::asked()) QSKIP("run by the program at scale 1");
    QStringList functions;
    for (const QString& state : states())
        if (state == "dashboard" || state.startsWith("cleanup-"))
            functions << function(appearance, least) + ":" + tag(appearance, least, state);
    const ScreenRun::Outcome outcome = ScreenRun::run("3200x2000", "2", functions);
    if (outcome.skipped) QSKIP("no X server with a window manager");
    QVERIFY2(outcome.passed, qPrintable("\n" + outcome.output));
}

void TestRealWindow::saveShot(QWidget* shown) {
    const QString folder = qEnvironmentVariable("DUSTREL_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QPixmap screen = shown->screen()->grabWindow(0);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    screen.save(
        QDir(folder).filePath(QString::fromLatin1(QTest::currentDataTag()) + "-scale-" + scale + ".png"));
}

QWidget* TestRealWindow::open(const QString& state, MainWindow* window) {
    const QList<CleanupItem> items = model->result()->items;
    if (state == "dashboard") return window;
    if (state.startsWith("cleanup-")) {
        const QStringList parts = state.split('-');
        const QString phase = parts.value(1);
        CleanupSession session;
        for (int i = 0; i < parts.value(2).toInt(); ++i) {
            CleanupItem item = items[i % items.size()];
            item.id += QString::number(i);
            session.tasks << CleanupTask{item};
        }
        // The sheet opens to confirm and goes through the phases while shown, as in a cleanup.
        model->setSession(session);
        if (phase != "confirm") {
            if (!window->sheets()->cleanupHost() || !ManagedWindow::settle(window->sheets()->cleanupHost()))
                return nullptr;
            session.phase = CleanupSession::Phase::running;
            session.tasks[0].status = CleanupTask::Status::done;
            session.tasks[1].status = CleanupTask::Status::running;
            model->setSession(session);
        }
        if (phase == "finished" || phase == "output") {
            session.phase = CleanupSession::Phase::finished;
            for (CleanupTask& task : session.tasks)
                task.status = CleanupTask::Status::done;
            session.tasks[0].status = CleanupTask::Status::failed;
            session.tasks[0].output =
                "rm: cannot remove '" + QDir::homePath() +
                "/.cache/tool/a/very/deep/folder/with/a/path/longer/than/the/box/is/wide/so/it/must/wrap/"
                "somewhere/inside/itself/file.bin': Permission denied\n"
                "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789\n"
                "exit status 1";
            session.freeBefore = 100'000'000;
            session.freeAfter = 100'000'001; // the space shows up later: the note stays
        }
        model->setSession(session);
        SheetHost* host = window->sheets()->cleanupHost();
        if (host && phase == "output") {
            auto* sheet = qobject_cast<CleanupSheet*>(host->sheet());
            QTest::mouseClick(sheet->rows()[0], Qt::LeftButton);
            if (!sheet->rows()[0]->showsOutput()) return nullptr;
        }
        return host;
    }
    if (state.startsWith("support")) {
        AppSuggestionDraft draft;
        if (state == "support-folder")
            draft.folder = SuggestedFolder::make(QDir::homePath() + "/code/site/node_modules", 24'000'000);
        model->setSuggestionDraft(draft);
        SheetHost* host = window->sheets()->suggestionHost();
        if (!host) return nullptr;
        auto* sheet = qobject_cast<AppSuggestionSheet*>(host->sheet());
        sheet->nameField()->setText("Some Editor With A Long Name");
        if (state == "support-folder") sheet->folderToggle()->click();
        if (state == "support-failed") {
            SuggestionDelivery failing = SuggestionDelivery::live();
            failing.send = [](const SuggestionForm::Attempt&, std::function<void(bool)> done) {
                QTimer::singleShot(0, [done] { done(false); });
            };
            sheet->setDelivery(failing);
            // The answer comes once the window is up, as a network answer does.
            if (!ManagedWindow::settle(host)) return nullptr;
            sheet->sendButton()->click();
            QDeadlineTimer deadline(15'000);
            while (!sheet->state().failed && !deadline.hasExpired())
                QTest::qWait(10);
            if (!sheet->state().failed) return nullptr;
        }
        return host;
    }
    if (state.startsWith("detail-")) {
        model->setDetailID(state == "detail-long" ? QString("long-list") : QString("short-list"));
        return window->sheets()->detailHost();
    }
    if (state == "settings-checked") {
        MainWindow::showSettings(model.get());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* settings = qobject_cast<SettingsView*>(w)) {
                settings->checkButton()->click();
                QDeadlineTimer deadline(60'000);
                while ((model->checkingRules() || settings->statusText().isEmpty()) && !deadline.hasExpired())
                    QTest::qWait(50);
                return settings->statusText().isEmpty() ? nullptr : settings;
            }
        return nullptr;
    }
    if (state == "about") {
        window->action(AppMenus::Command::about)->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<AboutPanel*>(w) && w->isVisible()) return w;
        return nullptr;
    }
    if (state == "script-preview") return ScriptPreview::open(model->script());
    return nullptr;
}

// A sheet's window: titled by its sheet, no minimise or maximise, and the
// detail sheet's bar only when its list scrolls.
void TestRealWindow::checkSheetHost(const QString& state, SheetHost* host) {
    QWidget* sheet = host->sheet();
    QString title;
    if (auto* cleanup = qobject_cast<CleanupSheet*>(sheet)) title = cleanup->headerTexts().value(0);
    if (qobject_cast<AppSuggestionSheet*>(sheet)) title = "Request App Cleanup Support";
    if (auto* detail = qobject_cast<DetailSheet*>(sheet)) {
        title = detail->state().item.title;
        QCOMPARE(detail->scrollArea()->verticalScrollBar()->isVisible(), state == "detail-long");
    }
    QVERIFY(!title.isEmpty());
    QCOMPARE(host->windowTitle(), title);
    // The frame the window asks for: no minimise or maximise button, nor the functions.
    const QList<qint64> hints = ManagedWindow::numbers(ManagedWindow::property(host, "_MOTIF_WM_HINTS"));
    QVERIFY(hints.size() >= 3);
    const qint64 functions = hints[0] & 1 ? hints[1] : 1;
    const qint64 decorations = hints[0] & 2 ? hints[2] : 1;
    QVERIFY2(!(functions & 1) && !(functions & (0x08 | 0x10)), qPrintable(QString::number(functions, 16)));
    QVERIFY2(!(decorations & 1) && !(decorations & (0x20 | 0x40)),
             qPrintable(QString::number(decorations, 16)));
    // And what the window manager offers for it.
    const QString actions = ManagedWindow::property(host, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions));
    QVERIFY2(!actions.contains("MAXIMIZE"), qPrintable(actions));
}

void TestRealWindow::everyWindowFits() {
    QFETCH(int, appearance);
    QFETCH(bool, least);
    QFETCH(QString, state);
    ViewTheme::setAppearance(Appearance(appearance));
    QApplication::setPalette(ViewTheme::palette());

    main = new MainWindow(model.get());
    main->show();
    if (least) main->resize(main->minimumSizeHint().expandedTo(main->minimumSize()));
    QVERIFY(ManagedWindow::settle(main));
    if (least) QCOMPARE(main->size(), main->minimumSizeHint().expandedTo(main->minimumSize()));

    QWidget* shown = open(state, main);
    QVERIFY2(shown, "the window did not open in its state");
    const bool framed = ManagedWindow::settle(shown);
    saveShot(shown);
    QVERIFY2(framed, "the window manager did not frame the window");
    const QStringList faults = GeometryCheck::faults(shown, ManagedWindow::frame(shown));
    QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join('\n')));
    if (auto* host = qobject_cast<SheetHost*>(shown)) checkSheetHost(state, host);
}

int main(int argc, char** argv) {
    // The test's own X server, before Qt chooses its platform (the test runner
    // asks for the offscreen one, which has no window manager).
    RealDisplay server;
    const bool started = ScreenRun::start(server, QSize(1600, 1000));
    if (started)
        display = &server;
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Dustrel");
    if (!started) qInfo("skipping: %s", qPrintable(server.missing));
    TestRealWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realwindow.moc"
