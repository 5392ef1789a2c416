/*
 * Runs the model-changing steps of the snapshot mode against a made-up home folder, with the scan,
 * the access check and the rules replaced by stubs. Before each run init() rebuilds the scan
 * result and the services and drops the old model. A test then adjusts services or scanned, and
 * its first call to model() builds the AppModel from what is set at that point. For this reason,
 * stubs have to be assigned before scanInto(model()), which in turn comes before the folder,
 * detail and project steps that work on its result.
 */
#include "platform/Clock.h"
#include "ui/cli/SnapshotPlan.h"

#include <QTemporaryDir>
#include <QtTest>

// What the --snapshot mode does to a fresh model before it draws: the scan,
// the folder it opens, the items it inspects and the project facts it gathers.
class TestSnapshotSteps : public QObject {
    Q_OBJECT
private slots:
    void init();
    void scanSelectsTheSafeItems();
    void opensOnlyATopLevelFolder();
    void detailsOutcomes_data();
    void detailsOutcomes();
    void detailsOfTheProjectUntouchedLongest();
    void projectFactsInEverySlot();

private:
    AppModel& model();
    std::unique_ptr<QTemporaryDir> dir;
    AppServices services;
    // What the stub scan hands back. A test may edit it up to the moment the scan runs.
    ScanResult scanned;
    // Declared last and therefore destroyed first, while the settings folder, the services and the
    // scan result it was built around still exist.
    std::unique_ptr<AppModel> made;
};

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The id doubles as the title and as the name of the single entry, /h/<id>. That one entry is what
// the inspection tests expect to find when an outcome brings no new ones.
CleanupItem item(const QString& id, Safety safety, qint64 size) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.safety = safety;
    i.size = size;
    i.entries = {CleanupEntry{"/h/" + id}};
    return i;
}

// The root /h/code/<id> differs from the entry path /h/<id>, so a check on one cannot pass by
// accident with the other.
CleanupItem project(const QString& id, int idleDays) {
    CleanupItem i = item(id, Safety::review, 1'000);
    i.isProject = true;
    i.projectRoot = "/h/code/" + id;
    i.lastTouched = now.addDays(-idleDays);
    return i;
}

} // namespace

void TestSnapshotSteps::init() {
    Clock::setNow([] { return now; });
    dir = std::make_unique<QTemporaryDir>();
    scanned = ScanResult{};
    // Sizes add up level by level: 6 for code and 4 for Music make the root's 10. The folder deep
    // sits one level further down, so that a lookup by name can be shown to stop at the root's
    // children.
    scanned.root = FolderNode::make("/h", "h", 10, false);
    scanned.root->children = {FolderNode::make("/h/code", "code", 6, false),
                              FolderNode::make("/h/Music", "Music", 4, false)};
    scanned.root->children[0]->children = {FolderNode::make("/h/code/deep", "deep", 6, false)};
    // The order matters, because tests address items by position: 0 cache, 1 sdk, 2 fresh, 3 old.
    // The safe item has size 0 to show that size plays no part in the selection.
    scanned.items = {item("cache", Safety::safe, 0), item("sdk", Safety::review, 50), project("fresh", 3),
                     project("old", 400)};
    // Starts from the live services and overrides some of them. Here inspect and projectInfo are
    // left as they are, so a test that reaches them assigns its own stub first.
    services = AppServices::live();
    services.accessProbe = [] { return true; };
    services.currentRules = [] { return Rules{}; };
    // Captures the test object and reads scanned when called, so edits made by a test after init()
    // still reach the model.
    services.scan = [this](const QString&, bool, const Rules&, const DiskScanner::ProgressCallback&) {
        return scanned;
    };
    // Both settings files live in this run's temporary folder, so nothing stored by one run is
    // seen by the next.
    services.defaults = UserDefaults(dir->filePath("standard.conf"));
    services.secondDefaults = UserDefaults(dir->filePath("second.conf"));
    // Makes the next model() call build a new model from the services set above.
    made.reset();
}

AppModel& TestSnapshotSteps::model() {
    if (!made) made = std::make_unique<AppModel>(services);
    return *made;
}

void TestSnapshotSteps::scanSelectsTheSafeItems() {
    SnapshotPlan::scanInto(model());
    QVERIFY(model().result());
    QCOMPARE(model().result()->items.size(), 4);
    // Every safe item, whatever its size, and nothing else.
    QCOMPARE(model().selection(), Selection{"cache"});
}

// A name that matches only a nested folder leaves the trail empty. A direct child of the root
// becomes its single element.
void TestSnapshotSteps::opensOnlyATopLevelFolder() {
    SnapshotPlan::scanInto(model());
    SnapshotPlan::openFolder(model(), "deep");
    QVERIFY(model().trail().isEmpty());
    SnapshotPlan::openFolder(model(), "Music");
    QCOMPARE(model().trail().size(), 1);
    QCOMPARE(model().trail().first()->path(), QString("/h/Music"));
}

// For the entries outcome, entriesAfter is also the number the stub returns. For the other two it
// is 1, the entry sdk already had, which must survive. A failed inspection still ends in the ready
// state.
void TestSnapshotSteps::detailsOutcomes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("entriesAfter");
    QTest::addColumn<int>("state");
    QTest::newRow("entries-replace") << int(Inspector::Outcome::entries) << 2
                                     << int(Inspection::State::ready);
    QTest::newRow("no-entries-empty-the-item")
        << int(Inspector::Outcome::entries) << 0 << int(Inspection::State::ready);
    QTest::newRow("docker-offline") << int(Inspector::Outcome::needsDocker) << 1
                                    << int(Inspection::State::needsDocker);
    QTest::newRow("failure-keeps-the-entries")
        << int(Inspector::Outcome::failed) << 1 << int(Inspection::State::ready);
}

void TestSnapshotSteps::detailsOutcomes() {
    QFETCH(int, kind);
    QFETCH(int, entriesAfter);
    QFETCH(int, state);
    // The stub reports unexpected arguments as a failure. That leaves sdk with one entry in the
    // ready state, which contradicts the rows expecting 2 or 0 entries or the Docker state.
    services.inspect = [kind, entriesAfter](const CleanupItem&, const QSet<QString>& skip,
                                            const InspectContext& context, int idleDays) {
        // The mode hands over no skip set, the project roots and the idle age.
        if (!skip.isEmpty() || idleDays != 180) return Inspector::Outcome::makeFailed("bad call");
        // Only the two projects contribute roots, in scan order; cache and sdk have none.
        if (context.projectRoots != QStringList{"/h/code/fresh", "/h/code/old"})
            return Inspector::Outcome::makeFailed("bad context");
        if (kind == Inspector::Outcome::needsDocker) return Inspector::Outcome::makeNeedsDocker();
        if (kind == Inspector::Outcome::failed) return Inspector::Outcome::makeFailed("no");
        QList<CleanupEntry> entries;
        for (int i = 0; i < entriesAfter; ++i)
            entries << CleanupEntry{QString("/h/sdk/%1").arg(i)};
        return Inspector::Outcome::makeEntries(entries);
    };
    SnapshotPlan::scanInto(model());
    QStringList lines;
    const auto inspected = SnapshotPlan::inspectForDetails(model(), "sdk", lines);
    QVERIFY(inspected);
    QCOMPARE(inspected->entries.size(), entriesAfter);
    QCOMPARE(int(model().inspections().value("sdk").state.kind), state);
    // The first line is the summary and one line per entry follows, so two entries make three
    // lines.
    QVERIFY2(lines.first().startsWith(QString("sdk: %1 entries, idle ").arg(entriesAfter)),
             qPrintable(lines.first()));
    QCOMPARE(lines.size(), 1 + entriesAfter);
    // Index 1 is the place of sdk in the scanned list, so the stored item is compared only while
    // the model still finds that id.
    if (model().index("sdk")) QCOMPARE(model().result()->items[1].entries.size(), entriesAfter);

    lines.clear();
    // The id is matched with its leading blank, so it finds nothing. The report repeats it
    // unchanged after "missing ", hence the two blanks in the expected line.
    QVERIFY(!SnapshotPlan::inspectForDetails(model(), " sdk", lines));
    QCOMPARE(lines, QStringList{"missing  sdk"});
}

// Here "project" is a keyword and not an id: it picks the project idle longest, old with 400 days
// against fresh with 3. The summary line keeps the word that was asked for, not the id chosen.
void TestSnapshotSteps::detailsOfTheProjectUntouchedLongest() {
    services.inspect = [](const CleanupItem&, const QSet<QString>&, const InspectContext&, int) {
        return Inspector::Outcome::makeEntries({});
    };
    services.projectInfo = [](const QString& root) {
        ProjectInfo info;
        info.isGit = true;
        // Echoes the root through the remote field, so the test can tell which project the facts
        // were gathered for.
        info.remote = root;
        return info;
    };
    SnapshotPlan::scanInto(model());
    QStringList lines;
    const auto chosen = SnapshotPlan::inspectForDetails(model(), "project", lines);
    QVERIFY(chosen);
    QCOMPARE(chosen->id, QString("old"));
    QVERIFY(chosen->project);
    QCOMPARE(chosen->project->remote.value_or(""), QString("/h/code/old"));
    QCOMPARE(lines, QStringList{"project: 0 entries, idle 0 bytes"});
}

void TestSnapshotSteps::projectFactsInEverySlot() {
    scanned.items[3].projectRoot.reset(); // a project without a root: its facts are cleared
    scanned.items[3].project = ProjectInfo{};
    // Atomic, so the count holds even if the service is called from several threads.
    QAtomicInt calls = 0;
    services.projectInfo = [&calls](const QString& root) {
        calls.fetchAndAddRelaxed(1);
        ProjectInfo info;
        info.remote = root;
        return info;
    };
    SnapshotPlan::scanInto(model());
    SnapshotPlan::gatherProjectFacts(model());
    // Only fresh has a root to ask about. The project without one gets no call, and its earlier
    // facts are removed instead of being left stale.
    QCOMPARE(calls.loadRelaxed(), 1);
    const auto& items = model().result()->items;
    QCOMPARE(items[2].project->remote.value_or(""), QString("/h/code/fresh"));
    QVERIFY(!items[3].project);
    QVERIFY(!items[0].project && !items[1].project);
}

QTEST_GUILESS_MAIN(TestSnapshotSteps)
#include "tst_snapshotsteps.moc"
