#include "FixtureFile.h"
#include "GeometryCheck.h"
#include "ManagedWindow.h"
#include "RealDisplay.h"
#include "ScreenRun.h"
#include "app/AppModel.h"
#include "ui/dashboard/MainView.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/kit/StyledButton.h"
#include "ui/treemap/ExplorerCard.h"
#include "ui/treemap/Legend.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

// The main window on small screens: a 1280 × 720 screen, the same at scale 2,
// and a 1366 × 768 laptop screen with a panel. Each screen is an X server of
// its own, so each runs in a process of its own: this program runs itself
// with DUSTREL_SCREEN (and QT_SCALE_FACTOR) set, and that process checks the
// real window on that screen.
class TestSmallScreens : public QObject {
    Q_OBJECT
private slots:
    void everyControlReachable_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("scale");
        QTest::newRow("1280x720") << "1280x720"
                                  << "1";
        QTest::newRow("1280x720-scale-2") << "1280x720"
                                          << "2";
        QTest::newRow("1366x768-panel") << "1366x768+40"
                                        << "1";
    }
    void everyControlReachable() {
        QFETCH(QString, screen);
        QFETCH(QString, scale);
        const ScreenRun::Outcome outcome = ScreenRun::run(screen, scale);
        if (outcome.skipped) QSKIP("no X server with a window manager");
        QVERIFY2(outcome.passed, qPrintable("\n" + outcome.output));
    }
};

// The checks on one screen, in the process that runs on it.
class TestOnScreen : public QObject {
    Q_OBJECT
public:
    explicit TestOnScreen(RealDisplay* display) : display(display) {}

private slots:
    void initTestCase() {
        if (!display) QSKIP("no X server with a window manager");
        const QString home = QDir::homePath();
        writeFixture(home + "/.cache/tool/blob", 25'000'000);
        writeFixture(home + "/code/site/package.json", 100);
        writeFixture(home + "/code/site/node_modules/lib/index.js", 24'000'000);
        writeFixture(home + "/.npm/_cacache/content", 30'000'000);
        model = std::make_unique<AppModel>(AppServices::live());
        model->scan();
        QTRY_VERIFY_WITH_TIMEOUT(model->result().has_value() && !model->isScanning(), 120'000);
    }
    void cleanupTestCase() {
        delete main.data();
        model.reset();
    }

    // Opened at its default size, the window with its frame lies on the
    // screen, and the least size it asks for leaves room for the frame.
    void opensOnTheScreen() {
        main = new MainWindow(model.get());
        main->show();
        QVERIFY(ManagedWindow::settle(main));
        const QRect available = main->screen()->availableGeometry();
        const QRect frame = ManagedWindow::frame(main);
        QVERIFY2(available.contains(frame),
                 qPrintable(GeometryCheck::rectText(frame) + " on " + GeometryCheck::rectText(available)));
        const QSize frameExtra = frame.size() - main->size();
        const QSize least = main->minimumSize() + frameExtra;
        QVERIFY2(least.width() <= available.width() && least.height() <= available.height(),
                 qPrintable(QString("least %1x%2").arg(least.width()).arg(least.height())));
    }

    void maximisedControls_data() {
        QTest::addColumn<QString>("control");
        for (const char* name : {"Select safe", "Clear", "…", "Clean up", "legend"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    // Maximised, the window lies on the screen; each control of the dashboard
    // comes into view where the content scrolls, and a click there reaches it.
    void maximisedControls() {
        QFETCH(QString, control);
        if (!main) main = new MainWindow(model.get());
        if (!main->isMaximized()) {
            main->showMaximized();
            QVERIFY(ManagedWindow::settle(main));
            QTRY_VERIFY(main->isMaximized());
            QTest::qWait(300);
        }
        const QStringList faults = GeometryCheck::faults(main, ManagedWindow::frame(main));
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join('\n')));

        auto* dashboard = qobject_cast<MainView*>(main->content()->currentScreen());
        QVERIFY(dashboard);
        RecommendationsCard* card = dashboard->recommendations();
        const QMap<QString, QWidget*> controls{{"Select safe", card->selectSafeButton()},
                                               {"Clear", card->clearButton()},
                                               {"…", card->scriptMenuButton()},
                                               {"Clean up", card->cleanUpButton()},
                                               {"legend", dashboard->explorer()->legend()}};
        QWidget* target = controls.value(control);
        QVERIFY(target && target->isVisible());
        // As a person scrolls: every scroll area around the control brings it in.
        for (QWidget* w = target->parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(target, 0, 0);
        QTest::qWait(100);
        const QPoint centre = target->mapToGlobal(target->rect().center());
        const QRect available = main->screen()->availableGeometry();
        QVERIFY2(available.contains(centre), qPrintable(QString("centre %1,%2 on %3")
                                                            .arg(centre.x())
                                                            .arg(centre.y())
                                                            .arg(GeometryCheck::rectText(available))));
        QWidget* hit = QApplication::widgetAt(centre);
        QVERIFY2(hit && (hit == target || target->isAncestorOf(hit)),
                 qPrintable(QString("a click there reaches %1")
                                .arg(hit ? QString::fromLatin1(hit->metaObject()->className()) : "nothing")));
        const QString shots = qEnvironmentVariable("DUSTREL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            main->screen()->grabWindow(0).save(QDir(shots).filePath(
                QString("%1-%2-%3.png")
                    .arg(qEnvironmentVariable(ScreenRun::variable), qEnvironmentVariable("QT_SCALE_FACTOR"),
                         QString::fromUtf8(QTest::currentDataTag()).remove(QString::fromUtf8("…")))));
        }
    }

    // Restored from maximised, the window with its frame lies on the screen
    // again, and the content needs no sideways scrolling at the least width.
    void restoredFromMaximised() {
        if (!main) main = new MainWindow(model.get());
        if (!main->isMaximized()) {
            main->showMaximized();
            QVERIFY(ManagedWindow::settle(main));
            QTRY_VERIFY(main->isMaximized());
        }
        main->showNormal();
        QTRY_VERIFY(!main->isMaximized());
        QVERIFY(ManagedWindow::settle(main));
        const QRect available = main->screen()->availableGeometry();
        QTRY_VERIFY2(available.contains(ManagedWindow::frame(main)),
                     qPrintable(GeometryCheck::rectText(ManagedWindow::frame(main)) + " on " +
                                GeometryCheck::rectText(available)));

        // Where the screen has room for the content's least width.
        if (main->minimumWidth() <= ContentView::minimumContentSize.width()) return;
        main->resize(main->minimumSize());
        QVERIFY(ManagedWindow::settle(main));
        auto* scroller = main->findChild<QScrollArea*>();
        QVERIFY(scroller);
        QTRY_VERIFY2(!scroller->horizontalScrollBar()->isVisible(),
                     qPrintable(QString("least width %1").arg(main->width())));
    }

private:
    RealDisplay* display;
    std::unique_ptr<AppModel> model;
    QPointer<MainWindow> main;
};

int main(int argc, char** argv) {
    if (!ScreenRun::asked()) {
        QCoreApplication app(argc, argv);
        TestSmallScreens test;
        return QTest::qExec(&test, argc, argv);
    }
    RealDisplay server;
    const bool started = ScreenRun::start(server, {});
    if (!started) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Dustrel");
    if (!started) qInfo("skipping: %s", qPrintable(server.missing));
    TestOnScreen test(started ? &server : nullptr);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
