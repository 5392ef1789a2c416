/*
 * Checks how scan results turn into cleanup items. Instead of running a scan, the tests fill the
 * scanner's own maps and lists (paths, sizes, artifacts, projects, packs, installers, large files)
 * by hand, then call artifactItems for the items made from artifacts and projects, or buildItems
 * for the final list with size floors and ordering applied. Paths that only need to be named exist
 * in memory alone, while tests that look at file contents, folder listings or dates first write
 * real files.
 */
#include "Fixture.h"
#include "model/Catalog.h"
#include "model/PathUtil.h"
#include "scanner/ArtifactItems.h"
#include "scanner/CatalogItems.h"
#include "scanner/DiskScanner.h"
#include "scanner/ProjectItems.h"

#include <QtTest>

namespace {

using Fixture::find;
using Fixture::location;

// Keeps the order of the items, so comparing the result with a list checks the order as well as
// the membership.
QStringList ids(const QList<CleanupItem>& items) {
    QStringList out;
    for (const auto& item : items)
        out << item.id;
    return out;
}

} // namespace

// Each test gets a fresh scanner, but h is shared, and folders that one test creates below it are
// still there for the next. Tests that write to disk therefore use paths that do not disturb each
// other.
class ItemsTest : public QObject {
    Q_OBJECT
    const QString h = PathUtil::home();

    // The rules hold just the locations passed in, so no catalogue item appears that a test did
    // not ask for. The key a test uses in expanded has to equal the id of a location for its paths
    // to end up in that item.
    DiskScanner scanner(QList<KnownLocation> locations = {}) {
        Rules rules;
        rules.locations = locations;
        return DiskScanner(h, true, rules);
    }

private slots:
    void catalogueFloor_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("listed");
        QTest::newRow("one byte short") << 19'999'999LL << false;
        QTest::newRow("exactly the floor") << 20'000'000LL << true;
    }
    // The floor applies to the sum of the entries: 19,999,000 + 1,000 = 20,000,000 is listed, one
    // byte less is not. The third path has no entry in sizes and is left out, which is why two
    // entries remain.
    void catalogueFloor() {
        QFETCH(qint64, size);
        QFETCH(bool, listed);
        auto s = scanner({location("npm")});
        s.expanded["npm"] = {h + "/.npm/a", h + "/.npm/b", h + "/.npm/unmeasured"};
        s.sizes[h + "/.npm/a"] = size - 1000;
        s.sizes[h + "/.npm/b"] = 1000;
        const auto items = s.buildItems();
        QCOMPARE(find(items, "npm") != nullptr, listed);
        if (listed) {
            QCOMPARE(find(items, "npm")->entries.size(), 2);
            QCOMPARE(find(items, "npm")->hint, QString("~/.npm/a"));
            QVERIFY(!find(items, "npm")->needsAdmin);
        }
    }

    void nestedCatalogueChildrenAreSubtractedOnce() {
        auto s = scanner({location("outer", {}, true), location("inner")});
        const QString outer = h + "/Library/Caches";
        s.expanded["outer"] = {outer};
        s.expanded["inner"] = {outer + "/a", outer + "/a/deeper", outer + "/b"};
        // All four catalogue paths go in here, the outer one too, so that the subtraction has to
        // pick out the ones lying below outer by itself.
        s.interest = {outer, outer + "/a", outer + "/a/deeper", outer + "/b"};
        s.sizes = {{outer, 100'000'000},
                   {outer + "/a", 30'000'000},
                   {outer + "/a/deeper", 10'000'000},
                   {outer + "/b", 5'000'000}};
        // Only a (30,000,000) and b (5,000,000) are taken off. The bytes of a/deeper are already
        // part of a, so subtracting it as well would give 45,000,000 and leave outer with
        // 55,000,000 instead of 65,000,000.
        QCOMPARE(s.nestedKnownSize(outer), 35'000'000);
        const auto items = s.buildItems();
        QCOMPARE(find(items, "outer")->size, 65'000'000);
        // Without the flag the subfolder counts in both of its entries.
        QCOMPARE(find(items, "inner")->size, 45'000'000);
    }

    void entryOutsideHomeNeedsAdmin() {
        auto s = scanner({location("sys")});
        s.expanded["sys"] = {"/opt/tool/cache"};
        s.sizes["/opt/tool/cache"] = 50'000'000;
        const auto items = s.buildItems();
        QVERIFY(find(items, "sys")->needsAdmin);
        QCOMPARE(find(items, "sys")->hint, QString("/opt/tool/cache"));
    }

    // ~/.docker/conf* passes the path policy as a glob; what it matches on
    // disk may still be a credentials file.
    void globMatchesOfCredentialsAreDropped() {
        auto s = scanner({location("docker-conf")});
        s.expanded["docker-conf"] = {h + "/.docker/config.json", h + "/.docker/contexts"};
        // Each of the two sizes passes the floor by itself, so a missing entry cannot be put down
        // to its size. The item's total has to fall to 25,000,000, not stay at the combined
        // 55,000,000.
        s.sizes[h + "/.docker/config.json"] = 30'000'000;
        s.sizes[h + "/.docker/contexts"] = 25'000'000;
        const auto items = s.buildItems();
        QVERIFY(find(items, "docker-conf"));
        QCOMPARE(find(items, "docker-conf")->entries.size(), 1);
        QCOMPARE(find(items, "docker-conf")->entries.first().path, h + "/.docker/contexts");
        QCOMPARE(find(items, "docker-conf")->size, 25'000'000);
    }

    void ollamaModelsReplacePathEntries() {
        QTemporaryDir tmp;
        const QString store = tmp.path() + "/models";
        // Writes a manifest in the JSON form the model list is read from. The empty write creates
        // the folders, and f closes at the end of each call, which puts the text on disk before
        // buildItems reads it. The layer whose size is a string and the bare 7 must add nothing to
        // the total and must not spoil the rest.
        auto manifest = [&](const QString& rel, qint64 layer, qint64 config) {
            Fixture::write(store + "/manifests/" + rel, 0);
            QFile f(store + "/manifests/" + rel);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QString(R"({"layers":[{"size":%1},{"size":"x"},7],"config":{"size":%2}})")
                        .arg(layer)
                        .arg(config)
                        .toUtf8());
        };
        manifest("registry.ollama.ai/library/llama/8b", 6'000'000'000, 1000);
        manifest("registry.ollama.ai/someone/coder/q4", 2'000'000'000, 0);
        // This file lies where a model's folder would be, so its path has no tag part and it
        // yields no entry.
        Fixture::write(store + "/manifests/registry.ollama.ai/library/loose", 10);
        auto s = scanner({location("ollama")});
        s.expanded["ollama"] = {store};
        s.sizes[store] = 4'000'000'000;
        const auto items = s.buildItems();
        const CleanupItem* item = find(items, "ollama");
        QVERIFY(item);
        // The item keeps the measured size of the store, although its two models add up to
        // 8,000,001,000. The removal command sits on each model's entry instead of on the item.
        QCOMPARE(item->size, 4'000'000'000);
        QVERIFY(!item->command);
        QCOMPARE(item->entries.size(), 2);
        // The default registry and its library namespace are dropped from the name, while any
        // other namespace stays, as in someone/coder:q4. The size is layer plus config:
        // 6,000,000,000 + 1,000.
        QCOMPARE(item->entries[0].label, QString("llama:8b"));
        QCOMPARE(item->entries[0].size, 6'000'001'000);
        QCOMPARE(item->entries[1].label, QString("someone/coder:q4"));
        QCOMPARE(*item->entries[1].command, QString("ollama rm \"someone/coder:q4\""));
        // A foreign host is kept even where library is dropped. A path of three parts has no tag
        // and gives no name at all.
        QCOMPARE(CatalogItems::ollamaModelName("other.host/library/m/t"),
                 std::optional<QString>("other.host/m:t"));
        QCOMPARE(CatalogItems::ollamaModelName("registry.ollama.ai/library/m"), std::optional<QString>());
    }

    // A FIFO or a link to a device among the manifests is passed over at once.
    void ollamaPassesOverWhatIsNoFile() {
        QTemporaryDir tmp;
        const QString store = tmp.path() + "/models";
        const QString library = store + "/manifests/registry.ollama.ai/library";
        Fixture::write(library + "/llama/8b", 0);
        QFile f(library + "/llama/8b");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"layers":[{"size":6000000000}]})");
        // f stays in scope until the end of the test, so it is closed by hand. Otherwise the
        // manifest could still sit in the write buffer when buildItems reads the file.
        f.close();
        QDir().mkpath(library + "/fifo");
        // Opening a FIFO for reading normally waits for a writer, and none comes here. Reading
        // /dev/zero to its end would not finish either, so a scanner that opened and read them
        // would hang instead of failing.
        QVERIFY(mkfifo(QFile::encodeName(library + "/fifo/latest").constData(), 0644) == 0);
        QDir().mkpath(library + "/zero");
        QVERIFY(QFile::link("/dev/zero", library + "/zero/latest"));
        auto s = scanner({location("ollama")});
        s.expanded["ollama"] = {store};
        s.sizes[store] = 4'000'000'000;
        const auto items = s.buildItems();
        const CleanupItem* item = find(items, "ollama");
        QVERIFY(item);
        QCOMPARE(item->entries.size(), 1);
        QCOMPARE(item->entries[0].label, QString("llama:8b"));
    }

    void gitHistoryFloor_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("listed");
        QTest::newRow("one byte short") << 149'999'999LL << false;
        QTest::newRow("exactly the floor") << 150'000'000LL << true;
    }
    void gitHistoryFloor() {
        QFETCH(qint64, size);
        QFETCH(bool, listed);
        auto s = scanner();
        // The repository is the home folder itself, so its label, the folder that holds .git,
        // shortens to a bare ~. This floor is already applied by artifactItems, before buildItems
        // sees the item.
        s.artifacts = {{ArtifactKind::gitDir, h + "/.git", size}};
        const auto items = s.artifactItems();
        QCOMPARE(find(items, "git-history") != nullptr, listed);
        if (listed) {
            const auto& entry = find(items, "git-history")->entries.first();
            QCOMPARE(*entry.label, QString("~"));
            QVERIFY(entry.blocked);
        }
    }

    void kindItemsGatherFoldersAndHint() {
        auto s = scanner();
        s.artifacts = {{ArtifactKind::rustTarget, h + "/code/a/target", 30'000'000},
                       {ArtifactKind::rustTarget, h + "/code/b/target", 50'000'000},
                       {ArtifactKind::rustTarget, h + "/code/c/target", 40'000'000},
                       {ArtifactKind::webBuild, h + "/code/a/.next", 1000},
                       {ArtifactKind::webBuild, h + "/code/b/.vercel", 1000},
                       {ArtifactKind::webBuild, h + "/code/b/.turbo", 1000},
                       {ArtifactKind::webBuild, h + "/code/c/.nuxt", 1000}};
        // The three target folders become one item of 30 + 50 + 40 = 120 million bytes, with the
        // largest, from b, as its first entry.
        const auto items = s.artifactItems();
        const CleanupItem* rust = find(items, "rust-target");
        QCOMPARE(rust->size, 120'000'000);
        QCOMPARE(*rust->entries[0].label, QString("~/code/b"));
        QCOMPARE(rust->hint, QString("~/code/…/target"));
        // The hint replaces the differing project folders with an ellipsis and names three folders
        // in alphabetical order. The fourth, .vercel, is left out.
        QCOMPARE(find(items, "web-build")->hint, QString("~/code/…/.next, .nuxt, .turbo"));
        // The artifact item below the floor is dropped from the final list.
        const auto all = s.buildItems();
        QVERIFY(find(all, "rust-target"));
        QVERIFY(!find(all, "web-build"));
    }

    void worktreesAreCountedAndQuoted() {
        // The folder name holds a single quote, a dollar sign and double quotes, the characters
        // that would break or alter a shell command if they were pasted in unescaped.
        const QString project = Fixture::dir(h + "/code/it's $odd \"x\"");
        const QString worktrees = Fixture::dir(project + "/.claude/worktrees");
        Fixture::dir(worktrees + "/one");
        Fixture::dir(worktrees + "/two");
        Fixture::write(worktrees + "/.hidden", 10);
        auto s = scanner();
        s.artifacts = {{ArtifactKind::claudeWorktrees, worktrees, 30'000'000}};
        // The list returned by artifactItems is gone at the end of this statement, and find points
        // into it. The entry is therefore copied, not held by reference.
        const auto entry = find(s.artifactItems(), "claude-worktrees")->entries.first();
        QCOMPARE(*entry.detail, QString("Worktrees: 2"));
        // As the shell sees it, $HOME stays open to expansion, while the dollar sign and the
        // double quotes of the folder name carry a backslash. The single quote needs none inside
        // double quotes.
        const QString quoted = "\"$HOME/code/it's \\$odd \\\"x\\\"\"";
        QVERIFY2(
            entry.command->startsWith("rm -rf \"$HOME/code/it's \\$odd \\\"x\\\"/.claude/worktrees\" && ("),
            qPrintable(*entry.command));
        QVERIFY2(entry.command->contains(" p=" + quoted + "; "), qPrintable(*entry.command));
        QCOMPARE(*entry.label, PathUtil::abbreviate(project));
    }

    void projectCandidates_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("repository in code") << "/code/app" << true;
        QTest::newRow("code itself") << "/code" << false;
        QTest::newRow("Desktop/dev itself") << "/Desktop/dev" << false;
        QTest::newRow("home itself") << "" << false;
        QTest::newRow("under Library") << "/Library/x/repo" << false;
        QTest::newRow("under a hidden folder") << "/.config/repo" << false;
        QTest::newRow("inside node_modules") << "/code/a/node_modules/b" << false;
        QTest::newRow("inside Pods") << "/code/a/Pods/b" << false;
        QTest::newRow("inside a catalogue path") << "/stuff/cache/repo" << false;
        QTest::newRow("a catalogue path itself") << "/stuff/cache" << true;
    }
    // The decision rests on the path's text: /code/app is accepted though no test creates it. The
    // last argument lists the catalogue paths. A folder below one is refused, but the catalogue
    // path itself is not.
    void projectCandidates() {
        QFETCH(QString, relative);
        QFETCH(bool, candidate);
        QCOMPARE(ProjectItems::isCandidate(h + relative, h, {h + "/stuff/cache"}), candidate);
    }

    // A last part of three characters says too little and takes its parent's name along, while the
    // four of api2 stand alone. The accented name has four UTF-16 units but three visible
    // characters, so it tells the two ways of counting apart.
    void projectTitles() {
        QCOMPARE(ProjectItems::title("/h/code/shop/Web"), QString("shop/Web"));
        QCOMPARE(ProjectItems::title("/h/code/acme/ios"), QString("acme/ios"));
        QCOMPARE(ProjectItems::title("/h/code/api2"), QString("api2"));
        // Three characters, one of them an e followed by a combining accent.
        QCOMPARE(ProjectItems::title(QString::fromUtf8("/h/code/acme/te\u0301l")),
                 QString::fromUtf8("acme/te\u0301l"));
    }

    void projectsTakeTheirDependencyFolders() {
        const QString a = Fixture::dir(h + "/code/a");
        Fixture::write(a + "/yarn.lock", 10);
        Fixture::write(a + "/package.json", 10);
        const QString x = Fixture::dir(h + "/code/x");
        auto s = scanner();
        s.projects = {a, h + "/code"};
        s.measure(a, 5'000'000);
        // Each folder goes to the project around it, even from deep inside as in packages/b. The
        // one directly in home finds no project, since home is not a candidate, and yields no
        // item.
        s.artifacts = {{ArtifactKind::nodeModules, a + "/packages/b/node_modules", 2000},
                       {ArtifactKind::nodeModules, h + "/node_modules", 9000},
                       {ArtifactKind::pythonVenv, x + "/.venv", 3000}};
        const auto items = s.artifactItems();
        // Project x is found through its .venv alone, without being in projects, whereas h/code is
        // in that list but refused as a candidate. Here a comes first although its folder is the
        // smaller one, so these items are not yet sorted by size.
        QCOMPARE(ids(items), QStringList({"proj:" + a, "proj:" + x}));
        const CleanupItem& pa = items[0];
        QCOMPARE(*pa.entries.first().label, QString("packages/b/node_modules"));
        // The yarn.lock decides the brand here, and the package.json beside it does not override
        // it. Project x has neither file and falls back to the general one.
        QCOMPARE(pa.brand, Brands::yarn());
        QCOMPARE(*pa.projectSize, 5'000'000);
        QVERIFY(pa.lastTouched);
        const CleanupItem& px = items[1];
        QCOMPARE(*px.entries.first().detail, QString("Python environment"));
        QVERIFY(!px.projectSize);
        QCOMPARE(px.brand, Brands::project());

        // Without its .venv nothing leads to x any more. Project a stays, because it is in
        // projects, with a size of zero and a note in place of entries.
        s.artifacts.clear();
        const auto bare = s.artifactItems();
        QCOMPARE(bare.size(), 1);
        QCOMPARE(bare[0].size, 0);
        QVERIFY(bare[0].note.startsWith("No installed dependencies."));
        // Listed whatever its size.
        QVERIFY(find(s.buildItems(), "proj:" + a));
    }

    void tempPacks_data() {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("an hour old") << 3600LL << true;
        QTest::newRow("exactly two hours") << 7200LL << false;
        QTest::newRow("a day old") << 86'400LL << false;
    }
    void tempPacks() {
        QFETCH(qint64, age);
        QFETCH(bool, blocked);
        // The present is passed in as a fixed moment, so the limit can be tested to the second:
        // 7,200 seconds is already old enough, and less is blocked.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const auto entry = CatalogItems::packEntry(h + "/code/repo/.git/objects/pack/tmp_pack_1", 30'000'000,
                                                   now.addSecs(-age), now);
        QCOMPARE(*entry.label, QString("repo"));
        QCOMPARE(entry.blocked.has_value(), blocked);
        QCOMPARE(entry.tags, QStringList(blocked ? "Possibly in use" : "Leftover"));
        // A pack of unknown age is not blocked.
        QVERIFY(!CatalogItems::packEntry("/x/tmp_pack", 1, std::nullopt, now).blocked);
    }

    void youngPacksStillMakeAnItemOfZero() {
        // The file has just been written, so its real date makes it too young to remove. Blocked
        // bytes do not count towards the item's size, which stays at zero despite the 30,000,000
        // given below, and the item is still listed under the floor.
        const QString pack = Fixture::write(h + "/r/.git/objects/pack/tmp_pack_new", 4096);
        auto s = scanner();
        s.gitTempPacks = {{pack, 30'000'000}};
        const auto items = s.buildItems();
        const CleanupItem* item = find(items, "git-temp-packs");
        QVERIFY(item);
        QCOMPARE(item->size, 0);
        QVERIFY(item->entries.first().blocked);
    }

    void groupFloors_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("listed");
        QTest::newRow("one byte short") << 19'999'999LL << false;
        QTest::newRow("exactly the floor") << 20'000'000LL << true;
    }
    void groupFloors() {
        QFETCH(qint64, size);
        QFETCH(bool, listed);
        auto s = scanner();
        // Neither file reaches the floor alone: 19,999,999 + 1 does so only as a sum.
        s.installers = {{h + "/Downloads/a.zip", size - 1}, {h + "/Downloads/b.pkg", 1}};
        const auto items = s.buildItems();
        QCOMPARE(find(items, "installers") != nullptr, listed);
    }

    void finalOrderIsLargestFirstThenAssembly() {
        auto s = scanner({location("cat")});
        s.expanded["cat"] = {h + "/cache"};
        s.sizes[h + "/cache"] = 1'000'000'000;
        s.artifacts = {{ArtifactKind::swiftBuild, h + "/code/p/.build", 1'000'000'000}};
        s.largeFiles = {{h + "/code/big.iso", 1'000'000'000}, {h + "/code/bigger.iso", 3'000'000'000}};
        const auto items = s.buildItems();
        // The large files come first with 4,000,000,000 together. The other two tie at
        // 1,000,000,000 and keep the order in which they were assembled, catalogue before
        // artifacts, so the sort must be stable.
        QCOMPARE(ids(items), QStringList({"large-files", "cat", "swift-build"}));
        QCOMPARE(*items[0].entries[0].label, QString("bigger.iso"));
        QCOMPARE(*items[0].entries[0].detail, QString("~/code"));
    }
};

// Runs without a display. The moc include below is needed because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ItemsTest)
#include "tst_items.moc"
