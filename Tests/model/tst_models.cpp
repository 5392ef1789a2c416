/*
 * Tests the model's cleanup rules and its folder tree: when an entry counts as idle, which verdict
 * a project gets, how an item narrows to chosen entries, and how nodes know their paths. Table
 * rows come from the _data slots, while the other slots build small objects by hand. The idle rows
 * are measured from one fixed instant handed to Clock. The tree slots build nodes with make(),
 * which takes a full path, and makeChild(), which takes a parent and a name, then check lookup and
 * lifetime through shared pointers.
 */
#include "model/Models.h"
#include "platform/Clock.h"

#include <QtTest>

class TestModels : public QObject {
    Q_OBJECT
private slots:
    void idle_data();
    void idle();
    void projectVerdict_data();
    void projectVerdict();
    void removesPaths();
    void only();
    void rawValues();
    void childPaths();
    void childToward_data();
    void childToward();
    void nodeOutlivesItsParent_data();
    void nodeOutlivesItsParent();
};

namespace {
// A fixed instant in UTC, so that adding seconds never crosses a daylight-saving change.
const QDateTime fixedNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
}

void TestModels::idle_data() {
    // Both age columns are seconds before fixedNow. -1 leaves the date unset, so an age of exactly
    // -1 can't be tested.
    QTest::addColumn<qint64>("lastUsedAgo");
    QTest::addColumn<qint64>("createdAgo");
    QTest::addColumn<bool>("expected");
    const qint64 tenDays = 10 * 86400;
    // The threshold is inclusive: 864000 seconds ago is idle after ten days, 863999 is not.
    QTest::newRow("exactly-threshold") << tenDays << qint64(-1) << true;
    QTest::newRow("one-second-short") << tenDays - 1 << qint64(-1) << false;
    QTest::newRow("no-dates") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("created-only") << qint64(-1) << tenDays + 5 << true;
    // The creation date counts when there is no last use. Here the entry was used 5 seconds ago,
    // so its age of 30 days does not matter.
    QTest::newRow("lastUsed-wins-over-created") << qint64(5) << tenDays * 3 << false;
    // A negative age puts the last use ten days after now, which must not pass as idle.
    QTest::newRow("future") << -tenDays << qint64(-1) << false;
}

void TestModels::idle() {
    QFETCH(qint64, lastUsedAgo);
    QFETCH(qint64, createdAgo);
    QFETCH(bool, expected);
    // idle() takes the present from Clock. Without the pinned time the results would depend on the
    // day the test runs.
    Clock::setNow([] { return fixedNow; });
    CleanupEntry e;
    if (lastUsedAgo != -1) e.lastUsed = fixedNow.addSecs(-lastUsedAgo);
    if (createdAgo != -1) e.created = fixedNow.addSecs(-createdAgo);
    QCOMPARE(e.idle(10), expected);
    Clock::setNow({});
}

void TestModels::projectVerdict_data() {
    QTest::addColumn<bool>("hasRemote");
    QTest::addColumn<int>("commits"); // -1: absent
    QTest::addColumn<bool>("aiTouched");
    QTest::addColumn<int>("expected");
    QTest::newRow("remote-10-commits") << true << 10 << false << int(Verdict::keep);
    // Up to 10 commits with a remote, AI commits turn keep into safe. From 11 commits on the
    // verdict is review with or without them.
    QTest::newRow("remote-10-commits-ai") << true << 10 << true << int(Verdict::safe);
    QTest::newRow("remote-11-commits") << true << 11 << false << int(Verdict::review);
    QTest::newRow("remote-11-commits-ai") << true << 11 << true << int(Verdict::review);
    // The count stays unset here, and an unknown count gives keep.
    QTest::newRow("remote-no-count") << true << -1 << false << int(Verdict::keep);
    // Without a remote the number of commits has no effect: even 500 give keep.
    QTest::newRow("no-remote-many") << false << 500 << false << int(Verdict::keep);
}

void TestModels::projectVerdict() {
    QFETCH(bool, hasRemote);
    QFETCH(int, commits);
    QFETCH(bool, aiTouched);
    QFETCH(int, expected);
    ProjectInfo p;
    if (hasRemote) p.remote = QStringLiteral("git@example.invalid:a/b.git");
    if (commits >= 0) p.commits = commits;
    if (aiTouched) p.aiCommits = 1;
    QCOMPARE(int(p.verdict()), expected);
}

void TestModels::removesPaths() {
    CleanupItem item;
    // An item with neither entries nor a command of its own counts as removing paths.
    QVERIFY(item.removesPaths());
    CleanupEntry rm;
    rm.path = "/a";
    rm.command = QStringLiteral("rm -rf \"/a\"");
    item.entries = {rm};
    QVERIFY(item.removesPaths());
    // A command on the item itself decides the answer, even though its entry is still a plain rm.
    item.command = ToolCommand{QStringLiteral("docker"), QStringLiteral("docker system prune"), {}};
    QVERIFY(!item.removesPaths());
    // Clearing the command makes the last check depend on the entries alone, where a single one
    // that does not delete its path is enough for false.
    item.command.reset();
    CleanupEntry other;
    other.path = "/b";
    other.command = QStringLiteral("docker rm x");
    item.entries.append(other);
    QVERIFY(!item.removesPaths());
}

void TestModels::only() {
    CleanupItem item;
    item.id = "caches";
    item.size = 999;
    item.command = ToolCommand{{}, QStringLiteral("echo hi"), {}};
    CleanupEntry a{.path = "/a", .label = QStringLiteral("x"), .size = 10};
    CleanupEntry b{.path = "/b", .size = 5};
    CleanupEntry blocked{.path = "/c", .size = 7, .blocked = QStringLiteral("in use")};
    item.entries = {a, b, blocked};

    // The blocked entry sits in the middle on purpose: it must vanish without leaving an extra "|"
    // in the id or its 7 bytes in the size.
    const CleanupItem narrowed = item.only({a, blocked, b});
    // The new id is the old one, "#", then path plus label of each kept entry joined by "|": "/a"
    // with "x", then "/b" without a label. The size is summed anew as 10 + 5, and the old 999 is
    // dropped.
    QCOMPARE(narrowed.id, QStringLiteral("caches#/ax|/b"));
    QCOMPARE(narrowed.size, qint64(15));
    QCOMPARE(narrowed.entries.size(), 2);
    // The command acts for the whole item, so keeping it would reach beyond the chosen entries.
    QVERIFY(!narrowed.command);
    QCOMPARE(item.entries.size(), 3); // the original is untouched

    const CleanupItem empty = item.only({blocked});
    QCOMPARE(empty.id, QStringLiteral("caches#"));
    QCOMPARE(empty.size, qint64(0));
    QVERIFY(empty.entries.isEmpty());
}

void TestModels::rawValues() {
    QVERIFY(!CategoryInfo::fromRaw("Media"));
    QVERIFY(!CategoryInfo::fromRaw(""));
    QCOMPARE(*CategoryInfo::fromRaw("containers"), Category::containers);
    QVERIFY(!VerdictInfo::fromRaw(3));
    // 2 is a known raw verdict and 3 is not. Unknown values give an empty optional, so callers
    // must check before dereferencing.
    QCOMPARE(*VerdictInfo::fromRaw(2), Verdict::keep);
    QCOMPARE(FolderNode("/x", "x", 0, false).category, Category::other);
    QCOMPARE(CategoryInfo::color(Category::code).rgb, 0x7C6FF0u);
    QCOMPARE(CategoryInfo::label(Category::sdks), QStringLiteral("iOS & Android"));
}

// A child made from a parent and a name reports the parent's path, a slash and its name, and this
// nests: /home/u, then café, then a.iso. The root's display name "Home" does not enter the path.
void TestModels::childPaths() {
    const auto root = FolderNode::make("/home/u", "Home", 10, false);
    root->children.append(FolderNode::makeChild(*root, "caf\u00e9", 6, false));
    const FolderNodePtr folder = root->children.first();
    folder->children.append(FolderNode::makeChild(*folder, "a.iso", 4, true));
    const FolderNodePtr file = folder->children.first();
    QCOMPARE(root->path(), QString("/home/u"));
    QCOMPARE(root->name, QString("Home"));
    QCOMPARE(folder->path(), QString("/home/u/caf\u00e9"));
    QCOMPARE(file->path(), QString("/home/u/caf\u00e9/a.iso"));
    QCOMPARE(file->id(), file->path());
    QCOMPARE(file->name, QString("a.iso"));
    QVERIFY(file->isFile);
    // A node made with a path keeps that path wherever it hangs.
    folder->children.append(FolderNode::make("/elsewhere/model", "model", 1, true));
    QCOMPARE(folder->children.last()->path(), QString("/elsewhere/model"));
}

void TestModels::childToward_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("child"); // the child's path; empty for none
    QTest::newRow("child itself") << "/h/ab"
                                  << "/h/ab";
    QTest::newRow("below a child") << "/h/ab/c/d"
                                   << "/h/ab";
    // "ab" is also a textual prefix of this target and comes first among the children, so a bare
    // startsWith would return the wrong one.
    QTest::newRow("name is a prefix of another") << "/h/abc"
                                                 << "/h/abc";
    QTest::newRow("longer name only") << "/h/a"
                                      << "";
    // The node is not its own child, so there is no step to take.
    QTest::newRow("node itself") << "/h"
                                 << "";
    QTest::newRow("outside the node") << "/hx/ab"
                                      << "";
    // Children are matched by their own paths. This one lies outside /h and is still found.
    QTest::newRow("child with a path of its own") << "/elsewhere/model/f"
                                                  << "/elsewhere/model";
    QTest::newRow("empty") << ""
                           << "";
}

void TestModels::childToward() {
    QFETCH(QString, target);
    QFETCH(QString, child);
    const auto root = FolderNode::make("/h", "Home", 10, false);
    for (const char* name : {"ab", "abc"})
        root->children.append(FolderNode::makeChild(*root, name, 1, false));
    root->children.append(FolderNode::make("/elsewhere/model", "model", 1, false));
    const FolderNodePtr found = root->childToward(target);
    // No match is a null pointer. It becomes a null QString, which compares equal to the empty
    // text in the table.
    QCOMPARE(found ? found->path() : QString(), child);
}

void TestModels::nodeOutlivesItsParent_data() {
    // Depth of the node that is held on to: 1 for /h/a, 2 for /h/a/b.
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("heldByAnotherNode");
    QTest::addColumn<QString>("path");
    QTest::newRow("child") << 1 << false << "/h/a";
    QTest::newRow("grandchild") << 2 << false << "/h/a/b";
    QTest::newRow("grandchild held by another node") << 2 << true << "/h/a/b";
}

// Views keep nodes after a new scan replaced the tree, or after a cleanup took
// a folder out of its parent: such a node must still name its folder.
void TestModels::nodeOutlivesItsParent() {
    QFETCH(int, kept);
    QFETCH(bool, heldByAnotherNode);
    QFETCH(QString, path);
    auto root = FolderNode::make("/h", "Home", 3, false);
    root->children.append(FolderNode::makeChild(*root, "a", 2, false));
    FolderNodePtr a = root->children.first();
    a->children.append(FolderNode::makeChild(*a, "b", 1, false));
    a->children.first()->children.append(FolderNode::makeChild(*a->children.first(), "c", 1, true));
    FolderNodePtr node = kept == 1 ? a : a->children.first();
    // Drops the extra reference to the middle folder. Otherwise it would outlive the tree in the
    // grandchild rows and the test would prove nothing.
    a.reset();
    FolderNodePtr holder;
    if (heldByAnotherNode) {
        // The second holder has a path of its own, yet the node must go on reporting /h/a/b and
        // not a path below /h/a/#rest.
        holder = FolderNode::make("/h/a/#rest", "Other", 1, false);
        holder->children = {node};
        node.reset();
    }
    // A raw pointer owns nothing, so after the reset below the node lives through node or holder
    // alone.
    const FolderNode* raw = heldByAnotherNode ? holder->children.first().get() : node.get();
    root.reset();
    QCOMPARE(raw->path(), path);
    // The kept node's children must still resolve as well: c below the grandchild gives /h/a/b/c
    // with the root already released.
    QCOMPARE(raw->children.first()->path(), path + "/" + raw->children.first()->name);
}

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
