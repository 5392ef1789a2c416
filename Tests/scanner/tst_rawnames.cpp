/*
 * Builds a temporary home in which some names hold bytes that are not valid UTF-8, scans it once,
 * and checks what the scanner hands back. The set-up writes the tree through raw system calls, so
 * that the names reach the disk byte for byte, and keeps both the scanner and its result for the
 * later slots, which only read them. Expected paths are decoded by PathUtil, so a comparison holds
 * only if the scanner turns the same bytes into the same text.
 */
#include "Fixture.h"
#include "model/PathUtil.h"
#include "scanner/DiskScanner.h"

#include <QProcess>
#include <QtTest>

namespace {

using Fixture::find;
using Fixture::location;

// Writes `bytes` bytes at a path given as raw bytes, making no folders.
void writeRaw(const QByteArray& path, qint64 bytes) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    const QByteArray data(1 << 20, 'r');
    // The buffer is 1 MiB and the last write is cut to what is left. For 3,000,000 bytes the
    // writes are 1,048,576 twice and then 902,848, after which left is negative and the loop ends.
    for (qint64 left = bytes; left > 0; left -= data.size())
        QVERIFY(write(fd, data.constData(), size_t(qMin<qint64>(left, data.size()))) > 0);
    close(fd);
}

// Makes the parents first, by cutting the path at each slash after the leading one: "/a/b/c" gives
// "/a", then "/a/b", and the last call makes the full path. Results are ignored because the upper
// folders usually exist already.
void makeDirs(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        mkdir(path.left(slash).constData(), 0755);
    mkdir(path.constData(), 0755);
}

// Encodes the text back to raw bytes and asks for that very name. lstat does not follow links, so
// a link counts as real even if its target is gone.
bool namesRealFile(const QString& path) {
    struct stat st;
    return lstat(PathUtil::encodeName(path).constData(), &st) == 0;
}

} // namespace

// Names that are not UTF-8, directly in home, in a split folder and deeper: each
// is counted, keeps a key of its own and is handed on as a path naming the real file.
class RawNamesTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QByteArray h;
    QString home;
    ScanResult result;
    std::unique_ptr<DiskScanner> scanner;

    QString at(const QByteArray& relative) const { return PathUtil::decodeName(h + "/" + relative); }

private slots:
    void initTestCase() {
        home = Fixture::dir(tmp.path() + "/home");
        h = QFile::encodeName(home);
        makeDirs(h + "/bad\xff");
        writeRaw(h + "/bad\xff/data", 9'000'000);
        // A hex escape takes in every hex digit that follows it, so the character after one of
        // these bytes must not be 0-9 or a-f. Here the dot ends it.
        writeRaw(h + "/notes\xfe.bin", 3'000'000);
        // The two folders differ in one byte, and neither byte can occur in UTF-8. A decoder that
        // put a replacement character for both would give them one path and merge them; the
        // unequal contents, 1 MB and 3 MB, make a merge or a swap show in the sizes.
        makeDirs(h + "/data/dup\xfe");
        makeDirs(h + "/data/dup\xff");
        writeRaw(h + "/data/dup\xfe/a", 1'000'000);
        writeRaw(h + "/data/dup\xff/b", 3'000'000);
        makeDirs(h + "/code/proj\xe9/.git/objects/pack");
        makeDirs(h + "/code/proj\xe9/node_modules/x");
        writeRaw(h + "/code/proj\xe9/package.json", 100);
        writeRaw(h + "/code/proj\xe9/.git/HEAD", 100);
        writeRaw(h + "/code/proj\xe9/node_modules/x/index.js", 25'000'000);
        writeRaw(h + "/code/proj\xe9/.git/objects/pack/tmp_pack_q1", 21'000'000);
        makeDirs(h + "/caches/c\xff");
        writeRaw(h + "/caches/c\xff/blob", 2'000'000);

        Rules rules;
        rules.locations = {location("top", {"~/bad*"}), location("nested", {"~/caches/c*"})};
        scanner = std::make_unique<DiskScanner>(home, true, rules);
        result = scanner->run({});
    }

    void everyByteIsCounted() {
        QCOMPARE(scanner->homeSize, Fixture::treeSize(home));
        const FolderNode* bad = scanner->measuredFolder(at("bad\xff"));
        QVERIFY(bad);
        QCOMPARE(bad->size, Fixture::treeSize(at("bad\xff")));
        QVERIFY(bad->size >= 9'000'000);
        QVERIFY(result.deniedPaths.isEmpty());
    }

    void siblingsDifferingInRawBytesStayApart() {
        const FolderNode* data = scanner->measuredFolder(home + "/data");
        QVERIFY(data);
        QStringList children;
        for (const auto& child : data->children)
            children << child->path();
        QCOMPARE(children.size(), 2);
        QVERIFY(children.contains(at("data/dup\xfe")));
        QVERIFY(children.contains(at("data/dup\xff")));
        for (const char* name : {"data/dup\xfe", "data/dup\xff"}) {
            const FolderNode* dup = scanner->measuredFolder(at(name));
            QVERIFY(dup);
            QCOMPARE(dup->size, Fixture::treeSize(at(name)));
        }
        // The tree in the result is checked besides the scanner's own record, as both must keep
        // the pair apart.
        for (const auto& top : result.root->children)
            if (top->path() == home + "/data") {
                QCOMPARE(top->children.size(), 2);
                QCOMPARE(top->size, Fixture::treeSize(home + "/data"));
            }
    }

    void catalogueGlobsMatchRawNames() {
        QCOMPARE(scanner->expanded.value("top"), QStringList(at("bad\xff")));
        QCOMPARE(scanner->expanded.value("nested"), QStringList(at("caches/c\xff")));
        QCOMPARE(scanner->sizes.value(at("caches/c\xff")), Fixture::treeSize(at("caches/c\xff")));
        QCOMPARE(scanner->sizes.value(at("bad\xff")), Fixture::treeSize(at("bad\xff")));
    }

    void projectIsFoundAndDated() {
        const QString root = at("code/proj\xe9");
        const CleanupItem* project = find(result.items, "proj:" + root);
        QVERIFY(project);
        QCOMPARE(project->projectRoot, std::optional<QString>(root));
        QVERIFY(project->lastTouched.has_value());
        QCOMPARE(project->entries.size(), 1);
        QCOMPARE(project->entries.first().path, root + "/node_modules");
        // Feeds the path back in as text, so the size comes out right only if it is encoded to the
        // original bytes again.
        QCOMPARE(DiskScanner::quickSizes({root + "/node_modules"}),
                 QList<qint64>{Fixture::treeSize(root + "/node_modules")});
    }

    void freshTemporaryPackIsBlocked() {
        const CleanupItem* packs = find(result.items, "git-temp-packs");
        QVERIFY(packs);
        QCOMPARE(packs->entries.size(), 1);
        QCOMPARE(packs->entries.first().path, at("code/proj\xe9/.git/objects/pack/tmp_pack_q1"));
        QVERIFY(packs->entries.first().blocked.has_value());
    }

    // Qt Test calls this after the last test slot wherever it is declared, so the slot below still
    // finds the files on disk.
    void cleanupTestCase() {
        // QTemporaryDir cannot name the files whose names are not UTF-8.
        QProcess::execute("rm", {"-rf", home});
    }

    // Walks the whole folder tree of the result, then the entries of its items. The lambda is held
    // in a std::function captured by reference so that it can call itself.
    void everyHandedOnPathNamesTheRealFile() {
        std::function<void(const FolderNodePtr&)> check = [&](const FolderNodePtr& node) {
            QVERIFY2(namesRealFile(node->path()), qPrintable(node->path()));
            for (const auto& child : node->children)
                check(child);
        };
        check(result.root);
        for (const CleanupItem& item : result.items)
            for (const CleanupEntry& entry : item.entries)
                QVERIFY2(namesRealFile(entry.path), qPrintable(entry.path));
    }
};

QTEST_GUILESS_MAIN(RawNamesTest)
#include "tst_rawnames.moc"
