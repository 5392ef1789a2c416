/*
 * Puts an AppModel through removals and compares the folder tree, the cleanup items, the selection
 * and the totals afterwards. Lambdas take the place of the alert, removal and measuring services:
 * they answer from a list, note the paths they were given and report sizes from the test's own
 * tree. The model changes the very nodes a test built, so results are read back through the test's
 * own pointers. What remove() starts ends later, so those tests wait on deleting() before they
 * compare; subtract() and trashProject() are checked as soon as they return.
 */
#include "CleanupFixture.h"

#include <QScopeGuard>

#include "model/Bytes.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace CleanupFixture;

namespace {

// Test paths start here instead of at a fixed folder, so the expected values hold for whichever
// home the program sees.
QString h() {
    return PathUtil::home();
}

// root (h, 1000) ─ a (600) ─ b (400) ─ c (300)
//               └ d (100)
struct Tree3 {
    FolderNodePtr root, a, b, c, d;
    // Built from the leaves up, because node() takes finished children. A folder's size includes
    // its children and may exceed their sum: the root's 1000 is 600 + 100 and 300 of its own. The
    // pointers kept here still reach a node after the model has taken it out of the tree.
    Tree3() {
        c = node(h() + "/a/b/c", 300);
        b = node(h() + "/a/b", 400, {c});
        a = node(h() + "/a", 600, {b});
        d = node(h() + "/d", 100);
        root = node(h(), 1000, {a, d});
    }
};

// Fills every optional fact, so that a test can tell which ones survive when an entry shrinks and
// which are dropped.
CleanupEntry rich(const QString& path, qint64 size) {
    CleanupEntry e = entry(path, size);
    e.label = QStringLiteral("label");
    e.detail = QStringLiteral("detail");
    e.command = QStringLiteral("rm -rf x");
    e.created = QDateTime::fromSecsSinceEpoch(1);
    e.lastUsed = QDateTime::fromSecsSinceEpoch(2);
    e.tags = {QStringLiteral("tag")};
    e.blocked = QStringLiteral("blocked");
    e.verdict = Verdict::keep;
    e.reason = QStringLiteral("reason");
    return e;
}

// Answers alerts from a list and records what was asked.
struct Answers {
    // Button indexes, used up from the front, one for each alert.
    QList<int> replies;
    QList<AlertSpec> asked;
};

// The lambda shares ownership of `answers`, so the test can read what was asked for as long as it
// likes and the model can ask for as long as it lives.
AppServices answering(const std::shared_ptr<Answers>& answers) {
    AppServices s = quietServices();
    s.alert = [answers](const AlertSpec& alert) {
        answers->asked.append(alert);
        // -1 is no button's index, so a question the test did not expect is never taken as
        // agreement to its first button.
        return answers->replies.isEmpty() ? -1 : answers->replies.takeFirst();
    };
    return s;
}

// Leaves `gitFacts` at its default; the row about a missing Git sets it afterwards.
ProjectInfo facts(int uncommitted, std::optional<int> unpushed, bool isGit, std::optional<QString> remote,
                  std::optional<int> commits) {
    ProjectInfo f;
    f.uncommitted = uncommitted;
    f.unpushed = unpushed;
    f.isGit = isGit;
    f.remote = remote;
    f.commits = commits;
    return f;
}

// Every question answered with its first button; Trash moves succeed and are
// written down.
AppServices confirmingTrash(QStringList& moved) {
    // `moved` is held by reference, so the caller's list has to outlive the services and any model
    // made from them.
    AppServices s = quietServices();
    s.alert = [](const AlertSpec&) { return 0; };
    s.moveToTrash = [&moved](const QString& p) {
        moved << p;
        return Shell::RunResult{true, QString()};
    };
    return s;
}

// Measures paths as the tree records them, until a fake removal names them (or
// a folder above them) in `gone`: the explorer's removals measure before and after.
std::function<QList<qint64>(const QStringList&)> measuredTree(const FolderNodePtr& root,
                                                              const QStringList& gone) {
    // The sizes are copied when this is built, so it has to be called before the model changes the
    // tree. `gone` is held by reference instead: once a fake removal adds a path to it, the next
    // measurement of that path gives 0, and the difference between the two is what was freed.
    return [sizes = treeSizes(root), &gone](const QStringList& paths) {
        QList<qint64> found;
        for (const QString& path : paths) {
            bool went = false;
            for (const QString& g : gone)
                went |= path == g || path.startsWith(g + '/');
            // One size for each path, in the order asked. A path the tree does not know measures
            // 0.
            found.append(went ? 0 : sizes.value(path));
        }
        return found;
    };
}

// The project item of the folder ~/code/app, 8 MB, 3 MB of it in artefacts.
CleanupItem appProject(QList<CleanupEntry> entries = {}) {
    // The item's own size is 3,000,000 but the whole folder holds 8,000,000. Trashing the project
    // has to take the larger number off the tree, so the two must differ for a test to see which
    // was used.
    CleanupItem p = item("p", std::move(entries), 3'000'000);
    p.projectRoot = h() + "/code/app";
    p.projectSize = 8'000'000;
    return p;
}

} // namespace

class BookkeepingTest : public QObject {
    Q_OBJECT

private slots:
    // Each row takes 100 bytes off at `path`. Sizes are read through the test's pointers, so a
    // node that left the tree still shows its old size: d keeps 100 in the first row although the
    // root no longer lists it.
    void subtractFromTheTree_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<qint64>>("sizes"); // root, a, b, c, d afterwards
        QTest::addColumn<QStringList>("rootChildren");
        QTest::addColumn<int>("bChildren");
        QTest::newRow("direct child of the root")
            << h() + "/d" << QList<qint64>{900, 600, 400, 300, 100} << QStringList{"a"} << 1;
        // Every folder on the way down loses the 100 bytes: root 1000 to 900, a 600 to 500, b 400
        // to 300. c itself leaves b's children and keeps its 300.
        QTest::newRow("deep node") << h() + "/a/b/c" << QList<qint64>{900, 500, 300, 300, 100}
                                   << QStringList{"a", "d"} << 0;
        // The tree has no node for the path, so d, the last one on the route, takes the loss and
        // falls from 100 to 0. It stays listed, since it is not what was removed.
        QTest::newRow("below a leaf: lowers the route, removes nothing")
            << h() + "/d/x/y" << QList<qint64>{900, 600, 400, 300, 0} << QStringList{"a", "d"} << 1;
        QTest::newRow("outside home: only the root")
            << "/opt/x" << QList<qint64>{900, 600, 400, 300, 100} << QStringList{"a", "d"} << 1;
        // "/dd" begins with the text of "/d", yet d must not be charged for it. A comparison of
        // plain text without the separator would fail here.
        QTest::newRow("a prefix that is no folder prefix")
            << h() + "/dd" << QList<qint64>{900, 600, 400, 300, 100} << QStringList{"a", "d"} << 1;
    }
    void subtractFromTheTree() {
        QFETCH(QString, path);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QStringList, rootChildren);
        QFETCH(int, bChildren);
        Tree3 t;
        AppModel model(quietServices());
        ScanResult r;
        r.root = t.root;
        // Set apart from the root's 1000, so the drop to 4900 shows that this total is corrected
        // in its own right.
        r.scannedBytes = 5000;
        model.setResult(r);
        QSignalSpy changed(&model, &AppModel::modelChanged);
        model.subtract(path, 100, false);
        QCOMPARE((QList<qint64>{t.root->size, t.a->size, t.b->size, t.c->size, t.d->size}), sizes);
        QStringList names;
        for (const auto& child : t.root->children)
            names << child->name;
        QCOMPARE(names, rootChildren);
        QCOMPARE(t.b->children.size(), bChildren);
        QCOMPARE(model.result()->scannedBytes, qint64(4900));
        // Several nodes and a total change, but listeners are told once.
        QCOMPARE(changed.count(), 1);
    }

    // Before the first scan there is nothing to correct, and no signal may suggest otherwise.
    void subtractWithoutResultDoesNothing() {
        AppModel model(quietServices());
        QSignalSpy changed(&model, &AppModel::modelChanged);
        model.subtract(h() + "/x", 1, true);
        QCOMPARE(changed.count(), 0);
    }

    // Covers the ways a removed path can meet an item: it is one of several entries, the only
    // entry, or something below an entry. Items under 1,000,000 bytes are dropped after a
    // subtraction, and the selection has to lose the same ids.
    void subtractFromItems() {
        AppModel model(quietServices());
        // Two entries, one removed: the item loses that entry's bytes.
        const CleanupItem two =
            item("two", {entry(h() + "/t/1", 2'000'000), entry(h() + "/t/2", 2'000'000)}, 4'000'000);
        // Its only entry removed: size 0, gone.
        const CleanupItem last = item("last", {entry(h() + "/l", 5'000'000)}, 5'000'000);
        // An entry above the path shrinks and loses its facts; the item shrinks the same.
        const CleanupItem above = item("above", {rich(h() + "/big", 9'000'000)}, 9'500'000);
        // Exactly one million stays; untouched but already small leaves.
        const CleanupItem edge = item("edge", {entry(h() + "/edge", 2'000'000)}, 2'000'000);
        // No path below touches this item. It leaves because a subtraction sweeps the whole list,
        // and 999,999 is one byte short of the limit.
        const CleanupItem small = item("small", {entry(h() + "/small", 10)}, 999'999);
        ScanResult r;
        r.root = node(h(), 100'000'000);
        r.items = {two, last, above, edge, small};
        model.setResult(r);
        model.setSelection({"two", "last", "above", "edge", "small"});
        QSignalSpy selectionSpy(&model, &AppModel::selectionChanged);

        // The amounts leave two at 2,000,000, last at 0, above at 6,500,000 and edge at exactly
        // 1,000,000, which is still enough to stay.
        model.subtract(h() + "/t/1", 2'000'000, true);
        model.subtract(h() + "/l", 5'000'000, true);
        model.subtract(h() + "/big/inner", 3'000'000, true);
        model.subtract(h() + "/edge/x", 1'000'000, true);

        QStringList ids;
        for (const CleanupItem& i : model.result()->items)
            ids << i.id;
        QCOMPARE(ids, QStringList({"two", "above", "edge"}));
        QCOMPARE(model.selection(), Selection({"two", "above", "edge"}));
        QVERIFY(selectionSpy.count() > 0);
        QCOMPARE(model.result()->items.at(0).size, qint64(2'000'000));
        QCOMPARE(model.result()->items.at(0).entries.size(), 1);
        const CleanupItem& shrunk = model.result()->items.at(1);
        // The item began 500,000 above its entry and still is: both lost 3,000,000, giving
        // 6,500,000 and 6,000,000.
        QCOMPARE(shrunk.size, qint64(6'500'000));
        const CleanupEntry& e = shrunk.entries.first();
        QCOMPARE(e.size, qint64(6'000'000));
        QCOMPARE(e.label, std::optional<QString>("label"));
        QCOMPARE(e.detail, std::optional<QString>("detail"));
        QCOMPARE(e.command, std::optional<QString>("rm -rf x"));
        // Label, detail and command still describe the entry. Dates, tags, the block and the
        // verdict with its reason were found for the old contents, so they go once part of those
        // is removed.
        QVERIFY(!e.created && !e.lastUsed && e.tags.isEmpty() && !e.blocked && !e.verdict && !e.reason);
        QCOMPARE(model.result()->items.at(2).size, qint64(1'000'000));

        // Never below zero: the entry stops at 0 and the item falls below a million.
        model.subtract(h() + "/big/other", 50'000'000, true);
        // The entry had only 6,000,000 left to give, so the item goes from 6,500,000 to 500,000
        // and is dropped. Taking off the full 50,000,000 would have made both negative.
        QCOMPARE(model.result()->items.size(), 2);
        QCOMPARE(model.result()->items.at(1).id, QString("edge"));
    }

    // A file removed from the explorer leaves every item that listed it, with
    // its bytes: the installers item of ~/Downloads keeps only what is left, and
    // the totals built from item sizes follow. A Trash move keeps the bytes in
    // the home (under the Trash folder) all the same.
    void anItemLosesWhatTheExplorerRemoved_data() {
        // ~/Downloads holds 870,300,000: 734,000,000 in big.iso and 136,300,000 in old. Each
        // expected value is that total less what was removed; a.deb with its 100,000,000 leaves
        // 770,300,000.
        QTest::addColumn<bool>("permanently");
        QTest::addColumn<QString>("removed"); // below ~/Downloads
        QTest::addColumn<qint64>("left");     // the item, and ~/Downloads in the tree
        QTest::newRow("a listed file, to the Trash") << false << "big.iso" << qint64(136'300'000);
        QTest::newRow("a listed file, for good") << true << "big.iso" << qint64(136'300'000);
        QTest::newRow("a listed folder") << true << "old" << qint64(734'000'000);
        QTest::newRow("a file inside a listed folder") << false << "old/a.deb" << qint64(770'300'000);
    }
    void anItemLosesWhatTheExplorerRemoved() {
        QFETCH(bool, permanently);
        QFETCH(QString, removed);
        QFETCH(qint64, left);
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // Set up before the variable is cleared, so it is put back even when a failed comparison
        // leaves the function early. Without the variable, the data folder, and the Trash in it,
        // is the default one below home.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
        qunsetenv("XDG_DATA_HOME");
        QStringList moved;
        AppServices s = confirmingTrash(moved);
        // Both ways of removing write to the same list, so one comparison of `moved` serves the
        // rows for the Trash and those for good.
        s.remove = s.moveToTrash;
        const QString dl = h() + "/Downloads";
        auto deb = node(dl + "/old/a.deb", 100'000'000);
        auto old = node(dl + "/old", 136'300'000, {deb, node(dl + "/old/b.zip", 36'300'000)});
        auto iso = node(dl + "/big.iso", 734'000'000);
        ScanResult r;
        r.root = node(h(), 900'000'000, {node(dl, 870'300'000, {iso, old})});
        r.scannedBytes = 900'000'000;
        CleanupItem installers =
            item("installers", {entry(dl + "/big.iso", 734'000'000), entry(dl + "/old", 136'300'000)},
                 870'300'000);
        // Places the item among those to review, whose list is read at the end.
        installers.safety = Safety::review;
        r.items = {installers};
        // Taken while the tree still has its full sizes; see measuredTree().
        s.quickSizes = measuredTree(r.root, moved);
        AppModel model(s);
        model.setResult(r);
        model.setSelection({"installers"});
        model.remove(removed == "big.iso" ? iso : removed == "old" ? old : deb, permanently);
        // remove() returns while the deletion is still under way. This runs the event loop until
        // it is done, and comparing earlier would read the old sizes.
        QTRY_VERIFY(!model.deleting());
        QCOMPARE(moved, QStringList{dl + "/" + removed});
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.result()->items.first().size, left);
        // What a cleanup would announce, and the review total.
        QCOMPARE(model.selectedBytes(), left);
        QCOMPARE(model.otherReviewItems().size(), 1);
        QCOMPARE(model.otherReviewItems().first().size, left);
        // The tree and the item are corrected separately, so both have to arrive at the same
        // number.
        QCOMPARE(model.result()->root->childToward(dl)->size, left);
    }

    // Most named folders are protected only themselves: ~/Library is, ~/Library/Caches is not.
    // Paths outside home are protected wherever they lie, and so is a path inside the manifests
    // folder.
    void protectedNodes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("synthetic");
        QTest::addColumn<bool>("isProtected");
        QTest::newRow("home") << h() << false << true;
        QTest::newRow("Library") << h() + "/Library" << false << true;
        QTest::newRow("ssh") << h() + "/.ssh" << false << true;
        QTest::newRow("a key inside ssh is not by this test") << h() + "/.ssh/old_key" << false << false;
        QTest::newRow("Caches inside Library") << h() + "/Library/Caches" << false << false;
        QTest::newRow("data folder") << h() + "/.local/share" << false << true;
        QTest::newRow("gnupg") << h() + "/.gnupg" << false << true;
        QTest::newRow("keyrings") << h() + "/.local/share/keyrings" << false << true;
        QTest::newRow("Videos") << h() + "/Videos" << false << true;
        QTest::newRow("cache folder") << h() + "/.cache" << false << false;
        QTest::newRow("outside home") << "/opt/thing" << false << true;
        // The path begins with the text of the home path but is not inside it, so it must count as
        // outside.
        QTest::newRow("a sibling of home") << h() + "-other/x" << false << true;
        QTest::newRow("manifests") << h() + "/.ollama/models/manifests/x" << false << true;
        QTest::newRow("synthetic") << h() + "/x/#other" << true << true;
        QTest::newRow("ordinary") << h() + "/projects/app/node_modules" << false << false;
    }
    void protectedNodes() {
        QFETCH(QString, path);
        QFETCH(bool, synthetic);
        QFETCH(bool, isProtected);
        auto n = node(path, 1);
        n->isSynthetic = synthetic;
        // Decided from the node alone, so no model or scan result is needed.
        QCOMPARE(AppModel::isProtected(*n), isProtected);
    }

    // The two rows differ in more than wording: only deletion for good uses the critical style and
    // marks its first button as destructive. The Trash text says instead that the space comes back
    // later.
    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("permanently");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("for good") << true << int(AlertSpec::Style::critical) << "Delete “b” permanently?"
                                  << "~/a/b\n\n" + Bytes::format(400) +
                                         " will be freed right away. This can't be undone."
                                  << QStringList{"Delete", "Cancel"};
        QTest::newRow("to the Trash")
            << false << int(AlertSpec::Style::warning) << "Move “b” to the Trash?"
            << "~/a/b\n\nThe " + Bytes::format(400) + " are only freed once you empty the Trash."
            << QStringList{"Move to Trash", "Cancel"};
    }
    void deleteAsksFirst() {
        QFETCH(bool, permanently);
        QFETCH(int, style);
        QFETCH(QString, message);
        QFETCH(QString, informative);
        QFETCH(QStringList, buttons);
        auto answers = std::make_shared<Answers>();
        answers->replies = {1}; // Cancel
        AppServices s = answering(answers);
        QStringList removed;
        s.remove = [&](const QString& p) {
            removed << p;
            return Shell::RunResult{true, QString()};
        };
        // Either way of removing would be written down, so an empty list at the end shows that
        // neither ran.
        s.moveToTrash = s.remove;
        AppModel model(s);
        Tree3 t;
        ScanResult r;
        r.root = t.root;
        model.setResult(r);
        model.remove(t.b, permanently);
        QCOMPARE(answers->asked.size(), 1);
        const AlertSpec& alert = answers->asked.first();
        QCOMPARE(int(alert.style), style);
        QCOMPARE(alert.message, message);
        QCOMPARE(alert.informative, informative);
        QCOMPARE(alert.buttons, buttons);
        QCOMPARE(alert.firstIsDestructive, permanently);
        // Holds at once, without waiting: a cancelled question must not start a deletion at all.
        QVERIFY(!model.deleting());
        QVERIFY(removed.isEmpty());
        QCOMPARE(t.root->size, qint64(1000));
    }

    // Follows one confirmed deletion of b to the end. Its 400 bytes leave the root at 600, a loses
    // its only child, the item whose sole entry lay in b goes along with its selection, and the
    // free space is read again.
    void deleteRemovesAndCorrects() {
        auto answers = std::make_shared<Answers>();
        // A single reply is enough, because the calls made while the deletion runs must not ask
        // anything.
        answers->replies = {0};
        AppServices s = answering(answers);
        QStringList removed;
        s.remove = [&](const QString& p) {
            removed << p;
            return Shell::RunResult{true, QString()};
        };
        s.volumeFree = [](const QString&) { return qint64(777); };
        Tree3 t;
        // b measures 400 until the fake removal adds its path to `removed`, and 0 from then on.
        s.quickSizes = measuredTree(t.root, removed);
        AppModel model(s);
        ScanResult r;
        r.root = t.root;
        r.items = {item("in-b", {entry(h() + "/a/b/c", 2'000'000)}, 2'000'000),
                   item("elsewhere", {entry(h() + "/d", 2'000'000)}, 2'000'000)};
        model.setResult(r);
        model.setSelection({"in-b", "elsewhere"});
        // The trail leads through the folder about to go, so that both b and c below it have to be
        // cut.
        model.setTrail({t.a, t.b, t.c});
        model.remove(t.b, true);
        // Names the folder from the moment remove() returns until the work is done; that is what
        // turns away the calls below.
        QCOMPARE(model.deleting(), std::optional<QString>(h() + "/a/b"));
        // A second deletion, a project trash or a cleanup waits.
        model.remove(t.d, true);
        model.beginCleanup({item("x", {}, 1)});
        QVERIFY(!model.session());
        QTRY_VERIFY(!model.deleting());
        // Still one question: the call for d was turned away before it reached the alert, and d
        // was not removed later either.
        QCOMPARE(answers->asked.size(), 1);
        QCOMPARE(removed, QStringList{h() + "/a/b"});
        QCOMPARE(t.root->size, qint64(600));
        QCOMPARE(t.a->children.size(), 0);
        QCOMPARE(model.trail(), Trail{t.a}); // cut back to the deleted folder's parent
        QCOMPARE(model.result()->volumeFree, qint64(777));
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.selection(), Selection{"elsewhere"});
    }

    void deleteFailureIsShown() {
        auto answers = std::make_shared<Answers>();
        // The first 0 agrees to the move, the second closes the alert that reports the failure.
        answers->replies = {0, 0};
        AppServices s = answering(answers);
        s.moveToTrash = [](const QString&) {
            return Shell::RunResult{false, QStringLiteral("Permission denied")};
        };
        Tree3 t;
        // Stays empty, so d measures 100 before and after the failed move. With no difference,
        // nothing is taken off the tree.
        const QStringList nothingWent;
        s.quickSizes = measuredTree(t.root, nothingWent);
        AppModel model(s);
        ScanResult r;
        r.root = t.root;
        model.setResult(r);
        model.remove(t.d, false);
        QTRY_VERIFY(!model.deleting());
        QCOMPARE(answers->asked.size(), 2);
        QCOMPARE(answers->asked.at(1).message, QString("Couldn't move “d” to the Trash"));
        QCOMPARE(answers->asked.at(1).informative, QString("Permission denied"));
        QCOMPARE(t.root->size, qint64(1000));
        QCOMPARE(t.root->children.size(), 2);
    }

    // Two reasons to refuse, both checked before the alert: the node is protected, or a cleanup is
    // running. The second also stops trashProject().
    void deleteRefusesWithoutAsking() {
        auto answers = std::make_shared<Answers>();
        AppModel model(answering(answers));
        Tree3 t;
        ScanResult r;
        r.root = t.root;
        model.setResult(r);
        model.remove(t.root, true); // home is protected
        CleanupSession running;
        running.phase = CleanupSession::Phase::running;
        model.setSession(running);
        model.remove(t.d, true);
        model.trashProject(item("p"));
        QVERIFY(answers->asked.isEmpty());
    }

    // The text is put together from parts: the path, the size if known, a warning if something
    // could be lost, and the sentence on restoring. Each row turns some of the parts on, and
    // unknown facts leave theirs out.
    void trashProjectTexts_data() {
        QTest::addColumn<std::optional<qint64>>("projectSize");
        QTest::addColumn<std::optional<ProjectInfo>>("project");
        QTest::addColumn<QString>("informative");
        const QString restore = "\n\nYou can restore it from the Trash until you empty it.";
        QTest::newRow("no facts") << std::optional<qint64>() << std::optional<ProjectInfo>()
                                  << "~/code/app" + restore;
        QTest::newRow("size, no risk")
            << std::optional<qint64>(5'000'000) << std::optional<ProjectInfo>(facts(0, 0, true, "origin", 50))
            << "~/code/app · " + Bytes::format(5'000'000) + restore;
        // Counts of one and two in the same row check singular and plural: "1 uncommitted change"
        // but "2 unpushed commits".
        QTest::newRow("one change, two commits")
            << std::optional<qint64>() << std::optional<ProjectInfo>(facts(1, 2, true, "origin", 50))
            << "~/code/app\n\n⚠️ 1 uncommitted change, 2 unpushed commits." + restore;
        QTest::newRow("history only here")
            << std::optional<qint64>()
            << std::optional<ProjectInfo>(facts(3, std::nullopt, true, std::nullopt, 4))
            << "~/code/app\n\n⚠️ 3 uncommitted changes, no remote: the history exists only on this "
               "computer." +
                   restore;
        // A repository without commits has no history to lose, so the missing remote alone gives
        // no warning.
        QTest::newRow("no remote, no commits: no risk")
            << std::optional<qint64>()
            << std::optional<ProjectInfo>(facts(0, std::nullopt, true, std::nullopt, 0))
            << "~/code/app" + restore;
        // Once a change calls for the warning, the missing remote is named as well, even with 0
        // commits.
        QTest::newRow("a change without remote lists it anyway")
            << std::optional<qint64>()
            << std::optional<ProjectInfo>(facts(1, std::nullopt, true, std::nullopt, 0))
            << "~/code/app\n\n⚠️ 1 uncommitted change, no remote: the history exists only on this "
               "computer." +
                   restore;
        // The same numbers as in the row without risk. Only `gitFacts` differs, so zeros that Git
        // never confirmed must not pass for a clean project.
        ProjectInfo unknown = facts(0, std::nullopt, true, std::nullopt, 0);
        unknown.gitFacts = ProjectInfo::GitFacts::gitMissing;
        QTest::newRow("git missing: no claim of safety")
            << std::optional<qint64>() << std::optional<ProjectInfo>(unknown)
            << "~/code/app\n\n⚠️ Git could not tell whether its changes and commits exist anywhere "
               "else." +
                   restore;
    }
    void trashProjectTexts() {
        QFETCH(std::optional<qint64>, projectSize);
        QFETCH(std::optional<ProjectInfo>, project);
        QFETCH(QString, informative);
        auto answers = std::make_shared<Answers>();
        // No replies are given, so the question returns -1 and the test stops at its text.
        AppModel model(answering(answers));
        CleanupItem p = item("p");
        p.title = "App";
        p.projectRoot = h() + "/code/app";
        p.projectSize = projectSize;
        p.project = project;
        model.trashProject(p);
        QCOMPARE(answers->asked.size(), 1);
        QCOMPARE(int(answers->asked.first().style), int(AlertSpec::Style::warning));
        QCOMPARE(answers->asked.first().message, QString("Move “App” to the Trash?"));
        QCOMPARE(answers->asked.first().informative, informative);
        QCOMPARE(answers->asked.first().buttons, QStringList({"Move to Trash", "Cancel"}));
    }

    // The 8,000,000 of the folder leave ~/code with 1,000,000 and no child. The project's item
    // goes because its entry lay inside, and the open detail page is closed since it showed that
    // item.
    void trashProjectMovesAndCorrects() {
        QStringList moved;
        AppModel model(confirmingTrash(moved));
        auto app = node(h() + "/code/app", 8'000'000);
        auto code = node(h() + "/code", 9'000'000, {app});
        ScanResult r;
        r.root = node(h(), 10'000'000, {code});
        const CleanupItem p = appProject({entry(h() + "/code/app/node_modules", 3'000'000)});
        r.items = {p, item("other", {entry(h() + "/o", 2'000'000)}, 2'000'000)};
        model.setResult(r);
        model.setSelection({"p", "other"});
        model.setDetailID(QStringLiteral("p"));
        model.trashProject(p);
        QCOMPARE(moved, QStringList{h() + "/code/app"});
        QVERIFY(!model.detailID());
        QCOMPARE(code->size, qint64(1'000'000));
        QVERIFY(code->children.isEmpty());
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.selection(), Selection{"other"});
    }

    // What goes to the home Trash stays in the home folder, in the Trash's own
    // folder: the home's total and the scanned total stay true. Deleting for
    // good frees the bytes.
    void aTrashMoveKeepsTheBytesInTheHome_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<qint64>("total");       // home and scanned total afterwards
        QTest::addColumn<qint64>("trashFolder"); // ~/.local/share/Trash afterwards
        // The Trash folder starts at 1,000,000. A move adds the 8,000,000 of the app to it and the
        // home stays at 20,000,000; deleting for good leaves the Trash alone and lowers the home
        // to 12,000,000.
        QTest::newRow("explorer, to the Trash") << "trash" << qint64(20'000'000) << qint64(9'000'000);
        QTest::newRow("project to the Trash") << "project" << qint64(20'000'000) << qint64(9'000'000);
        QTest::newRow("explorer, for good") << "delete" << qint64(12'000'000) << qint64(1'000'000);
    }
    void aTrashMoveKeepsTheBytesInTheHome() {
        QFETCH(QString, how);
        QFETCH(qint64, total);
        QFETCH(qint64, trashFolder);
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
        qunsetenv("XDG_DATA_HOME");
        QStringList moved;
        AppServices s = confirmingTrash(moved);
        s.remove = s.moveToTrash;
        const QString share = h() + "/.local/share";
        // The moved bytes can only be shown in the tree if it already has nodes for the Trash and
        // its files folder.
        auto trash = node(share + "/Trash", 1'000'000, {node(share + "/Trash/files", 1'000'000)});
        auto app = node(h() + "/code/app", 8'000'000);
        ScanResult r;
        r.root = node(h(), 20'000'000,
                      {node(h() + "/code", 10'000'000, {app}),
                       node(h() + "/.local", 1'000'000, {node(share, 1'000'000, {trash})})});
        r.scannedBytes = 20'000'000;
        r.items = {appProject()};
        s.quickSizes = measuredTree(r.root, moved);
        AppModel model(s);
        model.setResult(r);
        if (how == "project")
            model.trashProject(appProject());
        else
            model.remove(app, how == "delete");
        QTRY_VERIFY(!model.deleting());
        QCOMPARE(moved, QStringList{h() + "/code/app"});

        QCOMPARE(model.result()->root->size, total);
        QCOMPARE(model.result()->scannedBytes, total);
        // The same in every row: the app's 8,000,000 leave ~/code, wherever they go next.
        QCOMPARE(model.result()->root->childToward(h() + "/code")->size, qint64(2'000'000));
        QCOMPARE(trash->size, trashFolder);
        // Moved files land in Trash/files, so that node grows with the Trash, as does the data
        // folder above.
        QCOMPARE(trash->children.first()->size, trashFolder);
        QCOMPARE(model.result()->root->childToward(share)->size, trashFolder);
    }

    // Handed the result's own item: the bookkeeping changes the list it lives
    // in (the small item before it leaves), and only this project goes.
    void trashProjectWithTheResultsOwnItem() {
        QStringList moved;
        AppModel model(confirmingTrash(moved));
        {
            // The result must be gone before the call. Qt lists share their data between copies,
            // so a living `r` would keep the old items in memory and hide a read of an item the
            // model has already dropped.
            ScanResult r;
            r.root = node(h(), 20'000'000, {node(h() + "/code", 9'000'000)});
            // With 500,000 bytes this item is dropped by the size limit, which moves the ones
            // behind it forward. A reference to the second place would then find b where the
            // project was.
            r.items = {item("small", {entry(h() + "/s", 500'000)}, 500'000), appProject(),
                       item("b", {entry(h() + "/b", 2'000'000)}, 2'000'000),
                       item("c", {entry(h() + "/c", 2'000'000)}, 2'000'000)};
            model.setResult(r);
        }
        model.setSelection({"small", "p", "b", "c"});
        // Passes a reference into the very list that is about to change.
        model.trashProject(model.result()->items.at(1));
        QCOMPARE(moved, QStringList{h() + "/code/app"});
        QStringList left;
        for (const CleanupItem& i : model.result()->items)
            left << i.id;
        QCOMPARE(left, QStringList({"b", "c"}));
        QCOMPARE(model.selection(), Selection({"b", "c"}));
        QCOMPARE(model.result()->root->size, qint64(12'000'000));
    }

    // The question runs its own event loop, in which the caller's item may
    // change or go; what is moved and corrected is the item as it was asked about.
    void trashProjectKeepsNoCallerItemAcrossTheQuestion() {
        auto held = std::make_shared<CleanupItem>(appProject());
        QStringList moved;
        AppServices s = confirmingTrash(moved);
        // Replaces the caller's item while the question is open, then agrees. If the model read
        // the item again afterwards, it would move ~/elsewhere and take the item "other" out of
        // the list.
        s.alert = [held](const AlertSpec&) {
            *held = item("other", {}, 1);
            held->projectRoot = h() + "/elsewhere";
            return 0;
        };
        AppModel model(s);
        ScanResult r;
        r.root = node(h(), 20'000'000, {node(h() + "/code", 9'000'000)});
        r.items = {*held, item("other", {entry(h() + "/o", 2'000'000)}, 2'000'000)};
        model.setResult(r);
        model.setSelection({"p", "other"});
        model.trashProject(*held);
        QCOMPARE(moved, QStringList{h() + "/code/app"});
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.result()->items.first().id, QString("other"));
        // The selection loses the project that was asked about and not the id the caller's item
        // has by now.
        QCOMPARE(model.selection(), Selection{"other"});
        QCOMPARE(model.result()->root->size, qint64(12'000'000));
    }

    // The refusal comes after the question: the user agrees, and the home folder is still not
    // handed to the Trash service.
    void trashProjectRefusesHome() {
        auto answers = std::make_shared<Answers>();
        answers->replies = {0, 0};
        AppServices s = answering(answers);
        bool called = false;
        s.moveToTrash = [&](const QString&) {
            called = true;
            return Shell::RunResult{true, QString()};
        };
        AppModel model(s);
        CleanupItem p = item("dotfiles");
        p.projectRoot = h();
        model.trashProject(p);
        QVERIFY(!called);
        QCOMPARE(answers->asked.size(), 2); // the question, then the failure
    }
};

// Runs with a core application and no display, which is enough here: alerts are answered by
// lambdas, and the waits need only an event loop.
QTEST_GUILESS_MAIN(BookkeepingTest)
#include "tst_bookkeeping.moc"
