/*
 * Turns the sizes measured by the walk into the folder tree that is shown. Nodes are found or made
 * by path from the home node down, then pruned, ordered, branded and classified in place, so the
 * returned tree and `measured` are the same nodes. Items must be built first, because their
 * entries supply the categories, safety levels and brands, which are matched to nodes by full
 * path.
 */
#include "scanner/FolderTree.h"

#include "scanner/DiskScanner.h"
#include "scanner/ScanDriver.h"
#include "scanner/SizeOrder.h"

#include <algorithm>
#include <functional>

// Largest first; at equal size folders precede files, then names decide, so equal sizes don't
// leave the order to the walk's timing.
void FolderTree::sortChildren(FolderChildren& children) {
    children.sort([](const FolderNodePtr& a, const FolderNodePtr& b) {
        if (a->size != b->size) return a->size > b->size;
        if (a->isFile != b->isFile) return !a->isFile;
        return a->name < b->name;
    });
}

// Sums sizes per category. The strict comparison lets the category listed earlier in `allCases()`
// win a tie, and starting at -1 lets one that totals 0 still win; no children gives `other`.
Category FolderTree::dominantCategory(const QList<FolderNodePtr>& children) {
    QHash<Category, qint64> totals;
    for (const auto& child : children)
        totals[child->category] += child->size;
    Category best = Category::other;
    qint64 bestTotal = -1;
    for (Category c : CategoryInfo::allCases())
        if (totals.contains(c) && totals.value(c) > bestTotal) {
            best = c;
            bestTotal = totals.value(c);
        }
    return best;
}

QString FolderTree::resolveKey(const QString& key, const QString& home) {
    return ScanDriver::resolve(key, home);
}

namespace {

// Linear search among direct children; the pointer is borrowed from the node's child list.
FolderNode* childNamed(const FolderNode& node, QStringView name) {
    for (const FolderNodePtr& child : node.children)
        if (child->name == name) return child.get();
    return nullptr;
}

} // namespace

FolderNode* DiskScanner::measuredFolder(const QString& path) const {
    // The slash keeps a sibling such as /home/ab from passing as a folder inside /home/a, and the
    // check makes the `sliced` call below valid.
    if (!measured || !(path == home || path.startsWith(home + QLatin1Char('/')))) return nullptr;
    FolderNode* node = measured.get();
    for (const QStringView part : QStringView(path).sliced(home.size()).tokenize(u'/', Qt::SkipEmptyParts))
        if (!(node = childNamed(*node, part))) return nullptr;
    return node;
}

// Only the last node gets `size`. Folders made on the way stay at 0 and existing ancestors are not
// raised, so they need sizes of their own: `buildTree` drops a folder of size 0 with everything
// below it.
FolderNode* DiskScanner::measure(const QString& path, qint64 size, bool isFile) {
    if (!(path == home || path.startsWith(home + QLatin1Char('/')))) return nullptr;
    if (!measured) measured = FolderNode::make(home, QStringLiteral("Home"), 0, false);
    FolderNode* node = measured.get();
    const QList<QStringView> parts = QStringView(path).sliced(home.size()).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        FolderNode* next = childNamed(*node, parts[i]);
        if (!next) {
            node->children.append(
                FolderNode::makeChild(*node, parts[i].toString(), 0, isFile && i + 1 == parts.size()));
            next = node->children.constLast().get();
        }
        node = next;
    }
    node->size = size;
    return node;
}

FolderNodePtr DiskScanner::buildTree(const QList<CleanupItem>& items) {
    QHash<QString, Safety> safetyByPath;
    QHash<QString, Category> categoryByPath;
    QHash<QString, Brand> brandByPath;
    QHash<QString, Category> rootsByPath;
    const QStringList ollamaPaths = expanded.value(QStringLiteral("ollama"));

    for (const CleanupItem& item : items)
        for (const CleanupEntry& entry : item.entries) {
            // All entries of the Ollama item share the store's first path as key, since they stand
            // for models rather than folders of the tree.
            const QString key = item.id == QLatin1String("ollama") && !ollamaPaths.isEmpty()
                                    ? ollamaPaths.first()
                                    : entry.path;
            // When items share a path, the last one sets safety and category, but the first one
            // sets the brand.
            safetyByPath[key] = item.safety;
            categoryByPath[key] = item.category;
            if (!brandByPath.contains(key)) brandByPath[key] = item.brand;
        }
    // Sorted keys, so two keys naming one folder resolve the same way every time.
    QStringList brandKeys = rules.folderBrands.keys();
    brandKeys.sort();
    // Assigned without a check, so a brand from the rules replaces one taken from an item.
    for (const QString& key : brandKeys)
        brandByPath[FolderTree::resolveKey(key, home)] = rules.folderBrands.value(key);
    QStringList rootKeys = rules.categoryRoots.keys();
    rootKeys.sort();
    for (const QString& key : rootKeys)
        rootsByPath[FolderTree::resolveKey(key, home)] = rules.categoryRoots.value(key);

    // The walk's nodes become the tree in place: empty folders and files go with
    // their subtrees, the rest are ordered and branded.
    std::function<void(FolderNode&)> build = [&](FolderNode& node) {
        FolderChildren& children = node.children;
        // Pruning comes before the descent, so dropped subtrees are never visited. Later lookups
        // through `measuredFolder` no longer find them.
        children.removeIf([](const FolderNodePtr& child) { return child->size <= 0; });
        for (const FolderNodePtr& child : children)
            if (!child->isFile) build(*child);
        FolderTree::sortChildren(children);
        if (children.size() < children.capacity()) children.squeeze();
        if (!brandByPath.isEmpty()) {
            const auto brand = brandByPath.constFind(node.path());
            if (brand != brandByPath.cend()) node.brand = *brand;
        }
    };
    if (!measured) measured = FolderNode::make(home, QStringLiteral("Home"), 0, false);
    FolderNodePtr root = measured;
    build(*root);

    // The Ollama store's folder becomes one node per model, scaled to the measured size.
    auto ollama = std::find_if(items.begin(), items.end(),
                               [](const CleanupItem& i) { return i.id == QLatin1String("ollama"); });
    if (ollama != items.end() && !ollama->entries.isEmpty() && ollama->entries.first().label) {
        const QString dotOllama = home + QStringLiteral("/.ollama");
        auto holder = std::find_if(root->children.begin(), root->children.end(),
                                   [&](const FolderNodePtr& n) { return n->path() == dotOllama; });
        if (holder != root->children.end()) {
            qint64 total = 0;
            for (const auto& e : ollama->entries)
                total += e.size;
            // Entry sizes may add up to more than the item occupies. With entries of 6 GB and 4 GB
            // and an item of 8 GB the ratio is 0.8, giving nodes of 4.8 GB and 3.2 GB; the cap at
            // 1.0 means they are never scaled up.
            const double ratio = total <= 0 ? 1.0 : std::min(1.0, double(ollama->size) / double(total));
            QList<FolderNodePtr> children;
            for (const auto& e : ollama->entries) {
                auto model = FolderNode::make(e.path, e.label.value_or(QString()),
                                              qint64(double(e.size) * ratio), true);
                // Set before `classify` runs, which keeps a safety level already present and a
                // category other than `other`.
                model->category = Category::ai;
                model->safety = Safety::review;
                children.append(model);
            }
            // The model nodes replace the "models" folder; keeping both would show the same bytes
            // twice.
            for (const auto& c : (*holder)->children)
                if (c->path() != dotOllama + QStringLiteral("/models")) children.append(c);
            (*holder)->children = children;
            FolderTree::sortChildren((*holder)->children);
        }
    }

    // Safety is settled before the descent because children inherit it, the category after it
    // because a folder may take it from its children.
    std::function<void(const FolderNodePtr&, std::optional<Category>, std::optional<Safety>)> classify =
        [&](const FolderNodePtr& node, std::optional<Category> inheritedCategory,
            std::optional<Safety> inheritedSafety) {
            const QString path = node->path();
            std::optional<Category> own;
            if (categoryByPath.contains(path))
                own = categoryByPath.value(path);
            else if (projects.contains(path))
                own = Category::code;
            std::optional<Category> passed = own;
            // A category root only passes its category down: a root folder that has children still
            // gets the dominant category among them, while a leaf takes the passed one directly.
            if (!passed && rootsByPath.contains(path)) passed = rootsByPath.value(path);
            if (!passed) passed = inheritedCategory;
            if (!node->safety) {
                if (safetyByPath.contains(path))
                    node->safety = safetyByPath.value(path);
                else
                    node->safety = inheritedSafety;
            }
            for (const auto& child : node->children)
                classify(child, passed, node->safety);
            if (own)
                node->category = *own;
            else if (node->category != Category::other)
                return;
            else if (node->children.isEmpty())
                node->category = passed.value_or(Category::other);
            else
                node->category = FolderTree::dominantCategory(node->children);
        };
    classify(root, std::nullopt, std::nullopt);
    return root;
}
