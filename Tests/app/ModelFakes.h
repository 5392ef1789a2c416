#pragma once

// Fakes for the services the application model reaches through, which a test
// drives step by step: a gate holds a fake on its background thread until the
// test lets it pass, so the order of events is the test's, never the clock's.

#include "app/AppModel.h"
#include "app/BackgroundTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaMethod>
#include <QMutex>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <atomic>
#include <memory>

inline bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A point where a fake waits, on its background thread, for the test.
class Gate {
public:
    // From now on callers wait for `release`.
    void hold() {
        QMutexLocker lock(&mutex);
        holding = true;
    }
    void release(int count = 1) {
        QMutexLocker lock(&mutex);
        permits += count;
        changed.wakeAll();
    }
    // Lets every caller through, now and later.
    void open() {
        QMutexLocker lock(&mutex);
        holding = false;
        changed.wakeAll();
    }
    // Called by a fake: counts the arrival and waits while the gate is held.
    void pass() {
        QMutexLocker lock(&mutex);
        ++arrivedCount;
        while (holding && permits == 0)
            changed.wait(&mutex);
        if (holding) --permits;
        ++passedCount;
    }
    int arrived() const {
        QMutexLocker lock(&mutex);
        return arrivedCount;
    }
    int passed() const {
        QMutexLocker lock(&mutex);
        return passedCount;
    }

private:
    mutable QMutex mutex;
    QWaitCondition changed;
    bool holding = false;
    int permits = 0;
    int arrivedCount = 0;
    int passedCount = 0;
};

// Watches every change signal of a model and notes whether any came off the
// main thread (a change made by a worker).
class ThreadWatch : public QObject {
    Q_OBJECT
public:
    explicit ThreadWatch(AppModel* model) {
        const QMetaObject& meta = AppModel::staticMetaObject;
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("changed()"));
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                connect(model, meta.method(i), this, slot, Qt::DirectConnection);
    }
    bool allOnMainThread() const { return onMain; }
    int count() const { return signals_; }

public slots:
    void changed() {
        ++signals_;
        if (!onMainThread()) onMain = false;
    }

private:
    std::atomic<bool> onMain{true};
    std::atomic<int> signals_{0};
};

// Runs background tasks and the calls they queue onto the main thread until
// nothing is left. Every gate must be open.
inline void settle() {
    QThreadPool* pool = &BackgroundTask::pool();
    for (int round = 0; round < 1000; ++round) {
        pool->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (pool->activeThreadCount() == 0) {
            QCoreApplication::sendPostedEvents();
            if (pool->activeThreadCount() == 0) return;
        }
    }
}

// The world outside the model, all of it fake. Shared with the model's
// background tasks, which may outlive a test function by a moment.
struct FakeWorld {
    using Check = QFuture<std::optional<RulesUpdater::Outcome>>;

    mutable QMutex mutex;
    std::atomic<bool> access{true};
    std::atomic<int> probes{0};
    std::atomic<bool> offMainThread{true}; // every background call came off the main thread

    // Catalogue.
    std::atomic<qint64> rulesVersion{1};
    QList<bool> checks; // the force flag of each catalogue check
    std::function<Check(bool force)> answerCheck = [](bool) {
        return QtFuture::makeReadyFuture(std::optional<RulesUpdater::Outcome>());
    };

    // Scans: each returns the next of `results` (the last one again when they run out).
    Gate scanGate;
    QList<ScanResult> results;
    QList<ScanProgress> reports; // sent before the scan waits at its gate
    QStringList scannedHomes;
    std::atomic<int> scans{0};

    // Analysis. Facts and inspections wait at the gate of their path, if any.
    QHash<QString, std::shared_ptr<Gate>> gates;
    QHash<QString, ProjectInfo> facts;   // by project root
    QHash<QString, qint64> projectSizes; // by root; absent: not measurable (0)
    QStringList factRoots;
    QList<QStringList> measured;
    QHash<QString, Inspector::Outcome> outcomes;                  // by item id; absent: no entries found
    std::function<Inspector::Outcome(const CleanupItem&)> answer; // when set, in place of `outcomes`
    std::atomic<int> applied{0};  // kept by the test: outcomes the model has applied so far
    QList<int> appliedAtStart;    // `applied` as each inspection started
    QList<CleanupItem> inspected; // in the order inspections started
    QList<QSet<QString>> skips;
    QList<InspectContext> contexts;
    QList<int> idleDaysSeen;
    std::atomic<int> inspectionsRunning{0};
    std::atomic<int> mostInspectionsAtOnce{0};

    // Docker.
    std::atomic<int> launches{0};
    std::atomic<int> sleeps{0};
    std::atomic<int> dockerProbes{0};
    int dockerAnswersAt = 0; // the probe that answers true; 0: never
    Gate sleepGate;
    QList<double> sleepSeconds;

    std::shared_ptr<Gate> gate(const QString& key) {
        QMutexLocker lock(&mutex);
        auto& g = gates[key];
        if (!g) g = std::make_shared<Gate>();
        return g;
    }
    void passGate(const QString& key) {
        std::shared_ptr<Gate> g;
        {
            QMutexLocker lock(&mutex);
            g = gates.value(key);
        }
        if (g) g->pass();
    }
    void noteThread() {
        if (onMainThread()) offMainThread = false;
    }
    QList<CleanupItem> inspectedItems() const {
        QMutexLocker lock(&mutex);
        return inspected;
    }
    QStringList inspectedIDs() const {
        QStringList ids;
        for (const auto& item : inspectedItems())
            ids << item.id;
        return ids;
    }
};

// Services that reach only `world` and the settings files in `configDir`.
inline AppServices fakeServices(const std::shared_ptr<FakeWorld>& world, const QString& configDir) {
    AppServices s;
    s.defaults = UserDefaults(configDir + QStringLiteral("/standard.conf"));
    s.secondDefaults = UserDefaults(configDir + QStringLiteral("/second.conf"));
    s.accessProbe = [world] {
        ++world->probes;
        return world->access.load();
    };
    s.currentRules = [world] {
        Rules rules;
        rules.version = world->rulesVersion;
        return rules;
    };
    s.checkRules = [world](bool force) {
        {
            QMutexLocker lock(&world->mutex);
            world->checks.append(force);
        }
        return world->answerCheck(force);
    };
    s.scan = [world](const QString& home, bool, const Rules&,
                     const DiskScanner::ProgressCallback& onProgress) {
        world->noteThread();
        QList<ScanProgress> reports;
        {
            QMutexLocker lock(&world->mutex);
            world->scannedHomes << home;
            reports = world->reports;
        }
        for (const auto& report : reports)
            onProgress(report);
        world->scanGate.pass();
        QMutexLocker lock(&world->mutex);
        const int index = qMin(world->scans++, int(world->results.size()) - 1);
        return index < 0 ? ScanResult() : world->results[index];
    };
    s.projectInfo = [world](const QString& root) {
        world->noteThread();
        {
            QMutexLocker lock(&world->mutex);
            world->factRoots << root;
        }
        world->passGate(root);
        QMutexLocker lock(&world->mutex);
        return world->facts.value(root);
    };
    s.quickSizes = [world](const QStringList& paths) {
        world->noteThread();
        for (const auto& path : paths)
            world->passGate(QStringLiteral("size:") + path);
        QMutexLocker lock(&world->mutex);
        world->measured << paths;
        QList<qint64> sizes;
        for (const auto& path : paths)
            sizes << world->projectSizes.value(path, 0);
        return sizes;
    };
    s.inspect = [world](const CleanupItem& item, const QSet<QString>& skip, const InspectContext& context,
                        int idleDays) {
        world->noteThread();
        const int running = ++world->inspectionsRunning;
        for (int most = world->mostInspectionsAtOnce; running > most;)
            world->mostInspectionsAtOnce.compare_exchange_weak(most, running);
        {
            QMutexLocker lock(&world->mutex);
            world->inspected << item;
            world->skips << skip;
            world->contexts << context;
            world->idleDaysSeen << idleDays;
            world->appliedAtStart << world->applied.load();
        }
        // Gated by the item's first entry path, so a test can tell the copy of
        // one scan from that of the next.
        world->passGate(item.entries.isEmpty() ? item.id : item.entries.first().path);
        Inspector::Outcome outcome = Inspector::Outcome::makeEntries({});
        {
            QMutexLocker lock(&world->mutex);
            outcome = world->answer ? world->answer(item) : world->outcomes.value(item.id, outcome);
        }
        --world->inspectionsRunning;
        return outcome;
    };
    s.launchDocker = [world] {
        world->noteThread();
        ++world->launches;
    };
    s.sleep = [world](double seconds) {
        world->noteThread();
        {
            QMutexLocker lock(&world->mutex);
            world->sleepSeconds << seconds;
        }
        ++world->sleeps;
        world->sleepGate.pass();
    };
    s.dockerRunning = [world] {
        world->noteThread();
        const int probe = ++world->dockerProbes;
        return world->dockerAnswersAt > 0 && probe >= world->dockerAnswersAt;
    };
    s.volumeFree = [](const QString&) { return qint64(0); };
    s.alert = [](const AlertSpec&) { return -1; };
    s.copyText = [](const QString&) {};
    s.askSavePath = [](const QString&) { return std::optional<QString>(); };
    return s;
}

// Small builders of scan results.
namespace Make {

inline FolderNodePtr folder(const QString& path, qint64 size = 1, QList<FolderNodePtr> children = {}) {
    auto node = FolderNode::make(path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), size, false);
    node->children = std::move(children);
    return node;
}

inline CleanupEntry entry(const QString& path, qint64 size = 1) {
    CleanupEntry e;
    e.path = path;
    e.size = size;
    return e;
}

inline CleanupItem item(const QString& id, Breakdown breakdown, QList<CleanupEntry> entries = {},
                        Safety safety = Safety::review, qint64 size = 10) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.breakdown = breakdown;
    i.entries = std::move(entries);
    i.safety = safety;
    i.size = size;
    return i;
}

inline CleanupItem project(const QString& id, std::optional<QString> root,
                           std::optional<qint64> projectSize = {}) {
    CleanupItem i = item(id, Breakdown::of(Breakdown::none));
    i.isProject = true;
    i.projectRoot = root;
    i.projectSize = projectSize;
    return i;
}

inline ScanResult result(QList<CleanupItem> items, FolderNodePtr root = folder(QStringLiteral("/h"))) {
    ScanResult r;
    r.root = std::move(root);
    r.items = std::move(items);
    // Every result has the same date: only the generation tells scans apart.
    r.date = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    return r;
}

} // namespace Make
