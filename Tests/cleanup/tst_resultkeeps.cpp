// What the scan result keeps when something was not removed: the blocked
// folder of a cleaned item, and a project whose move to the Trash failed.

#include "CleanupFixture.h"

#include "app/BackgroundTask.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <atomic>

using namespace CleanupFixture;

namespace {

constexpr qint64 M = 1'000'000;

QString h() {
    return PathUtil::home();
}

// Looks at the direct children alone and compares whole paths, so a deeper folder has to be
// reached step by step. A missing folder gives null, which the cases use to check that a node left
// the tree; the parent itself must not be null.
FolderNodePtr childAt(const FolderNodePtr& parent, const QString& path) {
    for (const FolderNodePtr& child : std::as_const(parent->children))
        if (child->path() == path) return child;
    return nullptr;
}

// home (100 MB) ─ kept (40 MB) ─ inner (30 MB)
//              ├ gone (20 MB) ─ inner (15 MB)
//              └ rest (40 MB)
// Built afresh for every scan: the model corrects the nodes in place.
ScanResult scanned(bool contentsOnly) {
    ScanResult r;
    // The three children add up to the root, 40 + 20 + 40 = 100 MB. Kept and gone each measure
    // more than their inner folder, so losing an inner node and losing the whole folder give
    // different sums.
    r.root =
        node(h(), 100 * M,
             {node(h() + "/kept", 40 * M, {node(h() + "/kept/inner", 30 * M)}),
              node(h() + "/gone", 20 * M, {node(h() + "/gone/inner", 15 * M)}), node(h() + "/rest", 40 * M)});
    r.scannedBytes = 100 * M;
    CleanupEntry blocked = entry(h() + "/kept", 40 * M);
    blocked.blocked = QStringLiteral("in use");
    // The item counts 20 MB although its two entries measure 60: the 40 MB of the blocked one are
    // not going to be freed.
    CleanupItem cleaned = item(QStringLiteral("cleaned"), {blocked, entry(h() + "/gone", 20 * M)}, 20 * M);
    cleaned.contentsOnly = contentsOnly;
    r.items = {cleaned, item(QStringLiteral("other"), {entry(h() + "/rest", 40 * M)}, 40 * M)};
    return r;
}

} // namespace

class ResultKeepsTest : public QObject {
    Q_OBJECT

private slots:
    // The blocked folder was never touched: the tree keeps it whole, and the
    // root and the scanned total lose only what did go.
    void aBlockedFolderStaysCounted_data() {
        QTest::addColumn<bool>("contentsOnly");
        QTest::addColumn<bool>("newerScan");
        QTest::newRow("whole folders") << false << false;
        QTest::newRow("contents only") << true << false;
        QTest::newRow("whole folders, a newer scan shown meanwhile") << false << true;
        QTest::newRow("contents only, a newer scan shown meanwhile") << true << true;
    }
    void aBlockedFolderStaysCounted() {
        QFETCH(bool, contentsOnly);
        QFETCH(bool, newerScan);
        // Both semaphores are shared with the clean, which waits in a thread of its own. The
        // shared pointers keep them alive for it when a failed check leaves this function early.
        auto arrived = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        // A failed check must not leave the clean waiting for good.
        const auto letGo = qScopeGuard([release] { release->release(); });
        AppServices s = quietServices();
        s.checkRules = [](bool) { return QtFuture::makeReadyFuture(std::optional<RulesUpdater::Outcome>()); };
        s.scan = [contentsOnly](const QString&, bool, const Rules&, const DiskScanner::ProgressCallback&) {
            return scanned(contentsOnly);
        };
        // The places measure what the scan saw until the clean took them.
        auto cleaned = std::make_shared<std::atomic<bool>>(false);
        // The sizes come from a tree of their own, so corrections the model makes to the shown
        // tree cannot change them. After the clean the answer is 0 for kept as well: measuring the
        // blocked folder like a cleaned one would lose its 40 MB and fail the case.
        s.quickSizes = [cleaned, sizes = treeSizes(scanned(contentsOnly).root)](const QStringList& paths) {
            QList<qint64> found;
            for (const QString& path : paths)
                found.append(*cleaned ? 0 : sizes.value(path));
            return found;
        };
        // Reports that it has begun, then waits. The flag turns after the wait, so a measurement
        // made while the clean is held still reads the sizes from before.
        s.clean = [arrived, release, cleaned](const CleanupItem&, const QStringList&) {
            arrived->release();
            release->acquire();
            *cleaned = true;
            return Shell::RunResult{true, QString()};
        };
        AppModel model(s);
        model.scan();
        QTRY_VERIFY(!model.isScanning());

        model.beginCleanup({model.result()->items.first()});
        model.runCleanup();
        // Wait until the clean is really under way. The newer scan below then replaces the result
        // in the middle of it, with a tree that lists gone at 20 MB again.
        QTRY_COMPARE(arrived->available(), 1);
        if (newerScan) {
            model.scan();
            QTRY_VERIFY(!model.isScanning());
        }
        release->release();
        QTRY_VERIFY(model.session()->phase == CleanupSession::Phase::finished);

        const FolderNodePtr root = model.result()->root;
        const FolderNodePtr kept = childAt(root, h() + "/kept");
        QVERIFY(kept);
        QCOMPARE(kept->size, 40 * M);
        QCOMPARE(kept->children.size(), 1);
        QCOMPARE(kept->children.first()->size, 30 * M);
        // Cleaning the contents leaves an empty node of 0 bytes; cleaning the whole folder takes
        // the node with it. Either way 100 - 20 = 80 MB remain.
        const FolderNodePtr gone = childAt(root, h() + "/gone");
        if (contentsOnly) {
            QVERIFY(gone);
            QCOMPARE(gone->size, 0);
            QVERIFY(gone->children.isEmpty());
        } else {
            QVERIFY(!gone);
        }
        QCOMPARE(root->size, 80 * M);
        QCOMPARE(model.result()->scannedBytes, 80 * M);
    }

    // A move that failed changes nothing: the failure is shown, and the
    // project, its folder, the selection and the open sheet all stay.
    void aFailedProjectMoveKeepsEverything_data() {
        QTest::addColumn<bool>("live");
        QTest::newRow("the Trash answers no") << false;
        QTest::newRow("the folder is already gone") << true;
    }
    void aFailedProjectMoveKeepsEverything() {
        QFETCH(bool, live);
        auto asked = std::make_shared<QList<AlertSpec>>();
        AppServices s = quietServices();
        s.alert = [asked](const AlertSpec& alert) {
            asked->append(alert);
            return 0;
        };
        // The first row fakes the refusal. The second calls the real move on a folder that was
        // never created, so the system itself supplies the error text.
        if (!live)
            s.moveToTrash = [](const QString&) { return Shell::RunResult{false, "The disk is full."}; };
        else
            s.moveToTrash = AppServices::live().moveToTrash;
        AppModel model(s);

        const QString root = h() + "/code/vanished-app";
        ScanResult r;
        r.root = node(h(), 10 * M, {node(h() + "/code", 9 * M, {node(root, 8 * M)})});
        r.scannedBytes = 10 * M;
        CleanupItem project = item("project", {entry(root + "/node_modules", 3 * M)}, 3 * M);
        project.title = QStringLiteral("App");
        project.projectRoot = root;
        project.projectSize = 8 * M;
        r.items = {project, item("other", {entry(h() + "/o", 2 * M)}, 2 * M)};
        model.setResult(r);
        model.setSelection({"project", "other"});
        model.setDetailID(QStringLiteral("project"));

        model.trashProject(project);

        // One alert came before the move, the second reports its failure, with the name of the
        // folder and not the item's title "App".
        QCOMPARE(asked->size(), 2);
        const AlertSpec& failed = asked->last();
        QCOMPARE(failed.message, QString("“vanished-app” couldn't be moved to the Trash."));
        if (!live)
            QCOMPARE(failed.informative, QString("The disk is full."));
        else
            QCOMPARE(failed.informative, qt_error_string(ENOENT));
        QCOMPARE(model.detailID(), OptString("project"));
        QCOMPARE(model.selection(), Selection({"project", "other"}));
        QCOMPARE(model.result()->items.size(), 2);
        QCOMPARE(model.result()->items.first().entries.size(), 1);
        // Had the 8 MB project been taken off, the root would read 2 MB and code 1 MB.
        QCOMPARE(model.result()->root->size, 10 * M);
        QCOMPARE(model.result()->scannedBytes, 10 * M);
        const FolderNodePtr code = childAt(model.result()->root, h() + "/code");
        QVERIFY(code);
        QCOMPARE(code->size, 9 * M);
        QVERIFY(childAt(code, root));
    }
};

QTEST_GUILESS_MAIN(ResultKeepsTest)
#include "tst_resultkeeps.moc"
