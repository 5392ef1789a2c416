/*
 * Feeds hand-made folder trees and cleanup items to AppModel through setResult and checks what the
 * model derives from them: the folder trail, the item lists, the selection, the project filters
 * and orders, and the highlight. No scan runs. The clock is pinned to one instant before each
 * test, and project ages count back from that same instant, so limits can be tested to the second.
 * Delayed work is tested with a stepped clock that takes the place of the model's timer service.
 */
#include "app/AppModel.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

// Both the pinned clock and the dates made by project() start here, so an idle time given in
// seconds is exactly the age the model sees.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Starts from the live services and replaces just two of them. A test that reaches another one has
// to put its own fake in place, as the copy test does with copyText.
AppServices quietServices() {
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    return s;
}

// The name is the part after the last slash, so "/h/a/b" gives "b". The size is taken as given and
// not summed from the children.
FolderNodePtr folder(const QString& path, qint64 size, QList<FolderNodePtr> children = {}) {
    auto node = FolderNode::make(path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), size, false);
    node->children = std::move(children);
    return node;
}

// Title and id are the same text, so a list read through titles() can be compared with a
// selection, which holds ids.
CleanupItem item(const QString& id, Safety safety, qint64 size, bool isProject = false) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.safety = safety;
    i.size = size;
    i.isProject = isProject;
    return i;
}

// `size` and `projectSize` are separate values: the first is the item's own size, the second is
// what the project size order sorts by.
CleanupItem project(const QString& title, qint64 size, std::optional<qint64> secondsIdle,
                    std::optional<ProjectInfo> facts = std::nullopt, std::optional<qint64> projectSize = {}) {
    CleanupItem i = item(title, Safety::review, size, true);
    // Asks whether a value is there, not whether it is zero: 0 means touched at `now`, while
    // nullopt leaves the project undated.
    if (secondsIdle) i.lastTouched = now.addSecs(-*secondsIdle);
    i.project = facts;
    i.projectSize = projectSize;
    return i;
}

ProjectInfo facts(int aiCommits, std::optional<QString> remote, std::optional<int> commits) {
    ProjectInfo f;
    f.aiCommits = aiCommits;
    f.remote = remote;
    f.commits = commits;
    return f;
}

// Keeps the order of the list, so comparing the titles checks the sorting as well as the contents.
QStringList titles(const QList<CleanupItem>& items) {
    QStringList out;
    for (const auto& i : items)
        out << i.title;
    return out;
}

ScanResult resultWith(QList<CleanupItem> items, FolderNodePtr root = folder("/h", 100)) {
    ScanResult r;
    r.root = root;
    r.items = std::move(items);
    r.date = now;
    return r;
}

// Delayed work that runs only when the test moves time on.
struct SteppedTime {
    struct Task {
        qint64 due; // ms
        // Becomes null when the object is destroyed, which lets advance() drop work whose owner is
        // gone.
        QPointer<QObject> context;
        std::function<void()> work;
    };
    // Milliseconds since `now`; the due times of the tasks are measured on the same scale.
    qint64 at = 0;
    QList<Task> tasks;
    // The installed function keeps a pointer to this object, so it has to outlive the model that
    // uses the services.
    void install(AppServices& s) {
        s.later = [this](double seconds, QObject* context, std::function<void()> work) {
            // Rounded rather than cut off, so that a product just below a whole millisecond does
            // not come due one too early.
            tasks.append({at + qint64(std::llround(seconds * 1000)), context, std::move(work)});
        };
    }
    // Moves the clock before running anything, so the work sees the new time. Due tasks run in the
    // order they were added, not by due time, and all of them see the end of the step.
    void advance(qint64 ms) {
        at += ms;
        // Captures the time by value, so the clock stays valid after this object is gone.
        Clock::setNow([t = at] { return now.addMSecs(t); });
        // The index moves on only past a task that stays. Taking one out shifts the next into its
        // place, and the size is read again each round, so work added meanwhile is looked at too.
        for (qsizetype i = 0; i < tasks.size();)
            if (tasks[i].due <= at) {
                // Taken out of the list before it runs, because the work may append new tasks and
                // move the list's storage.
                const Task task = tasks.takeAt(i);
                if (task.context) task.work();
            } else {
                ++i;
            }
    }
};

} // namespace

class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Clock::setNow([] { return now; });
    }
    // Also removes the clock that SteppedTime::advance() may have left behind.
    void cleanup() { Clock::setNow({}); }

    // However the copy is asked for, the model announces a change once it is no
    // longer recent, so that a view showing the confirmation takes it away.
    void aCopyIsAnnouncedAgainWhenItIsOld_data() {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<int>("announcements");
        QTest::addColumn<bool>("recent"); // as the views judge it at that moment
        QTest::newRow("just copied") << qint64(0) << 0 << true;
        // The comparison is strict, so at exactly 3000 ms the copy no longer counts as recent, yet
        // nothing is announced. The announcement comes slightly later, so a view that looks again
        // on hearing it finds the copy old.
        QTest::newRow("3.0 s later") << qint64(3000) << 0 << false;
        QTest::newRow("3.1 s later") << qint64(3100) << 1 << false;
        // Still one: the announcement is not repeated.
        QTest::newRow("a minute later") << qint64(60'000) << 1 << false;
    }
    void aCopyIsAnnouncedAgainWhenItIsOld() {
        QFETCH(qint64, step);
        QFETCH(int, announcements);
        QFETCH(bool, recent);
        // Declared before the model, so that it is destroyed after it.
        SteppedTime time;
        AppServices s = quietServices();
        s.copyText = [](const QString&) {};
        time.install(s);
        AppModel model(s);
        model.setResult(resultWith({}));
        model.copyScript();
        // Set up after the copy, so a change announced by copying itself is not counted.
        QSignalSpy changed(&model, &AppModel::modelChanged);
        time.advance(step);
        QCOMPARE(changed.count(), announcements);
        QCOMPARE(model.copiedAt()->msecsTo(Clock::now()) < AppModel::copyRecentMs, recent);
    }

    void openAndPop() {
        auto x = folder("/h/a/b/x", 10, {folder("/h/a/b/x/f", 10)});
        auto b = folder("/h/a/b", 20, {x});
        auto a = folder("/h/a", 30, {b});
        auto file = FolderNode::make("/h/file", "file", 5, true);
        auto other = folder("/h/o", 5, {folder("/h/o/p", 5)});
        auto root = folder("/h", 100, {a, other, file});
        AppModel model(quietServices());
        model.setResult(resultWith({}, root));
        // With an empty trail the current folder is the root, which is never part of the trail
        // itself.
        QCOMPARE(model.currentNode(), root);

        model.open(file);
        // Opening a file leaves the trail alone.
        QVERIFY(model.trail().isEmpty());
        model.open(b); // two levels at once
        QCOMPARE(model.trail(), (Trail{a, b}));
        model.open(b); // the current folder itself appends nothing
        QCOMPARE(model.trail().size(), 2);
        model.open(other); // another branch
        // `other` does not lie below the current folder b, so opening it changes nothing.
        QCOMPARE(model.trail(), (Trail{a, b}));
        // popTo(n) keeps the first n folders; a number beyond the length keeps them all.
        model.popTo(5);
        QCOMPARE(model.trail().size(), 2);
        model.popTo(1);
        QCOMPARE(model.trail(), (Trail{a}));
        model.popTo(0);
        QVERIFY(model.trail().isEmpty());

        // A node of an earlier tree opens its counterpart in the current tree.
        auto stale = folder("/h/a/b", 20, {folder("/h/a/b/old", 1)});
        model.open(stale);
        // Nodes are compared by identity, so this holds only if the trail has the tree's own a and
        // b and not the stale node.
        QCOMPARE(model.trail(), (Trail{a, b}));
    }

    void lists() {
        AppModel model(quietServices());
        // Before there is a result the lists are empty and the current folder is null.
        QVERIFY(model.safeItems().isEmpty());
        QVERIFY(!model.currentNode());
        model.setResult(
            resultWith({item("s0", Safety::safe, 0), item("s1", Safety::safe, 5),
                        item("r0", Safety::review, 0), item("r1", Safety::review, 7), project("p", 3, {})}));
        // The safe and review lists leave out items of size 0. The list of other review items
        // keeps them, but leaves out projects.
        QCOMPARE(titles(model.safeItems()), QStringList({"s1"}));
        QCOMPARE(titles(model.reviewItems()), QStringList({"r1", "p"}));
        QCOMPARE(titles(model.otherReviewItems()), QStringList({"r0", "r1"}));

        model.setSelection({"s0", "s1", "gone"});
        // The id "gone" matches no item and is passed over, while s0 counts although it adds
        // nothing: 0 + 5 = 5.
        QCOMPARE(titles(model.selectedItems()), QStringList({"s0", "s1"}));
        QCOMPARE(model.selectedBytes(), 5);
        model.selectSafe(); // the zero-sized safe item leaves the selection
        QCOMPARE(model.selection(), Selection({"s1"}));
        QSignalSpy spy(&model, &AppModel::selectionChanged);
        // Item 3 is r1, which is switched on, and item 1 is s1, which is switched off. Each toggle
        // sends one signal.
        model.toggle(model.result()->items[3]);
        model.toggle(model.result()->items[1]);
        QCOMPARE(model.selection(), Selection({"r1"}));
        QCOMPARE(spy.count(), 2);
    }

    void projectFilter_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<qint64>("idleDays");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << int(ProjectFilter::all) << qint64(180)
                             << QStringList{"exact",  "almost", "never",   "proto",
                                            "shared", "ten",    "nofacts", "empty"};
        // "almost" is 5 seconds short of 180 days and stays out, and so does "never", which has no
        // date.
        QTest::newRow("idle at exactly the boundary")
            << int(ProjectFilter::idle) << qint64(180) << QStringList{"exact"};
        QTest::newRow("idle with 0 days takes undated ones")
            << int(ProjectFilter::idle) << qint64(0)
            << QStringList{"exact", "almost", "never", "proto", "shared", "ten", "nofacts", "empty"};
        // "proto" has no remote, so its 50 commits do not matter. With a remote the limit lies at
        // 10 commits: "ten" passes and "shared" with 11 does not. Projects without facts are left
        // out.
        QTest::newRow("likely prototypes")
            << int(ProjectFilter::prototypes) << qint64(180) << QStringList{"proto", "ten"};
        // Only "empty", whose size is 0, drops out.
        QTest::newRow("with dependencies")
            << int(ProjectFilter::withDeps) << qint64(180)
            << QStringList{"exact", "almost", "never", "proto", "shared", "ten", "nofacts"};
    }

    void projectFilter() {
        QFETCH(int, filter);
        QFETCH(qint64, idleDays);
        QFETCH(QStringList, expected);
        AppModel model(quietServices());
        const qint64 day = 86'400;
        model.setResult(resultWith({
            project("exact", 9, 180 * day),
            project("almost", 9, 180 * day - 5),
            project("never", 9, std::nullopt),
            project("proto", 9, 0, facts(2, std::nullopt, 50)),
            project("shared", 9, 0, facts(2, QString("git@x"), 11)),
            project("ten", 9, 0, facts(2, QString("git@x"), 10)),
            project("nofacts", 9, 0),
            project("empty", 0, 0),
        }));
        model.setIdleDays(idleDays);
        model.setProjectFilter(ProjectFilter(filter));
        QCOMPARE(titles(model.projectItems()), expected);
    }

    void projectSort_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("size, ties keep order")
            << int(ProjectSort::size) << QStringList{"b10", "a2", "c2", "d1"};
        // The project sizes are 9, 7, 5 and none, largest first.
        QTest::newRow("project size, absent as 0")
            << int(ProjectSort::projectSize) << QStringList{"c2", "a2", "b10", "d1"};
        // After the undated c2 come 400, 100 and 50 seconds, longest idle first.
        QTest::newRow("idle, undated first")
            << int(ProjectSort::idle) << QStringList{"c2", "d1", "b10", "a2"};
        QTest::newRow("name, numeric and caseless")
            << int(ProjectSort::name) << QStringList{"a2", "b10", "c2", "d1"};
    }

    void projectSort() {
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        AppModel model(quietServices());
        model.setResult(resultWith({project("b10", 10, 100, {}, 5), project("a2", 2, 50, {}, 7),
                                    project("c2", 2, std::nullopt, {}, 9), project("d1", 1, 400)}));
        model.setProjectSort(ProjectSort(sort));
        QCOMPARE(titles(model.projectItems()), expected);
    }

    void selectIdleProjects() {
        AppModel model(quietServices());
        const qint64 day = 86'400;
        // "new" is one second short of 30 days, and "nodeps" is old enough but has size 0, so it
        // is not selected even with a limit of 0.
        model.setResult(resultWith({project("old", 5, 30 * day), project("new", 5, 29 * day + 86'399),
                                    project("undated", 5, std::nullopt), project("nodeps", 0, 90 * day)}));
        model.setSelection({"kept"});
        model.selectIdleProjects(30);
        // Idle projects are added to the selection; what was there stays, even an id without an
        // item.
        QCOMPARE(model.selection(), Selection({"kept", "old"}));
        model.selectIdleProjects(0);
        QCOMPARE(model.selection(), Selection({"kept", "old", "new", "undated"}));
    }

    void highlightOwners() {
        AppModel model(quietServices());
        CleanupItem manual = item("m", Safety::safe, 5);
        // No entries and a script that merely prints an instruction: the model treats this as
        // manual steps and leaves it out of a highlight.
        manual.command = ToolCommand{std::nullopt, "echo 'do it by hand'", std::nullopt};
        CleanupItem real = item("r", Safety::safe, 5);
        real.entries = {CleanupEntry{"/h/Library/Caches/x"}};

        model.setHighlight("row", {manual, real}, Color{0x123456});
        QVERIFY(model.highlight());
        QCOMPARE(model.highlight()->items.size(), 1);
        // A highlight is cleared only under the name that set it, so one view cannot take away
        // another's.
        model.clearHighlight("card-safe");
        QVERIFY(model.highlight());
        model.setHighlight("card-safe", {manual}, Color{}); // only manual steps: cleared, whoever set it
        QVERIFY(!model.highlight());
        model.setHighlight("row", {real}, Color{});
        model.clearHighlight("row");
        QVERIFY(!model.highlight());
    }
};

// Runs with a core application, without a display. The moc output is included below because the
// class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(NavigationTest)
#include "tst_navigation.moc"
