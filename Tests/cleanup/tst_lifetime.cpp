// Removals outlive neither the model nor the scan they were started for: the
// model may go while a clean or a deletion is under way, and a newer scan
// published meanwhile is corrected only for what it still counts.

#include "CleanupFixture.h"
#include "FreedMemory.h"

#include "app/BackgroundTask.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <atomic>

using namespace CleanupFixture;

namespace {

constexpr qint64 M = 1'000'000;

// Where a fake waits, on its background task, until the test lets it go.
class Gate {
public:
    void pass() {
        QMutexLocker lock(&mutex);
        ++arrivedCount;
        while (closed)
            changed.wait(&mutex);
    }
    void open() {
        QMutexLocker lock(&mutex);
        closed = false;
        changed.wakeAll();
    }
    int arrived() const {
        QMutexLocker lock(&mutex);
        return arrivedCount;
    }

private:
    mutable QMutex mutex;
    QWaitCondition changed;
    bool closed = true;
    int arrivedCount = 0;
};

// The world outside the model, shared with tasks that may outlive it.
struct World {
    Gate gate;
    std::atomic<int> cleans{0};
    std::atomic<int> removals{0};
    std::atomic<int> trashMoves{0};
    std::atomic<int> freeReadings{0};
    QMutex lock;
    QList<ScanResult> scans; // each scan returns the first, then drops it unless it is the last
    // What the places measure: a removal takes what it names.
    QHash<QString, qint64> disk;
    void take(const QString& path) {
        QMutexLocker hold(&lock);
        disk.remove(path);
    }
};

AppServices servicesOf(const std::shared_ptr<World>& world) {
    AppServices s = quietServices();
    s.checkRules = [](bool) { return QtFuture::makeReadyFuture(std::optional<RulesUpdater::Outcome>()); };
    s.scan = [world](const QString&, bool, const Rules&, const DiskScanner::ProgressCallback&) {
        QMutexLocker lock(&world->lock);
        return world->scans.size() > 1 ? world->scans.takeFirst() : world->scans.first();
    };
    s.volumeFree = [world](const QString&) {
        ++world->freeReadings;
        return qint64(7);
    };
    s.quickSizes = [world](const QStringList& paths) {
        QMutexLocker lock(&world->lock);
        QList<qint64> sizes;
        for (const QString& path : paths)
            sizes.append(world->disk.value(path));
        return sizes;
    };
    s.clean = [world](const CleanupItem& i, const QStringList&) {
        for (const CleanupEntry& e : i.entries)
            world->take(e.path);
        ++world->cleans;
        world->gate.pass();
        return Shell::RunResult{true, QStringLiteral("cleaned")};
    };
    s.remove = [world](const QString& path) {
        world->take(path);
        ++world->removals;
        world->gate.pass();
        return Shell::RunResult{true, QString()};
    };
    s.moveToTrash = [world](const QString& path) {
        world->take(path);
        ++world->trashMoves;
        world->gate.pass();
        return Shell::RunResult{true, QString()};
    };
    s.alert = [](const AlertSpec&) { return 0; };
    return s;
}

QString cachePath() {
    return PathUtil::home() + QStringLiteral("/cache");
}

// A home of `total` bytes: `keep` in a folder that stays, and, when `cache`
// is given, a cache folder of that size listed as an item as well.
ScanResult scanned(qint64 keep, std::optional<qint64> cache) {
    ScanResult r;
    QList<FolderNodePtr> children{node(PathUtil::home() + QStringLiteral("/keep"), keep)};
    if (cache) {
        children.prepend(node(cachePath(), *cache));
        r.items.append(item(QStringLiteral("cache"), {entry(cachePath(), *cache)}, *cache));
    }
    r.scannedBytes = keep + cache.value_or(0);
    r.root = node(PathUtil::home(), r.scannedBytes, children);
    return r;
}

bool listsCache(const ScanResult& r) {
    for (const FolderNodePtr& child : std::as_const(r.root->children))
        if (child->path() == cachePath()) return true;
    return false;
}

FolderNodePtr cacheNode(const AppModel& model) {
    for (const FolderNodePtr& child : std::as_const(model.result()->root->children))
        if (child->path() == cachePath()) return child;
    return nullptr;
}

// Lets every task end and every call it queued run.
void drain(const std::shared_ptr<World>& world) {
    world->gate.open();
    BackgroundTask::pool().waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

enum class Removal { cleanup, deletion, trash };
enum class Newer { none, stillListed, alreadyGone };

// Built afresh for each run: the model corrects the folder nodes in place.
std::optional<ScanResult> newerScan(Newer newer) {
    switch (newer) {
    case Newer::none:
        return std::nullopt;
    case Newer::stillListed:
        return scanned(100 * M, 30 * M);
    case Newer::alreadyGone:
        return scanned(100 * M, std::nullopt);
    }
    return std::nullopt;
}

// A home as the scanner builds it: each folder's path made from its parent's.
//   code/webapp/node_modules/lib/dist/index.js          (a project of 40 MB)
//   .m2/repository/org/apache/maven/core.jar            (a cache of 30 MB)
//   keep                                                (20 MB)
ScanResult linkedTree() {
    const auto chain = [](const FolderNodePtr& top, const QStringList& names, qint64 size) {
        FolderNodePtr at = top;
        for (const QString& name : names) {
            at->children.append(FolderNode::makeChild(*at, name, size, name.contains(u'.')));
            at = at->children.last();
        }
    };
    ScanResult r;
    r.root = FolderNode::make(PathUtil::home(), QStringLiteral("Home"), 90 * M, false);
    for (const auto& [name, size] : {std::pair{"code", 40 * M}, {".m2", 30 * M}, {"keep", 20 * M}})
        r.root->children.append(FolderNode::makeChild(*r.root, QString::fromLatin1(name), size, false));
    chain(r.root->children.at(0), {"webapp", "node_modules", "lib", "dist", "index.js"}, 40 * M);
    chain(r.root->children.at(1), {"repository", "org", "apache", "maven", "core.jar"}, 30 * M);
    r.scannedBytes = 90 * M;

    CleanupItem project = item(QStringLiteral("project:webapp"), {}, 40 * M);
    project.isProject = true;
    project.projectRoot = PathUtil::home() + QStringLiteral("/code/webapp");
    project.projectSize = 40 * M;
    r.items = {project, item(QStringLiteral("maven"),
                             {entry(PathUtil::home() + QStringLiteral("/.m2/repository"), 30 * M)}, 30 * M)};
    return r;
}

FolderNodePtr nodeAt(const AppModel& model, const QString& relative) {
    const QString path = PathUtil::home() + QLatin1Char('/') + relative;
    FolderNodePtr node = model.result()->root;
    while (node && node->path() != path)
        node = node->childToward(path);
    return node;
}

QStringList relativePaths(const QList<FolderNodePtr>& nodes) {
    QStringList paths;
    for (const FolderNodePtr& node : nodes)
        paths.append(node->path().mid(PathUtil::home().size() + 1));
    return paths;
}

enum class Leaving { wholeFolder, contentsOnly, projectToTrash };
enum class Holder { removeAll, removeIf, clear, assignment };

} // namespace

Q_DECLARE_METATYPE(Removal)
Q_DECLARE_METATYPE(Newer)
Q_DECLARE_METATYPE(Leaving)
Q_DECLARE_METATYPE(Holder)

class LifetimeTest : public QObject {
    Q_OBJECT

    std::shared_ptr<World> world;

private slots:
    void init() { world = std::make_shared<World>(); }
    // Whatever a failed check left behind ends here, not at the program's exit.
    void cleanup() { drain(world); }

    void theModelGoesDuringACleanup() {
        auto model = std::make_unique<AppModel>(servicesOf(world));
        model->setResult(scanned(50 * M, 50 * M));
        CleanupItem other =
            item(QStringLiteral("other"), {entry(PathUtil::home() + QStringLiteral("/keep"))});
        model->beginCleanup({model->result()->items.first(), other});
        model->runCleanup();
        QTRY_COMPARE(world->gate.arrived(), 1);
        const int readings = world->freeReadings;

        model.reset();
        drain(world);

        // The step under way ran to its end; nothing after it started.
        QCOMPARE(world->cleans.load(), 1);
        QCOMPARE(world->freeReadings.load(), readings);
    }

    void theModelGoesDuringADeletion_data() {
        QTest::addColumn<bool>("permanently");
        QTest::newRow("for good") << true;
        QTest::newRow("to the Trash") << false;
    }
    void theModelGoesDuringADeletion() {
        QFETCH(bool, permanently);
        auto model = std::make_unique<AppModel>(servicesOf(world));
        model->setResult(scanned(50 * M, 50 * M));
        model->remove(cacheNode(*model), permanently);
        QVERIFY(model->deleting());
        QTRY_COMPARE(world->gate.arrived(), 1);

        model.reset();
        drain(world);

        QCOMPARE(world->removals.load() + world->trashMoves.load(), 1);
        QCOMPARE(world->freeReadings.load(), 0);
    }

    // The cache (50 MB of a 100 MB home) goes while a newer scan may be
    // published: one that still lists it, at another size, or one made after it
    // went. Only what the shown result counts is taken out, at its own size.
    void aRemovalCorrectsOnlyWhatTheShownScanCounts_data() {
        QTest::addColumn<Removal>("removal");
        QTest::addColumn<Newer>("newerScan");
        QTest::addColumn<qint64>("total");
        const QList<QPair<Removal, const char*>> removals{
            {Removal::cleanup, "cleanup"}, {Removal::deletion, "deletion"}, {Removal::trash, "Trash move"}};
        for (const auto& [removal, name] : removals) {
            QTest::addRow("%s, same scan", name) << removal << Newer::none << 50 * M;
            QTest::addRow("%s, newer scan still lists it", name) << removal << Newer::stillListed << 100 * M;
            QTest::addRow("%s, newer scan made after it went", name)
                << removal << Newer::alreadyGone << 100 * M;
        }
    }
    void aRemovalCorrectsOnlyWhatTheShownScanCounts() {
        QFETCH(Removal, removal);
        QFETCH(Newer, newerScan);
        const std::optional<ScanResult> newer = ::newerScan(newerScan);
        QFETCH(qint64, total);
        world->scans = {scanned(50 * M, 50 * M)};
        world->disk = treeSizes(world->scans.first().root);
        if (newer) world->scans.append(*newer);
        AppModel model(servicesOf(world));
        model.scan();
        QTRY_VERIFY(!model.isScanning());

        if (removal == Removal::cleanup) {
            model.beginCleanup({model.result()->items.first()});
            model.runCleanup();
        } else {
            model.remove(cacheNode(model), removal == Removal::deletion);
        }
        QTRY_COMPARE(world->gate.arrived(), 1);
        if (newer) {
            model.scan();
            QTRY_VERIFY(!model.isScanning());
            QCOMPARE(listsCache(*model.result()), listsCache(*newer));
        }
        world->gate.open();
        QTRY_VERIFY(!model.deleting() &&
                    (!model.session() || model.session()->phase == CleanupSession::Phase::finished));

        QCOMPARE(model.result()->root->size, total);
        QCOMPARE(model.result()->scannedBytes, total);
        QVERIFY(!cacheNode(model));
        QVERIFY(!model.index(QStringLiteral("cache")));
        QCOMPARE(model.result()->volumeFree, qint64(7));
    }

    // A node taken out of its folder's list, in whichever way, while something
    // else holds it (a view, the explorer's trail) still names its folder, and
    // so do the nodes below it, after the folder and the tree are gone and their
    // memory is reused. A model of the model store has a path of its own, under
    // a name that is no file name; it keeps that path.
    void aNodeLeavingItsFolderKeepsItsPath_data() {
        QTest::addColumn<Holder>("how");
        QTest::addColumn<bool>("model");
        const QList<QPair<Holder, const char*>> ways{{Holder::removeAll, "removed"},
                                                     {Holder::removeIf, "removed by a test"},
                                                     {Holder::clear, "list emptied"},
                                                     {Holder::assignment, "list replaced"}};
        for (const auto& [how, name] : ways) {
            QTest::addRow("folder %s", name) << how << false;
            QTest::addRow("model with its own path %s", name) << how << true;
        }
    }
    void aNodeLeavingItsFolderKeepsItsPath() {
        QFETCH(Holder, how);
        QFETCH(bool, model);
        const QString modelPath = QStringLiteral("/h/a/manifests/library/llama3/8b");
        FreedMemory::Scope reused;
        // /h/a holds the model (listed first, as the store lists its models), b and other.
        auto root = FolderNode::make(QStringLiteral("/h"), QStringLiteral("Home"), 3, false);
        root->children.append(FolderNode::makeChild(*root, QStringLiteral("a"), 3, false));
        FolderNodePtr a = root->children.first();
        a->children.append(FolderNode::make(modelPath, QStringLiteral("llama3:8b"), 1, true));
        a->children.append(FolderNode::makeChild(*a, QStringLiteral("b"), 2, false));
        a->children.append(FolderNode::makeChild(*a, QStringLiteral("other"), 1, false));
        FolderNodePtr m = a->children.at(0);
        FolderNodePtr b = a->children.at(1);
        b->children.append(FolderNode::makeChild(*b, QStringLiteral("c"), 2, false));
        FolderNodePtr c = b->children.first();
        const FolderNodePtr other = a->children.last();
        const FolderNodePtr leaving = model ? m : b;

        switch (how) {
        case Holder::removeAll:
            a->children.removeAll(leaving);
            break;
        case Holder::removeIf:
            a->children.removeIf([&](const FolderNodePtr& n) { return n->name == leaving->name; });
            break;
        case Holder::clear:
            a->children.clear();
            break;
        case Holder::assignment:
            a->children = {other};
            break;
        }
        root.reset();
        a.reset();

        QCOMPARE(b->path(), QStringLiteral("/h/a/b"));
        QCOMPARE(c->path(), QStringLiteral("/h/a/b/c"));
        QCOMPARE(other->path(), QStringLiteral("/h/a/other"));
        QCOMPARE(m->path(), modelPath);
        b.reset(); // c outlives the folder above it too
        QCOMPARE(c->path(), QStringLiteral("/h/a/b/c"));
    }

    // A folder goes while the explorer shows one three levels below it: the
    // explorer moves to the nearest folder still there, and the nodes a view
    // still holds name their folders, with or without a new scan replacing the
    // tree they came from.
    void theExplorerLeavesARemovedFolder_data() {
        QTest::addColumn<Leaving>("leaving");
        QTest::addColumn<bool>("rescan");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("trail");
        const QString maven = QStringLiteral(".m2/repository/org/apache/maven");
        const QString modules = QStringLiteral("code/webapp/node_modules/lib");
        for (const bool rescan : {false, true}) {
            const char* after = rescan ? ", then a rescan" : "";
            QTest::addRow("whole folder cleaned%s", after)
                << Leaving::wholeFolder << rescan << maven << QStringList{QStringLiteral(".m2")};
            QTest::addRow("folder's contents cleaned%s", after)
                << Leaving::contentsOnly << rescan << maven
                << QStringList{QStringLiteral(".m2"), QStringLiteral(".m2/repository")};
            QTest::addRow("project to the Trash%s", after)
                << Leaving::projectToTrash << rescan << modules << QStringList{QStringLiteral("code")};
        }
    }
    void theExplorerLeavesARemovedFolder() {
        QFETCH(Leaving, leaving);
        QFETCH(bool, rescan);
        QFETCH(QString, shown);
        QFETCH(QStringList, trail);
        FreedMemory::Scope reused;
        world->scans = {linkedTree(), linkedTree()};
        // The second scan was made after the removal.
        const FolderNodePtr& later = world->scans.last().root;
        if (leaving == Leaving::projectToTrash)
            later->children.at(0)->children.clear();
        else if (leaving == Leaving::wholeFolder)
            later->children.at(1)->children.clear();
        else
            later->children.at(1)->children.first()->children.clear();
        world->gate.open();
        world->disk = treeSizes(world->scans.first().root);
        AppModel model(servicesOf(world));
        model.scan();
        QTRY_VERIFY(!model.isScanning());
        model.open(nodeAt(model, shown));
        QCOMPARE(relativePaths(model.trail()).last(), shown);

        // What a view keeps: the folders of the trail and the tiles of the last.
        QList<FolderNodePtr> held = model.trail();
        held.append(model.trail().last()->children);
        const QStringList heldPaths = relativePaths(held);

        if (leaving == Leaving::projectToTrash) {
            model.trashProject(model.result()->items.at(0));
        } else {
            CleanupItem maven = model.result()->items.at(1);
            maven.contentsOnly = leaving == Leaving::contentsOnly;
            model.beginCleanup({maven});
            model.runCleanup();
            QTRY_COMPARE(model.session()->phase, CleanupSession::Phase::finished);
        }
        // A rescan right away replaces the tree while the views still hold
        // nodes of the old one.
        if (rescan) {
            model.scan();
            QTRY_VERIFY(!model.isScanning());
        }
        QCOMPARE(relativePaths(model.trail()), trail);
        // Each folder of the trail is still listed by the one above it.
        FolderNodePtr above = model.result()->root;
        for (const FolderNodePtr& folder : model.trail()) {
            QVERIFY(above->children.contains(folder));
            above = folder;
        }
        QCOMPARE(relativePaths(held), heldPaths);
        // Let go outermost first, as a view dropping its trail does.
        while (!held.isEmpty())
            held.removeFirst();
    }
};

QTEST_GUILESS_MAIN(LifetimeTest)
#include "tst_lifetime.moc"
