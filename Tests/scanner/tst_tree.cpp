/*
 * Feeds measured paths and sizes to a DiskScanner by hand and checks the FolderNode tree that
 * buildTree() makes of them, then checks how single nodes hold names, brands and categories. The
 * scanner tests share one order: rules go in through the constructor, measure() calls and the
 * expanded or projects fields follow, and buildTree() comes last with the cleanup items. The
 * results are read through child() and names(). The other tests make nodes directly with
 * FolderNode::make and need no scanner.
 */
#include "model/Catalog.h"
#include "model/PathUtil.h"
#include "scanner/DiskScanner.h"
#include "scanner/FolderTree.h"

#include <QtTest>

namespace {

// Each path becomes an entry carrying the full size, not a share of it, so two paths would add up
// to twice the item's size. An empty list gives an item without entries, which the Ollama test
// fills itself.
CleanupItem item(const QString& id, Category category, Safety safety, const Brand& brand,
                 const QStringList& paths, qint64 size) {
    CleanupItem i;
    i.id = id;
    i.category = category;
    i.safety = safety;
    i.brand = brand;
    i.size = size;
    for (const QString& p : paths) {
        CleanupEntry e;
        e.path = p;
        e.size = size;
        i.entries.append(e);
    }
    return i;
}

// Looks at direct children only and returns null when none has the name; deeper nodes are reached
// by chaining calls.
FolderNodePtr child(const FolderNodePtr& node, const QString& name) {
    for (const auto& c : node->children)
        if (c->name == name) return c;
    return nullptr;
}

// Keeps the children's order, so comparing the result checks sorting as well as membership.
QStringList names(const FolderNodePtr& node) {
    QStringList out;
    for (const auto& c : node->children)
        out << c->name;
    return out;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after.
class TreeTest : public QObject {
    Q_OBJECT
    const QString h = "/home/u";

private slots:
    void buildsFromTheWalkTables() {
        DiskScanner s(h, true, Rules{});
        s.measure(h, 900);
        // Recorded as b before a and z.iso before c.iso, so that the expected order can come only
        // from sorting. The third argument marks a path as a file.
        s.measure(h + "/b", 300);
        s.measure(h + "/empty", 0);
        s.measure(h + "/z.iso", 300, true);
        s.measure(h + "/a", 300);
        s.measure(h + "/c.iso", 300, true);
        s.measure(h + "/b/x", 300);
        s.measure(h + "/unsized", 0); // listed, never sized
        const auto root = s.buildTree({});
        QCOMPARE(root->name, QString("Home"));
        // The children add up to 1200, yet the root keeps the 900 measured for it: sizes are not
        // summed again from below.
        QCOMPARE(root->size, 900);
        // Equal sizes: folders before files, then by name; empty and unsized folders are left out.
        QCOMPARE(names(root), QStringList({"a", "b", "c.iso", "z.iso"}));
        QVERIFY(child(root, "c.iso")->isFile);
        QCOMPARE(names(child(root, "b")), QStringList({"x"}));
    }

    // A node's name may be a view of the end of its path; it must read, compare
    // and change exactly like a string of its own.
    void nodeNamesReadAsTheirOwnStrings_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("last component") << h + "/b/x"
                                        << "x";
        // This name is not at the end of the path, so the node cannot take it from there; the
        // model label below is the same case.
        QTest::newRow("root named Home") << h << "Home";
        QTest::newRow("end of a component, not all of it") << h + "/bx"
                                                           << "x";
        QTest::newRow("model label") << h + "/.ollama/models/manifests/m"
                                     << "llama3:8b";
        QTest::newRow("whole path") << "x"
                                    << "x";
        QTest::newRow("empty") << h + "/"
                               << "";
        // The byte 0xff never occurs in valid UTF-8, so this row checks that a name which is not
        // proper text also survives in the node.
        QTest::newRow("non-UTF-8 bytes")
            << h + "/" + PathUtil::decodeName("bad\xff") << PathUtil::decodeName("bad\xff");
    }
    void nodeNamesReadAsTheirOwnStrings() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        const auto node = FolderNode::make(path, name, 1, false);
        QCOMPARE(node->path(), path);
        QCOMPARE(node->name, name);
        QCOMPARE(node->name.size(), name.size());
        // Read as a zero-terminated buffer, as file and display calls do.
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(node->name.utf16())), name);
        // Changing the copy must detach it from the node's name and path. Appending first also
        // makes index 0 valid for the empty name, which becomes "!" and then "#".
        QString changed = node->name;
        changed.append(QLatin1String("!"));
        changed[0] = u'#';
        QCOMPARE(node->name, name);
        QCOMPARE(node->path(), path);
        QCOMPARE(PathUtil::encodeName(node->name), PathUtil::encodeName(name));
    }

    void nodeBrandsAreSharedNotCopied() {
        const auto a = FolderNode::make(h + "/a", "a", 1, false);
        const auto b = FolderNode::make(h + "/b", "b", 1, false);
        QVERIFY(!a->brand);
        QCOMPARE(a->brand, std::optional<Brand>());
        a->brand = Brands::docker();
        b->brand = a->brand;
        QVERIFY(a->brand.has_value());
        // Compares addresses, not values: after the assignment both nodes refer to one Brand
        // object.
        QCOMPARE(&*a->brand, &*b->brand);
        QCOMPARE(b->brand->name, Brands::docker().name);
        QCOMPARE(b->brand, std::optional(Brands::docker()));
        QVERIFY(!(b->brand == std::optional(Brands::finder())));
        // A new brand must replace only b's reference; writing through the shared object would
        // turn a's brand into Finder too.
        b->brand = std::optional(Brands::finder());
        QCOMPARE(a->brand, std::optional(Brands::docker()));
        b->brand = std::nullopt;
        QVERIFY(!b->brand);
        const std::optional<Brand> back = a->brand;
        QCOMPARE(back, std::optional(Brands::docker()));
    }

    void itemsAndCatalogueClassifyNodes() {
        Rules rules;
        rules.folderBrands = {{"~", Brands::finder()}, {"~/tools/shared", Brands::docker()}};
        rules.categoryRoots = {{"~/tools", Category::sdks}};
        DiskScanner s(h, true, rules);
        const QString tools = h + "/tools";
        for (const auto& [path, size] :
             {std::pair{h, 1000}, std::pair{tools, 1000}, std::pair{tools + "/shared", 600},
              std::pair{tools + "/leaf", 100}, std::pair{tools + "/repo", 300},
              std::pair{tools + "/repo/src", 300}})
            s.measure(path, size);
        s.projects = {tools + "/repo"};
        // Both items claim the same folder at the same size. Category and safety are expected from
        // the second, but the brand from neither, as the folder rule for ~/tools/shared names
        // Docker.
        const QList<CleanupItem> items = {
            item("big", Category::packages, Safety::review, Brands::npm(), {tools + "/shared"}, 600),
            item("small", Category::containers, Safety::safe, Brands::yarn(), {tools + "/shared"}, 600)};
        const auto root = s.buildTree(items);
        QCOMPARE(root->brand, std::optional(Brands::finder()));
        const auto toolsNode = child(root, "tools");
        const auto shared = child(toolsNode, "shared");
        QCOMPARE(shared->category, Category::containers);
        QCOMPARE(shared->safety, std::optional(Safety::safe));
        QCOMPARE(shared->brand, std::optional(Brands::docker()));
        // No item or project covers leaf, so it falls back to the category of the ~/tools root and
        // has no safety.
        QCOMPARE(child(toolsNode, "leaf")->category, Category::sdks);
        QVERIFY(!child(toolsNode, "leaf")->safety);
        // repo lies under the same category root, but being a listed project outranks that, and
        // src below it inherits the result.
        QCOMPARE(child(toolsNode, "repo")->category, Category::code);
        QCOMPARE(child(child(toolsNode, "repo"), "src")->category, Category::code);
        // The category root takes the category of its biggest child.
        QCOMPARE(toolsNode->category, Category::containers);
        QVERIFY(!toolsNode->safety);
    }

    void categoryTiesGoToTheEarlierCategory() {
        auto a = FolderNode::make("/a", "a", 50, false);
        a->category = Category::packages;
        auto b = FolderNode::make("/b", "b", 50, false);
        b->category = Category::code;
        // Asked in both orders, so the winner of the 50 to 50 tie cannot depend on which child
        // comes first.
        QCOMPARE(FolderTree::dominantCategory({a, b}), Category::code);
        QCOMPARE(FolderTree::dominantCategory({b, a}), Category::code);
    }

    void ollamaModelsReplaceTheStore() {
        DiskScanner s(h, true, Rules{});
        const QString dot = h + "/.ollama", models = dot + "/models";
        // Marks the models folder as one whose place in the tree is taken by the entries of the
        // item with this id.
        s.expanded["ollama"] = {models};
        s.measure(h, 4'100'000'000);
        s.measure(dot, 4'100'000'000);
        s.measure(models, 4'000'000'000);
        s.measure(dot + "/logs", 100'000'000);
        CleanupItem ollama =
            item("ollama", Category::ai, Safety::review, Brands::ollama(), {}, 4'000'000'000);
        for (auto [name, size] : {std::pair{"a:1", 6'000'000'000LL}, std::pair{"b:2", 2'000'000'000LL}}) {
            CleanupEntry e;
            e.path = models + "/manifests/" + name;
            e.label = QString(name);
            e.size = size;
            ollama.entries.append(e);
        }
        const auto root = s.buildTree({ollama});
        const auto dotNode = child(root, ".ollama");
        QCOMPARE(names(dotNode), QStringList({"a:1", "b:2", "logs"}));
        // The entries claim 6 + 2 = 8 GB, but the store measures 4 GB, so each is scaled by 4/8: 6
        // becomes 3 and 2 becomes 1. The parent thus keeps its measured 4.1 GB, with 0.1 GB of
        // logs.
        QCOMPARE(child(dotNode, "a:1")->size, 3'000'000'000);
        QCOMPARE(child(dotNode, "b:2")->size, 1'000'000'000);
        QCOMPARE(child(dotNode, "a:1")->category, Category::ai);
        QCOMPARE(dotNode->size, 4'100'000'000);
    }
};

QTEST_GUILESS_MAIN(TreeTest)
#include "tst_tree.moc"
