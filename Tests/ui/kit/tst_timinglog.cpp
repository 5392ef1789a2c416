/*
 * Checks when TimingLog::analysed() counts the background analysis of a scan as ended. Each row
 * gives a model a list of items or no result at all, lets it inspect some of them, and then asks
 * for the verdict. The rows expect true once a result exists, projects with a root have both their
 * facts and their size, and the breakdowns that need inspecting have been inspected.
 */
#include "app/AppModel.h"
#include "ui/kit/TimingLog.h"

#include <QtTest>

// When the window's timing line says the background analysis has ended.
class TimingLogTest : public QObject {
    Q_OBJECT

    static AppServices services() {
        // Starts from the live services and replaces the ones set below; the others stay as live()
        // made them. The inspection stub answers with an empty list of entries, which still counts
        // as inspected.
        AppServices s = AppServices::live();
        s.accessProbe = [] { return true; };
        s.currentRules = [] { return Rules(); };
        s.alert = [](const AlertSpec&) { return -1; };
        s.inspect = [](const CleanupItem&, const QSet<QString>&, const InspectContext&, int) {
            return Inspector::Outcome::makeEntries({});
        };
        return s;
    }

    static CleanupItem item(const QString& id, Breakdown::Kind breakdown) {
        CleanupItem i;
        i.id = id;
        i.size = 1000;
        i.breakdown.kind = breakdown;
        return i;
    }

private slots:
    void analysed_data() {
        QTest::addColumn<bool>("hasResult");
        QTest::addColumn<QList<CleanupItem>>("items");
        QTest::addColumn<QStringList>("inspected");
        QTest::addColumn<bool>("expected");

        CleanupItem project = item("project", Breakdown::none);
        project.isProject = true;
        project.projectRoot = QStringLiteral("/h/code/app");
        CleanupItem measured = project;
        measured.project = ProjectInfo{};
        measured.projectSize = 5000;
        // Copied after the size was set, then stripped of it, so that facts are present and the
        // size alone is missing.
        CleanupItem unsized = measured;
        unsized.projectSize.reset();
        // A project without a root must not hold the verdict back.
        CleanupItem rootless = item("notes", Breakdown::none);
        rootless.isProject = true;

        QTest::newRow("no result") << false << QList<CleanupItem>{} << QStringList{} << false;
        QTest::newRow("nothing to analyse")
            << true << QList{item("plain", Breakdown::none), item("docker", Breakdown::docker), rootless}
            << QStringList{} << true;
        QTest::newRow("project without facts") << true << QList{project} << QStringList{} << false;
        QTest::newRow("project facts without size") << true << QList{unsized} << QStringList{} << false;
        QTest::newRow("project with facts and size") << true << QList{measured} << QStringList{} << true;
        QTest::newRow("breakdown not inspected")
            << true << QList{item("cache", Breakdown::children)} << QStringList{} << false;
        QTest::newRow("breakdown inspected")
            << true << QList{item("cache", Breakdown::children)} << QStringList{"cache"} << true;
        // Both items need inspecting; the one left open is enough to keep the verdict false.
        QTest::newRow("one of two inspected")
            << true << QList{item("cache", Breakdown::children), item("big", Breakdown::largeFiles)}
            << QStringList{"cache"} << false;
    }

    void analysed() {
        QFETCH(bool, hasResult);
        QFETCH(QList<CleanupItem>, items);
        QFETCH(QStringList, inspected);
        QFETCH(bool, expected);
        AppModel model(services());
        if (hasResult) {
            ScanResult result;
            result.items = items;
            // The result has to be set first, since the items to inspect are looked up in it by
            // ID.
            model.setResult(result);
        }
        for (const QString& id : inspected) {
            const auto at = model.index(id);
            QVERIFY(at);
            model.inspect(model.result()->items[*at]);
            // Waits while the event loop runs; asking earlier could meet an inspection still
            // loading.
            QTRY_VERIFY(model.inspections().value(id).state.kind != Inspection::State::loading);
        }
        QCOMPARE(TimingLog::analysed(model), expected);
    }
};

QTEST_MAIN(TimingLogTest)
#include "tst_timinglog.moc"
