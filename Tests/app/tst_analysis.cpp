/*
 * Tests how the application model analyses a scan result (project facts, then sizes, then one
 * inspection after another) and how it handles inspections and Docker starts asked for by the
 * user. A typical test fills the shared FakeWorld with results and answers, builds an AppModel on
 * services that reach only that world, and steers the worker threads through gates keyed by path
 * or item id. Gates are held before the scan that reaches them, or the worker would run past.
 * Waiting for a gate's arrival count proves that a step has begun, and settle runs the rest to its
 * end once no gate blocks.
 */
#include "ModelFakes.h"
#include "platform/Clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Make::entry;
using Make::item;
using Make::project;

Breakdown byChildren() {
    return Breakdown::makeChildren(1);
}
Breakdown of(Breakdown::Kind kind) {
    return Breakdown::of(kind);
}

// Null before the first result and for an unknown id. The pointer leads into the model's current
// result, so use it at once: a rescan or an applied outcome can replace what it points to.
const CleanupItem* find(const AppModel& model, const QString& id) {
    const auto at = model.index(id);
    return at ? &model.result()->items[*at] : nullptr;
}

QStringList pathsOf(const QList<CleanupEntry>& entries) {
    QStringList paths;
    for (const auto& e : entries)
        paths << e.path;
    return paths;
}

QList<qint64> sizesOf(const QList<CleanupEntry>& entries) {
    QList<qint64> sizes;
    for (const auto& e : entries)
        sizes << e.size;
    return sizes;
}

// An id without an inspection gives the state of a default Inspection, so a test for absence has
// to ask inspections().contains() instead.
Inspection::State stateOf(const AppModel& model, const QString& id) {
    return model.inspections().value(id).state;
}

using State = Inspection::State;

// The inspector's answer: each entry of the item, one level deeper.
Inspector::Outcome deeper(const CleanupItem& item) {
    // The new path tells which scan's copy was inspected: an item holding /new/a comes back with
    // /new/a/inspected. An outcome fed through twice would show the suffix twice.
    QList<CleanupEntry> list;
    for (const auto& e : item.entries)
        list << entry(e.path + "/inspected", 3);
    return Inspector::Outcome::makeEntries(list);
}

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each starts with
// fresh counters, gates and settings files.
class AnalysisTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> config;
    // Shared with the lambdas in the fake services, so a background task that outlives its model
    // still has a world to write to after init has put a new one here.
    std::shared_ptr<FakeWorld> world;

    // Needs the world and folder made by init. The services hold the world by pointer, so a test
    // may still change its answers after the model is built.
    AppServices services() { return fakeServices(world, config->path()); }

    // Scans (the fake scanner answers `results` in turn) and waits for the result.
    void scanInto(AppModel& model, int scansBefore) {
        // The fake counts a scan once it is past its gate, so the count shows that this scan, not
        // an earlier one, has reached its answer. Only then does a false isScanning mean that its
        // result has arrived. Both waits run the event loop, which delivers the result to the main
        // thread.
        model.scan();
        QTRY_COMPARE(world->scans.load(), scansBefore + 1);
        QTRY_VERIFY(!model.isScanning());
    }

private slots:
    void init() {
        config = std::make_unique<QTemporaryDir>();
        world = std::make_shared<FakeWorld>();
    }
    // Also runs after a failed check, which leaves its test early with gates still held. They must
    // all open before settle, whose wait for the thread pool would otherwise never end.
    void cleanup() {
        for (const auto& gate : std::as_const(world->gates))
            gate->open();
        world->sleepGate.open();
        world->scanGate.open();
        settle();
        // idleEntries sets the clock through a static call that outlasts the test; clearing it
        // here covers a run that stopped early too.
        Clock::setNow({});
    }

    // Walks one analysis through its steps. Facts are gathered for the projects with a root, sizes
    // for those that also lack one, and then A, L and S are inspected in the result's order. D
    // waits for the user because it is a Docker item, and N has no breakdown to inspect.
    void factsThenSizesThenOneInspectionAfterAnother() {
        world->results = {Make::result({
            project("p1", QString("/h/p1")),
            project("p2", QString("/h/p2"), 500),
            project("p3", std::nullopt),
            project("deep", QString("/h/x/deep")),
            item("A", byChildren(), {entry("/h/a")}),
            item("D", of(Breakdown::docker)),
            item("N", of(Breakdown::none), {entry("/h/n")}),
            item("L", of(Breakdown::largeFiles), {entry("/h/big")}),
            item("S", of(Breakdown::simulators), {entry("/sim")}),
        })};
        ProjectInfo agents;
        agents.aiCommits = 1;
        world->facts["/h/p1"] = agents;
        world->projectSizes["/h/p1"] = 1234; // "/h/x/deep" cannot be measured
        // One held gate per step to be observed. Each later release lets exactly one caller
        // through, so the checks in between see the model at rest.
        for (const char* path : {"/h/p1", "/h/a", "/h/big", "/sim"})
            world->gate(path)->hold();

        AppModel model(services());
        ThreadWatch watch(&model);
        // Counts the finished inspections whenever they change. The fake copies this number as
        // each inspection starts, so an inspection begun before the previous outcome was applied
        // would record too low a value.
        connect(&model, &AppModel::inspectionsChanged, this, [&] {
            int done = 0;
            for (const auto& inspection : model.inspections())
                done += inspection.state.kind != State::loading;
            world->applied = done;
        });
        scanInto(model, 0);
        QTRY_COMPARE(world->gate("/h/p1")->arrived(), 1);
        QCOMPARE(world->measured.size(), 0); // sizes wait for the facts
        QVERIFY(world->inspectedItems().isEmpty());
        world->gate("/h/p1")->release();

        // Once A's inspection has begun, facts and sizes must already be in the model, so the
        // checks below need no waiting.
        QTRY_COMPARE(world->gate("/h/a")->arrived(), 1);
        QCOMPARE(find(model, "p1")->project->aiCommits, 1);
        QVERIFY(find(model, "p2")->project); // facts of every project with a root
        QVERIFY(!find(model, "p3")->project);
        // One call for both folders. It leaves out p2, whose size of 500 came with the scan, and
        // p3, which has no root.
        QCOMPARE(world->measured, (QList<QStringList>{{"/h/p1", "/h/x/deep"}}));
        QCOMPARE(find(model, "p1")->projectSize, std::optional<qint64>(1234));
        // A folder that could not be measured ends up with a size of 0, not without one.
        QCOMPARE(find(model, "deep")->projectSize, std::optional<qint64>(0));
        QCOMPARE(find(model, "p2")->projectSize, std::optional<qint64>(500));
        QCOMPARE(stateOf(model, "A"), State::of(State::loading));

        world->gate("/h/a")->release();
        QTRY_COMPARE(world->gate("/h/big")->arrived(), 1);
        world->gate("/h/big")->release();
        QTRY_COMPARE(world->gate("/sim")->arrived(), 1);
        world->gate("/sim")->release();
        settle();
        QCOMPARE(world->inspectedIDs(), (QStringList{"A", "L", "S"}));
        QCOMPARE(world->appliedAtStart, (QList<int>{0, 1, 2})); // each applied before the next began
        QCOMPARE(world->mostInspectionsAtOnce.load(), 1);
        QVERIFY(world->offMainThread);
        QVERIFY(watch.count() > 0);
        QVERIFY(watch.allOnMainThread());
        for (const char* id : {"A", "L", "S"})
            QCOMPARE(stateOf(model, id), State::of(State::ready));
        // Neither item may have an inspection at all, which stateOf could not show.
        QVERIFY(!model.inspections().contains("D"));
        QVERIFY(!model.inspections().contains("N"));
    }

    // Item X starts with size 100 and two entries of 50, named `old` here. `found` holds the sizes
    // the inspector answers with; `size`, `entries` and `state` are what the model must hold
    // afterwards.
    void outcomeIsApplied_data() {
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<int>("kind"); // Inspector::Outcome::Kind
        QTest::addColumn<QList<qint64>>("found");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("entries");
        QTest::addColumn<int>("state");
        const QList<qint64> old{50, 50};
        const int entries = Inspector::Outcome::entries;
        QTest::newRow("children: the sum becomes the size")
            << int(Breakdown::children) << entries << QList<qint64>{30, 40} << qint64(70)
            << QList<qint64>{30, 40} << int(State::ready);
        // The entries are replaced even though a sum of 0 does not replace the size of 100.
        QTest::newRow("children summing to 0 keep their size")
            << int(Breakdown::children) << entries << QList<qint64>{0, 0} << qint64(100)
            << QList<qint64>{0, 0} << int(State::ready);
        QTest::newRow("nothing found keeps entries and size")
            << int(Breakdown::children) << entries << QList<qint64>{} << qint64(100) << old
            << int(State::ready);
        QTest::newRow("Android SDK") << int(Breakdown::androidSDK) << entries << QList<qint64>{30, 40}
                                     << qint64(70) << QList<qint64>{30, 40} << int(State::ready);
        QTest::newRow("Android emulators") << int(Breakdown::androidAVDs) << entries << QList<qint64>{5}
                                           << qint64(5) << QList<qint64>{5} << int(State::ready);
        // The same answer of 30 and 40 that turns an SDK's size into 70 leaves this one at 100;
        // only the entries change.
        QTest::newRow("simulators keep their size")
            << int(Breakdown::simulators) << entries << QList<qint64>{30, 40} << qint64(100)
            << QList<qint64>{30, 40} << int(State::ready);
        QTest::newRow("large files keep their size")
            << int(Breakdown::largeFiles) << entries << QList<qint64>{30} << qint64(100) << QList<qint64>{30}
            << int(State::ready);
        // Neither this outcome nor a failure carries entries, so the scanned ones and their size
        // stay and only the state changes.
        QTest::newRow("Docker not running")
            << int(Breakdown::docker) << int(Inspector::Outcome::needsDocker) << QList<qint64>{}
            << qint64(100) << old << int(State::needsDocker);
        QTest::newRow("failure") << int(Breakdown::children) << int(Inspector::Outcome::failed)
                                 << QList<qint64>{} << qint64(100) << old << int(State::failed);
    }

    void outcomeIsApplied() {
        QFETCH(int, breakdown);
        QFETCH(int, kind);
        QFETCH(QList<qint64>, found);
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, entries);
        QFETCH(int, state);
        Breakdown how = of(Breakdown::Kind(breakdown));
        // The table carries just the kind, but a children breakdown is made with an argument as
        // well.
        if (how.kind == Breakdown::children) how = byChildren();
        world->results = {
            Make::result({item("X", how, {entry("/h/x/1", 50), entry("/h/x/2", 50)}, Safety::review, 100)})};
        QList<CleanupEntry> list;
        // The entries may share a path, since only their sizes are compared.
        for (qint64 s : found)
            list << entry("/h/x/new", s);
        world->outcomes["X"] = kind == Inspector::Outcome::entries  ? Inspector::Outcome::makeEntries(list)
                               : kind == Inspector::Outcome::failed ? Inspector::Outcome::makeFailed("boom")
                                                                    : Inspector::Outcome::makeNeedsDocker();
        AppModel model(services());
        scanInto(model, 0);
        // For the other kinds this request may come before or after the automatic pass reaches X;
        // either way the second of the two must find it taken and do nothing.
        model.inspect(model.result()->items[0]); // a Docker item waits for the user
        settle();
        QCOMPARE(world->inspectedIDs(), QStringList{"X"}); // once, though asked twice
        QCOMPARE(find(model, "X")->size, size);
        QCOMPARE(sizesOf(find(model, "X")->entries), entries);
        // The failed state is built with the inspector's own message, which the model has to pass
        // on.
        const State expected =
            state == State::failed ? State::makeFailed("boom") : State::of(State::Kind(state));
        QCOMPARE(stateOf(model, "X"), expected);
    }

    // Without force, only an item never inspected or one waiting for Docker is inspected. Ready
    // and failed are both final until a forced request.
    void inspectsAgainOnlyWhenWanted_data() {
        QTest::addColumn<int>("before"); // -1: never inspected
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("inspects");
        QTest::newRow("never inspected") << -1 << false << true;
        QTest::newRow("waiting for Docker") << int(State::needsDocker) << false << true;
        QTest::newRow("loading") << int(State::loading) << false << false;
        QTest::newRow("ready") << int(State::ready) << false << false;
        QTest::newRow("failed") << int(State::failed) << false << false;
        QTest::newRow("failed, forced") << int(State::failed) << true << true;
        QTest::newRow("ready, forced") << int(State::ready) << true << true;
    }

    void inspectsAgainOnlyWhenWanted() {
        QFETCH(int, before);
        QFETCH(bool, force);
        QFETCH(bool, inspects);
        // The automatic pass leaves Docker items alone, so any inspection counted below comes from
        // the call under test.
        world->results = {Make::result({item("D", of(Breakdown::docker))})};
        AppModel model(services());
        scanInto(model, 0);
        settle();
        // Plants the earlier state directly, without an inspection that would add to the count.
        // For -1 the item stays without one.
        if (before >= 0) model.setInspections({{"D", Inspection{State::of(State::Kind(before))}}});
        model.inspect(model.result()->items[0], force);
        settle();
        QCOMPARE(world->inspectedIDs().size(), inspects ? 1 : 0);
    }

    // Inspections asked for by the user must not queue behind blocked ones. With 8 cores, 26 of
    // them hang at their gates, so a pool limited to one thread per core would have none left for
    // "free".
    void anInspectionStartsWhileManyOthersWait() {
        QList<CleanupItem> items;
        for (int i = 0; i < 3 * QThread::idealThreadCount() + 2; ++i) {
            items << item(QString("D%1").arg(i), of(Breakdown::docker));
            // These items have no entries, so the fake uses the item id as the gate's key.
            world->gate(items.last().id)->hold();
        }
        items << item("free", of(Breakdown::docker));
        world->results = {Make::result(items)};
        AppModel model(services());
        scanInto(model, 0);
        for (const auto& it : std::as_const(items))
            model.inspect(it);
        QTRY_COMPARE(stateOf(model, "free"), State::of(State::ready));
        QCOMPARE(stateOf(model, "D0"), State::of(State::loading));
    }

    // The first analysis hangs while gathering facts, a second scan overtakes it and finishes, and
    // only then does the first go on.
    void rescanDuringProjectFactsWritesNothingOld() {
        // The same id and the same date in both scans: only the scan generation tells them apart.
        world->results = {
            Make::result({project("p", QString("/old/p")), item("A", byChildren(), {entry("/old/a")})}),
            Make::result({project("p", QString("/new/p")), item("A", byChildren(), {entry("/new/a")})})};
        ProjectInfo oldFacts, newFacts;
        oldFacts.aiCommits = 1;
        newFacts.aiCommits = 2;
        world->facts["/old/p"] = oldFacts;
        world->facts["/new/p"] = newFacts;
        world->gate("/old/p")->hold();
        // `answer` takes the place of `outcomes` and is computed from the item passed in, so the
        // resulting path names the scan it came from.
        world->answer = deeper;
        AppModel model(services());
        scanInto(model, 0);
        QTRY_COMPARE(world->gate("/old/p")->arrived(), 1);
        scanInto(model, 1);
        // The new analysis must get this far while the old one is still blocked.
        QTRY_COMPARE(stateOf(model, "A"), State::of(State::ready));
        // Released last, so that a late write would show: it would turn aiCommits from 2 back to
        // 1.
        world->gate("/old/p")->release();
        settle();
        QCOMPARE(find(model, "p")->project->aiCommits, 2);
        QCOMPARE(world->measured, (QList<QStringList>{{"/new/p"}}));
        QCOMPARE(world->inspectedItems().size(), 1); // the old analysis inspects nothing
        QCOMPARE(pathsOf(find(model, "A")->entries), QStringList{"/new/a/inspected"});
    }

    // A Docker item is inspected only on request, so after the rescan nothing but the old outcome
    // could touch D.
    void rescanDuringAUserInspectionDropsItsOutcome() {
        world->results = {Make::result({item("D", of(Breakdown::docker), {entry("/old/d")})}),
                          Make::result({item("D", of(Breakdown::docker), {entry("/new/d")})})};
        world->answer = deeper;
        world->gate("/old/d")->hold();
        AppModel model(services());
        scanInto(model, 0);
        model.inspect(model.result()->items[0]);
        // The state is set before inspect returns, hence no waiting here.
        QCOMPARE(stateOf(model, "D"), State::of(State::loading));
        QTRY_COMPARE(world->gate("/old/d")->arrived(), 1);
        scanInto(model, 1);
        // The new result clears the loading mark as well. Were it kept, the request further down
        // would be refused, because a loading item is not inspected again.
        QVERIFY(model.inspections().isEmpty());
        world->gate("/old/d")->release();
        settle();
        QCOMPARE(pathsOf(find(model, "D")->entries), QStringList{"/new/d"});
        QVERIFY(!model.inspections().contains("D"));

        // Opened again, it is inspected for this scan.
        model.inspect(model.result()->items[0]);
        settle();
        QCOMPARE(pathsOf(find(model, "D")->entries), QStringList{"/new/d/inspected"});
        QCOMPARE(stateOf(model, "D"), State::of(State::ready));
    }

    // Here both inspections of A are under way at once and the newer finishes first, so the older
    // outcome arrives when the item is already ready.
    void aLateOutcomeOfAnEarlierScanNeverOverwrites() {
        world->results = {Make::result({item("A", byChildren(), {entry("/old/a")})}),
                          Make::result({item("A", byChildren(), {entry("/new/a")})})};
        world->answer = deeper;
        world->gate("/old/a")->hold();
        world->gate("/new/a")->hold();
        AppModel model(services());
        scanInto(model, 0);
        QTRY_COMPARE(world->gate("/old/a")->arrived(), 1);
        scanInto(model, 1);
        QTRY_COMPARE(world->gate("/new/a")->arrived(), 1);
        world->gate("/new/a")->release();
        QTRY_COMPARE(stateOf(model, "A"), State::of(State::ready));
        world->gate("/old/a")->release();
        settle();
        QCOMPARE(pathsOf(find(model, "A")->entries), QStringList{"/new/a/inspected"});
        // The one entry of size 3 has replaced the scanned size, which Make::item sets to 10.
        QCOMPARE(find(model, "A")->size, qint64(3));
    }

    void inspectionGetsSkipSetContextAndIdleDays() {
        // Both projects with a root also have a size, so there is nothing to measure.
        CleanupItem p1 = project("p1", QString("/h/p1"), 1);
        p1.entries = {entry("/h/p1/node_modules")};
        world->results = {Make::result(
            {p1, project("p2", std::nullopt), item("A", byChildren(), {entry("/h/a"), entry("/h/a2")}),
             item("B", of(Breakdown::none), {entry("/h/b")}), project("p3", QString("/h/p3"), 1)})};
        AppModel model(services());
        model.setIdleDays(30);
        scanInto(model, 0);
        settle();
        QCOMPARE(world->inspectedIDs(), QStringList{"A"});
        // The skip set holds the entry paths of the other items. A's own /h/a and /h/a2 are
        // absent, as the inspector would otherwise skip what it was asked to look into.
        QCOMPARE(world->skips.first(), (QSet<QString>{"/h/p1/node_modules", "/h/b"}));
        // Roots come in the order of the result, and p2 without one is left out.
        QCOMPARE(world->contexts.first().projectRoots, (QStringList{"/h/p1", "/h/p3"}));
        QCOMPARE(world->idleDaysSeen.first(), 30);
    }

    // Each round sleeps 3 seconds and then probes, so sleeps and probes are equal in number: an
    // answer at the second probe takes two of each. The wait gives up after 40 rounds, 120
    // seconds, which pass at once because the fake's sleep gate is never held here.
    void startDocker_data() {
        QTest::addColumn<int>("answersAt"); // 0: never
        QTest::addColumn<int>("sleeps");
        QTest::addColumn<int>("state");
        QTest::newRow("answers at the second check") << 2 << 2 << int(State::ready);
        QTest::newRow("answers at once") << 1 << 1 << int(State::ready);
        QTest::newRow("never answers") << 0 << 40 << int(State::needsDocker);
    }

    void startDocker() {
        QFETCH(int, answersAt);
        QFETCH(int, sleeps);
        QFETCH(int, state);
        world->dockerAnswersAt = answersAt;
        world->results = {Make::result({item("D", of(Breakdown::docker))})};
        world->outcomes["D"] = answersAt ? Inspector::Outcome::makeEntries({entry("docker:image:1")})
                                         : Inspector::Outcome::makeNeedsDocker();
        AppModel model(services());
        ThreadWatch watch(&model);
        scanInto(model, 0);
        settle();
        // Puts the item where a user would start Docker from, a state that lets it be inspected
        // without force.
        model.setInspections({{"D", Inspection{State::of(State::needsDocker)}}});
        QSignalSpy spy(&model, &AppModel::startingDockerChanged);
        model.startDocker(model.result()->items[0]);
        // The flag is up as soon as startDocker returns, and it goes up and down once, which makes
        // the two signals counted below.
        QVERIFY(model.startingDocker());
        QTRY_VERIFY(!model.startingDocker());
        settle();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(world->launches.load(), 1);
        QCOMPARE(world->sleeps.load(), sleeps);
        QCOMPARE(world->dockerProbes.load(), sleeps);
        QCOMPARE(world->sleepSeconds, QList<double>(sleeps, 3.0));
        // The item is inspected once in every row. When Docker never answers, that inspection is
        // what reports needsDocker again.
        QCOMPARE(world->inspectedIDs(), QStringList{"D"});
        QCOMPARE(stateOf(model, "D"), State::of(State::Kind(state)));
        QVERIFY(world->offMainThread);
        QVERIFY(watch.allOnMainThread());
    }

    // The model is on the heap so that it can be destroyed while its worker sleeps.
    void closingDuringTheDockerWaitEndsIt() {
        world->sleepGate.hold();
        auto* model = new AppModel(services());
        model->startDocker(item("D", of(Breakdown::docker)));
        QTRY_COMPARE(world->sleepGate.arrived(), 1);
        // The gate opens only after this line, so the destructor must not wait for the sleeping
        // worker or the test would hang.
        delete model;
        world->sleepGate.open();
        settle();
        // The fake counts a sleep before it waits, so the interrupted one is included. Waking up
        // must lead to neither a probe nor an inspection.
        QCOMPARE(world->sleeps.load(), 1);
        QCOMPARE(world->dockerProbes.load(), 0);
        QVERIFY(world->inspectedItems().isEmpty());
    }

    // One row for each step of the analysis in which the model can be destroyed.
    void closingDuringTheAnalysisWritesNothing_data() {
        QTest::addColumn<QString>("heldAt");
        QTest::newRow("project facts") << "/h/p";
        // Sizes have a key of their own, because the plain root is already the gate for the facts.
        QTest::newRow("project sizes") << "size:/h/p";
        QTest::newRow("an inspection") << "/h/a";
    }

    void closingDuringTheAnalysisWritesNothing() {
        QFETCH(QString, heldAt);
        world->results = {
            Make::result({project("p", QString("/h/p")), item("A", byChildren(), {entry("/h/a")}),
                          item("B", byChildren(), {entry("/h/b")})})};
        world->gate(heldAt)->hold();
        auto* model = new AppModel(services());
        scanInto(*model, 0);
        QTRY_COMPARE(world->gate(heldAt)->arrived(), 1);
        delete model;
        world->gate(heldAt)->open();
        settle();
        // Only B is checked, since A is already recorded as inspected in the row that holds its
        // inspection.
        QVERIFY(!world->inspectedIDs().contains("B")); // no further step started
    }

    // The flag belongs to the whole result: two projects without git facts raise it once, and a
    // scan that lacks none lowers it.
    void gitMissingIsExposedOnce() {
        ProjectInfo noGit;
        noGit.isGit = true;
        noGit.gitFacts = ProjectInfo::GitFacts::gitMissing;
        world->results = {Make::result({project("p1", QString("/h/p1")), project("p2", QString("/h/p2")),
                                        project("p3", QString("/h/p3"))})};
        world->facts["/h/p1"] = noGit;
        world->facts["/h/p2"] = noGit;
        AppModel model(services());
        QSignalSpy spy(&model, &AppModel::gitMissingChanged);
        scanInto(model, 0);
        settle();
        QVERIFY(model.gitMissing());
        QCOMPARE(spy.count(), 1); // one notice for all repositories
        QVERIFY(!find(model, "p1")->project->gitKnown());
        QVERIFY(find(model, "p3")->project->gitKnown()); // no repository: nothing unknown

        // The next scan finds git again.
        ProjectInfo known;
        known.isGit = true;
        world->facts["/h/p1"] = known;
        world->facts["/h/p2"] = known;
        // Only one result is listed, so the fake scanner returns the same one again; the facts
        // alone have changed.
        scanInto(model, 1);
        settle();
        QVERIFY(!model.gitMissing());
        QCOMPARE(spy.count(), 2);
    }

    // An entry is idle when its last use, or its creation if no use is known, lies at least the
    // set number of days back. With 30 days, exactly 30 counts and one second less does not. A
    // recent use outweighs a creation 90 days ago, and undated or future entries never count.
    void idleEntries() {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);
        Clock::setNow([now] { return now; });
        const qint64 day = 86'400;
        // Both ages are in seconds before the fixed `now`, so a negative one lies in the future.
        auto dated = [&](const QString& name, std::optional<qint64> usedAgo,
                         std::optional<qint64> createdAgo) {
            CleanupEntry e = entry("/h/" + name, 10);
            if (usedAgo) e.lastUsed = now.addSecs(-*usedAgo);
            if (createdAgo) e.created = now.addSecs(-*createdAgo);
            return e;
        };
        CleanupItem it = item("I", byChildren(),
                              {dated("exactly", 30 * day, {}), dated("second-less", 30 * day - 1, {}),
                               dated("created-only", {}, 31 * day), dated("undated", {}, {}),
                               dated("used-recently", day, 90 * day), dated("future", -day, {}),
                               dated("long-ago", 400 * day, 400 * day)});
        AppModel model(services());
        model.setIdleDays(30);
        QCOMPARE(pathsOf(model.idleEntries(it)),
                 (QStringList{"/h/exactly", "/h/created-only", "/h/long-ago"}));
        // Three idle entries of 10 each.
        QCOMPARE(model.idleBytes(it), qint64(30));
        // Longer than the oldest entry's 400 days, so nothing is left.
        model.setIdleDays(500);
        QVERIFY(model.idleEntries(it).isEmpty());
        QCOMPARE(model.idleBytes(it), qint64(0));
    }

    void detailItemAndIndex() {
        world->results = {Make::result({item("a", of(Breakdown::none)), item("b", of(Breakdown::none))})};
        AppModel model(services());
        QVERIFY(!model.index("a"));
        scanInto(model, 0);
        QCOMPARE(model.index("b"), std::optional<int>(1));
        QVERIFY(!model.index("x"));
        QVERIFY(!model.detailItem());
        model.setDetailID(QString("b"));
        QCOMPARE(model.detailItem()->id, QString("b"));
        // An edited copy stands in for a new result in which the item on show is gone.
        ScanResult edited = *model.result();
        edited.items.removeLast(); // the item left the result
        model.setResult(edited);
        QVERIFY(!model.detailItem());
        // The id outlives its item, so a set detailID does not prove that there is an item to
        // show; detailItem does.
        QCOMPARE(model.detailID(), OptString("b"));
    }
};

// Runs on a QCoreApplication without a display, which is enough for the event loop that the waits
// and queued calls need.
QTEST_GUILESS_MAIN(AnalysisTest)
#include "tst_analysis.moc"
