/*
 * Checks how the device list of `simctl` becomes cleanup entries: their texts, tags, verdicts,
 * order and delete commands. Most tests hand JSON straight to SimulatorList, and the last two go
 * through Inspector::simulators with the xcrun path pointed at a script or at nothing. The clock
 * is frozen for the whole class, so verdicts that depend on the last use don't change with the day
 * of the run. Clock and xcrun path are overrides shared by the whole process, and they must be
 * cleared again after use.
 */
#include "Fixture.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorSimulators.h"
#include "model/Shell.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <QtTest>

// The device list comes from a fake `xcrun` that prints a recorded list.
class TestSimulators : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void runtimeText_data();
    void runtimeText();
    void judged_data();
    void judged();
    void order();
    void malformedList_data();
    void malformedList();
    void throughTheFakeTool();
    void withoutTheTool();

private:
    QTemporaryDir tmp;
};

namespace {

// Dates in the rows of judged_data() count back from here: 1 February 12:00 UTC is 120 days
// earlier, which the expected text calls 4 months.
const QDateTime fixedNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Both arguments are pasted in unescaped, so `devices` has to be valid JSON already: objects
// joined by commas, without the outer brackets.
QByteArray list(const QByteArray& runtime, const QByteArray& devices) {
    return "{\"devices\":{\"" + runtime + "\":[" + devices + "]}}";
}

} // namespace

void TestSimulators::initTestCase() {
    QVERIFY(tmp.isValid());
    Clock::setNow([] { return fixedNow; });
}

// A failed check returns from its test at once and can skip that test's own reset, so both
// overrides are dropped here as well.
void TestSimulators::cleanupTestCase() {
    Clock::setNow({});
    Shell::setXcrunPathForTesting(std::nullopt);
}

void TestSimulators::runtimeText_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("ios") << "com.apple.CoreSimulator.SimRuntime.iOS-17-2"
                         << "iOS 17.2";
    QTest::newRow("watchos") << "com.apple.CoreSimulator.SimRuntime.watchOS-10-2"
                             << "watchOS 10.2";
    // Without a version the separating space stays at the end of the text.
    QTest::newRow("no-version") << "com.apple.CoreSimulator.SimRuntime.iOS"
                                << "iOS ";
    // A last part made of dashes alone comes back as it is, not as an empty text.
    QTest::newRow("only-dashes") << "x.--"
                                 << "--";
}

void TestSimulators::runtimeText() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(SimulatorList::runtimeText(key), text);
}

void TestSimulators::judged_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("reason");

    // Ends in a comma, so each row has to add at least one field. judged() adds the braces and the
    // device type.
    const QByteArray base =
        R"("udid":"A1B2-C3","name":"iPhone 15","dataPath":"/sims/A1B2-C3/data","dataPathSize":5,)";
    // Both tags are shown, but the missing runtime decides verdict and reason, although the state
    // says Booted.
    QTest::newRow("runtime-missing-wins-over-booted")
        << base + R"("isAvailable":false,"state":"Booted","lastUsedAt":"2026-05-30T10:00:00Z")"
        << QStringList{"Runtime missing", "Running"} << Verdict::safe
        << "Its iOS runtime was removed: this simulator can't boot anymore.";
    // No lastUsedAt at all gives the tag for never booted, yet a running device is kept.
    QTest::newRow("booted-never-used")
        << base + R"("isAvailable":true,"state":"Booted")" << QStringList{"Never booted", "Running"}
        << Verdict::keep << "Running right now.";
    QTest::newRow("fractional-seconds-read-as-never")
        << base + R"("state":"Shutdown","lastUsedAt":"2026-05-30T10:00:00.123Z")"
        << QStringList{"Never booted"} << Verdict::safe
        << "Never booted: Xcode created it by default. Recreated from Devices & Simulators if needed.";
    // This row has no isAvailable either: a missing field does not count as a missing runtime.
    QTest::newRow("idle-for-months") << base + R"("state":"Shutdown","lastUsedAt":"2026-02-01T12:00:00Z")"
                                     << QStringList{} << Verdict::safe
                                     << "Not booted for 4 months. Apps and data installed in it are lost.";
    // 12:00 at +02:00 is 10:00 UTC, so the last use lies two days and two hours before the fixed
    // time.
    QTest::newRow("used-recently") << base + R"("state":"Shutdown","lastUsedAt":"2026-05-30T12:00:00+02:00")"
                                   << QStringList{} << Verdict::review
                                   << "Used recently. Deleting it loses the apps and data installed in it.";
}

void TestSimulators::judged() {
    QFETCH(QByteArray, device);
    QFETCH(QStringList, tags);
    QFETCH(Verdict, verdict);
    QFETCH(QString, reason);
    const auto entries = SimulatorList::entries(
        list("com.apple.CoreSimulator.SimRuntime.iOS-17-2",
             "{" + device +
                 R"(,"deviceTypeIdentifier":"com.apple.CoreSimulator.SimDeviceType.iPhone-15-Pro"})"),
        30);
    // Has to come before entries[0]: a failed comparison leaves the function, so an empty list is
    // never indexed.
    QCOMPARE(entries.size(), 1);
    const CleanupEntry& e = entries[0];
    // The entry is the device's whole folder, the parent of the `data` folder that dataPath names.
    QCOMPARE(e.path, QStringLiteral("/sims/A1B2-C3"));
    QCOMPARE(*e.label, QStringLiteral("iPhone 15"));
    QCOMPARE(e.size, 5);
    // The model comes from the last part of the device type, with dashes turned into spaces. It
    // differs from the device's name here, so a mix-up of the two would show.
    QCOMPARE(*e.detail, QStringLiteral("iOS 17.2 · iPhone 15 Pro"));
    QCOMPARE(*e.command, QStringLiteral("xcrun simctl delete A1B2-C3"));
    QCOMPARE(e.tags, tags);
    QCOMPARE(e.verdict, verdict);
    QCOMPARE(*e.reason, reason);
}

void TestSimulators::order() {
    // Sizes are 5 and 9 under iOS, then 9, and none for U4, under watchOS. Largest first gives U2,
    // U3, U1, U4. The runtime with an empty list adds nothing.
    const QByteArray json = R"({"devices":{
        "com.apple.CoreSimulator.SimRuntime.iOS-17-2":[{"udid":"U1","dataPathSize":5},{"udid":"U2","dataPathSize":9}],
        "com.apple.CoreSimulator.SimRuntime.watchOS-10-2":[{"name":7},{"udid":"U3","dataPathSize":9},{"udid":"U4"}],
        "com.apple.CoreSimulator.SimRuntime.tvOS-17-0":[]}})";
    const auto entries = SimulatorList::entries(json, 30);
    QStringList labels;
    for (const auto& e : entries)
        labels << *e.label;
    // Equal sizes keep their visiting order; a device without udid is skipped.
    QCOMPARE(labels, (QStringList{"U2", "U3", "U1", "U4"}));
    // U4 carries nothing but its udid. The size falls back to 0, the detail ends after the
    // separator, and the path is built from the udid below the home folder.
    QCOMPARE(entries.last().size, 0);
    QCOMPARE(*entries.last().detail, QStringLiteral("watchOS 10.2 · "));
    QCOMPARE(entries.last().path,
             QDir::homePath() + QStringLiteral("/Library/Developer/CoreSimulator/Devices/U4"));
}

void TestSimulators::malformedList_data() {
    QTest::addColumn<QByteArray>("json");
    // One malformed part discards the whole list: U1 is well formed in this row and the next, and
    // still no entry may come out.
    QTest::newRow("runtime-holds-a-string")
        << QByteArray(R"({"devices":{"a.iOS-1":[{"udid":"U1"}],"b.iOS-2":"oops"}})");
    QTest::newRow("device-not-an-object") << QByteArray(R"({"devices":{"a.iOS-1":[{"udid":"U1"},3]}})");
    QTest::newRow("no-devices") << QByteArray(R"({"runtimes":[]})");
    QTest::newRow("not-json") << QByteArray("xcrun: error: unable to find utility");
    QTest::newRow("top-level-list") << QByteArray("[]");
}

void TestSimulators::malformedList() {
    QFETCH(QByteArray, json);
    QVERIFY(SimulatorList::entries(json, 30).isEmpty());
}

// Covers the whole way from starting the tool to the finished entries. One udid ends in `)"`,
// which would close a plain raw string, hence the delimiter J on that line.
void TestSimulators::throughTheFakeTool() {
    // Udids reach the delete command as they are only when they are plain words.
    const QByteArray json = list("com.apple.CoreSimulator.SimRuntime.iOS-17-2",
                                 R"({"udid":"5E1F-77","dataPathSize":30},)"
                                 R"({"udid":"x; rm -rf ~","dataPathSize":20},)"
                                 R"J({"udid":"$(touch pwned)","dataPathSize":10},)J"
                                 R"({"udid":"-h","dataPathSize":5})");
    Fixture::writeText(tmp.path() + QStringLiteral("/devices.json"), QString::fromUtf8(json));
    const QString args = tmp.path() + QStringLiteral("/args");
    const QString xcrun = tmp.path() + QStringLiteral("/xcrun");
    // The script notes its arguments in a file, to be compared after the run, and prints the list
    // from another file, so the shell never parses the odd udids.
    Fixture::writeScript(xcrun, QStringLiteral("#!/bin/sh\necho \"$*\" > '%1'\ncat '%2'\n")
                                    .arg(args, tmp.path() + QStringLiteral("/devices.json")));
    Shell::setXcrunPathForTesting(xcrun);
    const auto entries = Inspector::simulators(30);
    // Reset before the checks, since a failing one would return with the override still set.
    Shell::setXcrunPathForTesting(std::nullopt);

    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0].command, std::optional<QString>("xcrun simctl delete 5E1F-77"));
    // Sizes fall from 30 to 5, so index 0 is the plain udid and the other three follow. They stay
    // listed, but blocked and without a command.
    for (qsizetype i = 1; i < entries.size(); ++i) {
        QVERIFY2(!entries[i].command, qPrintable(*entries[i].label));
        QVERIFY(entries[i].blocked);
    }
    QFile file(args);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().trimmed(), QByteArray("simctl list devices -j"));

    // A tool that fails gives nothing, whatever it printed.
    Fixture::writeScript(xcrun,
                         QStringLiteral("#!/bin/sh\ncat '%1'\nexit 1\n").arg(tmp.path() + "/devices.json"));
    Shell::setXcrunPathForTesting(xcrun);
    QVERIFY(Inspector::simulators(30).isEmpty());
    Shell::setXcrunPathForTesting(std::nullopt);
}

void TestSimulators::withoutTheTool() {
    Shell::setXcrunPathForTesting(tmp.path() + QStringLiteral("/no-such-xcrun"));
    QVERIFY(Inspector::simulators(30).isEmpty());
    Shell::setXcrunPathForTesting(std::nullopt);
    // With the override gone, the result depends on the machine. A real xcrun could list real
    // simulators, so this is checked only where none exists.
    if (!QFile::exists(Shell::xcrunPath())) QVERIFY(Inspector::simulators(30).isEmpty());
}

QTEST_GUILESS_MAIN(TestSimulators)
#include "tst_simulators.moc"
