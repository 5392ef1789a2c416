#pragma once

// A real application model on a small scan result under the test's home folder.

#include "app/AppModel.h"
#include "model/PathUtil.h"

#include "TreeFixture.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace ModelFixture {

inline AppServices quietServices() {
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    s.alert = [](const AlertSpec&) { return -1; };
    return s;
}

// Makes the folder or file on disk (with blocks of real data) so that revealing
// it finds it.
inline void materialise(const FolderNodePtr& node) {
    if (node->isSynthetic) return;
    if (node->isFile) {
        QDir().mkpath(PathUtil::parentPath(node->path()));
        QFile f(node->path());
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, 'x'));
    } else {
        QDir().mkpath(node->path());
    }
    for (const auto& child : node->children)
        materialise(child);
}

// ~ (1100)
//   Code (600): proj (400): src (400); notes.txt (200)
//   big.iso (300, file)
//   cache (100, safe, no children)
//   and 100 bytes of files directly in home: a "Files" remainder.
struct Tree {
    FolderNodePtr root, code, proj, src, notes, iso, cache;
};

inline Tree tree() {
    using namespace TreeFixture;
    const QString h = PathUtil::home();
    Tree t;
    t.src = folder(h + "/Code/proj/src", 400, {file(h + "/Code/proj/src/main.c", 400)});
    t.proj = folder(h + "/Code/proj", 400, {t.src});
    t.notes = file(h + "/Code/notes.txt", 200);
    t.code = folder(h + "/Code", 600, {t.proj, t.notes});
    t.code->category = Category::code;
    t.iso = file(h + "/big.iso", 300);
    t.iso->category = Category::media;
    t.cache = folder(h + "/cache", 100);
    t.cache->safety = Safety::safe;
    t.cache->category = Category::packages;
    t.root = folder(h, 1100, {t.code, t.iso, t.cache});
    materialise(t.root);
    return t;
}

inline ScanResult result(const FolderNodePtr& root) {
    ScanResult r;
    r.root = root;
    r.volumeTotal = 10'000'000'000;
    r.volumeFree = 1'000'000'000;
    r.scannedBytes = root->size;
    r.date = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    return r;
}

inline CleanupItem item(const QString& id, qint64 size, const QStringList& paths,
                        Safety safety = Safety::safe) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.safety = safety;
    i.size = size;
    for (const auto& p : paths) {
        CleanupEntry e;
        e.path = p;
        e.size = size / std::max<qsizetype>(1, paths.size());
        i.entries.append(e);
    }
    return i;
}

} // namespace ModelFixture
