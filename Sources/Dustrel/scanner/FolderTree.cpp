#include "scanner/FolderTree.h"

#include "scanner/DiskScanner.h"
#include "scanner/ScanDriver.h"
#include "scanner/SizeOrder.h"

#include <algorithm>
#include <functional>

void FolderTree::sortChildren(QList<FolderNodePtr>& children) {
    std::stable_sort(children.begin(), children.end(), [](const FolderNodePtr& a, const FolderNodePtr& b) {
        if (a->size != b->size) return a->size > b->size;
        if (a->isFile != b->isFile) return !a->isFile;
        return a->name < b->name;
    });
}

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

FolderNodePtr DiskScanner::buildTree(const QList<CleanupItem>& items) {
    QHash<QString, Safety> safetyByPath;
    QHash<QString, Category> categoryByPath;
    QHash<QString, Brand> brandByPath;
    QHash<QString, Category> rootsByPath;
    const QStringList ollamaPaths = expanded.value(QStringLiteral("ollama"));

    for (const CleanupItem& item : items)
        for (const CleanupEntry& entry : item.entries) {
            const QString key = item.id == QLatin1String("ollama") && !ollamaPaths.isEmpty()
                                    ? ollamaPaths.first()
                                    : entry.path;
            safetyByPath[key] = item.safety;
            categoryByPath[key] = item.category;
            if (!brandByPath.contains(key)) brandByPath[key] = item.brand;
        }
    // Sorted keys, so two keys naming one folder resolve the same way every time.
    QStringList brandKeys = rules.folderBrands.keys();
    brandKeys.sort();
    for (const QString& key : brandKeys)
        brandByPath[FolderTree::resolveKey(key, home)] = rules.folderBrands.value(key);
    QStringList rootKeys = rules.categoryRoots.keys();
    rootKeys.sort();
    for (const QString& key : rootKeys)
        rootsByPath[FolderTree::resolveKey(key, home)] = rules.categoryRoots.value(key);

    std::function<FolderNodePtr(const QString&, const QString&)> build = [&](const QString& path,
                                                                             const QString& name) {
        auto node = FolderNode::make(path, name, dirSizes.value(path), false);
        // The node's path is the tables' own string and its name a view of it,
        // so a folder's path is held once however many tables name it.
        const QStringList dirs = childDirs.value(path);
        const QList<PathSize> files = childFiles.value(path);
        QList<FolderNodePtr> children;
        children.reserve(dirs.size() + files.size());
        for (const QString& c : dirs) {
            auto child = build(c, lastComponent(c));
            if (child->size > 0) children.append(std::move(child));
        }
        for (const auto& [file, size] : files)
            if (size > 0) children.append(FolderNode::make(file, lastComponent(file), size, true));
        FolderTree::sortChildren(children);
        if (children.size() < children.capacity()) children.squeeze();
        node->children = std::move(children);
        if (brandByPath.contains(path)) node->brand = brandByPath.value(path);
        return node;
    };
    FolderNodePtr root = build(home, QStringLiteral("Home"));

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
            const double ratio = total <= 0 ? 1.0 : std::min(1.0, double(ollama->size) / double(total));
            QList<FolderNodePtr> children;
            for (const auto& e : ollama->entries) {
                auto model = FolderNode::make(e.path, e.label.value_or(QString()),
                                              qint64(double(e.size) * ratio), true);
                model->category = Category::ai;
                model->safety = Safety::review;
                children.append(model);
            }
            for (const auto& c : (*holder)->children)
                if (c->path() != dotOllama + QStringLiteral("/models")) children.append(c);
            FolderTree::sortChildren(children);
            (*holder)->children = children;
        }
    }

    std::function<void(const FolderNodePtr&, std::optional<Category>, std::optional<Safety>)> classify =
        [&](const FolderNodePtr& node, std::optional<Category> inheritedCategory,
            std::optional<Safety> inheritedSafety) {
            std::optional<Category> own;
            if (categoryByPath.contains(node->path()))
                own = categoryByPath.value(node->path());
            else if (projects.contains(node->path()))
                own = Category::code;
            std::optional<Category> passed = own;
            if (!passed && rootsByPath.contains(node->path())) passed = rootsByPath.value(node->path());
            if (!passed) passed = inheritedCategory;
            if (!node->safety) {
                if (safetyByPath.contains(node->path()))
                    node->safety = safetyByPath.value(node->path());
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
