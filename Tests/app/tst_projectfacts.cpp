#include "ModelFakes.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// How many projects' facts the background analysis reads at once. Each fact
// waits at its project's gate until the test opens them all, so every call that
// the analysis starts meanwhile is running at the same time.
class ProjectFactsTest : public QObject {
    Q_OBJECT

private slots:
    void aFewProjectsAtOnce_data() {
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("atOnce");
        QTest::newRow("one project") << 1 << 1;
        QTest::newRow("fewer projects than workers") << 3 << 3;
        QTest::newRow("as many as the workers") << 4 << 4;
        QTest::newRow("many projects, four at once") << 12 << 4;
    }
    void aFewProjectsAtOnce() {
        QFETCH(int, projects);
        QFETCH(int, atOnce);
        // A machine with fewer cores runs fewer at once.
        atOnce = std::min(atOnce, QThread::idealThreadCount());

        QTemporaryDir config;
        auto world = std::make_shared<FakeWorld>();
        QList<CleanupItem> items;
        for (int i = 0; i < projects; ++i) {
            const QString root = QStringLiteral("/h/p%1").arg(i);
            items << Make::project(QStringLiteral("p%1").arg(i), root);
            world->gate(root)->hold();
        }
        world->results = {Make::result(items)};
        auto running = std::make_shared<std::atomic<int>>(0);
        auto most = std::make_shared<std::atomic<int>>(0);
        AppServices services = fakeServices(world, config.path());
        services.projectInfo = [world, running, most](const QString& root) {
            const int now = ++*running;
            for (int seen = *most; now > seen;)
                most->compare_exchange_weak(seen, now);
            world->passGate(root);
            --*running;
            return ProjectInfo();
        };

        AppModel model(services);
        const auto openGates = [&] {
            for (const auto& gate : std::as_const(world->gates))
                gate->open();
            settle();
        };
        // Opened before the model goes, also when a check fails.
        const auto opened = qScopeGuard(openGates);
        model.scan();
        QTRY_VERIFY(!model.isScanning() && model.result());
        QTRY_COMPARE(running->load(), atOnce);
        openGates();
        QCOMPARE(most->load(), atOnce);
        for (const auto& item : model.result()->items)
            QVERIFY2(item.project.has_value(), qPrintable(item.id));
    }
};

QTEST_GUILESS_MAIN(ProjectFactsTest)
#include "tst_projectfacts.moc"
