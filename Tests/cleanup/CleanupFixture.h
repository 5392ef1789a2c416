#pragma once

// Shared pieces of the cleanup tests: quiet model services, item builders, and
// a byte-exact picture of a fixture folder tree to compare before and after.

#include "app/AppModel.h"
#include "model/PathUtil.h"
#include "platform/ProcessRunner.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanupFixture {

// Services that never reach outside the test: no alert is answered, nothing is
// cleaned, copied or saved unless a test puts a fake in place.
inline AppServices quietServices() {
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    s.volumeFree = [](const QString&) { return qint64(0); };
    s.clean = [](const CleanupItem&, const QStringList&) {
        return Shell::RunResult{false, QStringLiteral("fake")};
    };
    s.remove = [](const QString&) { return Shell::RunResult{false, QStringLiteral("fake")}; };
    s.moveToTrash = [](const QString&) { return Shell::RunResult{false, QStringLiteral("fake")}; };
    s.alert = [](const AlertSpec&) { return -1; };
    s.copyText = [](const QString&) {};
    s.askSavePath = [](const QString&) { return std::optional<QString>(); };
    return s;
}

// Live services, every question answered with its first button and kept in
// `answers`.
inline AppServices answeringServices(const std::shared_ptr<QList<AlertSpec>>& answers) {
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    s.alert = [answers](const AlertSpec& alert) {
        answers->append(alert);
        return 0;
    };
    return s;
}

inline CleanupEntry entry(const QString& path, qint64 size = 0) {
    CleanupEntry e;
    e.path = path;
    e.size = size;
    return e;
}

inline CleanupItem item(const QString& id, QList<CleanupEntry> entries = {}, qint64 size = 0) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.entries = std::move(entries);
    i.size = size;
    return i;
}

inline FolderNodePtr node(const QString& path, qint64 size, QList<FolderNodePtr> children = {}) {
    auto n = FolderNode::make(path, PathUtil::lastComponent(path), size, false);
    n->children = std::move(children);
    return n;
}

// The size of every node of a tree, by path: what fake removals that measure
// the disk find there before they take it.
inline QHash<QString, qint64> treeSizes(const FolderNodePtr& root) {
    QHash<QString, qint64> sizes;
    QList<FolderNodePtr> open{root};
    while (!open.isEmpty()) {
        const FolderNodePtr n = open.takeLast();
        sizes.insert(n->path(), n->size);
        open.append(n->children);
    }
    return sizes;
}

// The home folder of the test, made empty for a fixture. Refuses (and the test
// skips) unless it is the throw-away home that run-test.sh made, so that no
// test ever works on a real home folder.
inline bool isThrowAwayHome() {
    const QString home = PathUtil::home();
    return home.endsWith(QLatin1String("/home")) &&
           QFileInfo(home).dir().dirName().startsWith(QLatin1String("dustrel-test."));
}

// Byte path helpers: the fixture uses names that are not UTF-8.
inline QByteArray bytes(const QString& path) {
    return PathUtil::encodeName(path);
}

inline bool makeFolder(const QByteArray& path) {
    return ::mkdir(path.constData(), 0755) == 0;
}

inline bool writeFile(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

inline QByteArray readFile(const QByteArray& path) {
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return content;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

// Every name below `root` (relative, as bytes) with what it is: a folder, a
// link and its target, or a file and a digest of its bytes. Mount points are
// entered like any folder, so what lies on them is part of the picture.
using Tree = QMap<QByteArray, QByteArray>;

inline void describe(const QByteArray& root, const QByteArray& relative, Tree& into) {
    const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
    DIR* dir = ::opendir(path.constData());
    if (!dir) return;
    while (const dirent* d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray rel = relative.isEmpty() ? name : relative + '/' + name;
        const QByteArray full = root + '/' + rel;
        struct stat st {};
        if (::lstat(full.constData(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(full.constData(), target, sizeof target);
            into.insert(rel, "link " + QByteArray(target, n > 0 ? n : 0));
        } else if (S_ISDIR(st.st_mode)) {
            into.insert(rel, "folder");
            describe(root, rel, into);
        } else {
            const QByteArray content = readFile(full);
            into.insert(rel, "file " + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
        }
    }
    ::closedir(dir);
}

inline Tree snapshot(const QString& root) {
    Tree tree;
    describe(bytes(root), QByteArray(), tree);
    return tree;
}

// `before` without the given relative paths and everything below them.
inline Tree without(Tree tree, const QList<QByteArray>& gone) {
    for (auto it = tree.begin(); it != tree.end();) {
        bool removed = false;
        for (const QByteArray& g : gone)
            removed |= it.key() == g || it.key().startsWith(g + '/');
        it = removed ? tree.erase(it) : std::next(it);
    }
    return tree;
}

// `after` without the names that appeared below the home's ".cache" folder: the
// desktop's own tools write there while they run (gio, where gvfs is installed,
// makes ~/.cache/gvfs*). Only new names go; whatever was there before is still
// compared, so a removal or a change anywhere shows.
inline Tree withoutNewCaches(Tree after, const Tree& before) {
    for (auto it = after.begin(); it != after.end();) {
        const bool cache = it.key() == ".cache" || it.key().startsWith(".cache/");
        it = cache && !before.contains(it.key()) ? after.erase(it) : std::next(it);
    }
    return after;
}

// Readable differences for a failure message.
inline QString difference(const Tree& expected, const Tree& actual) {
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (actual.value(it.key()) != it.value())
            lines << QStringLiteral("expected %1: %2, found %3")
                         .arg(QString::fromUtf8(it.key().toPercentEncoding("/ ")),
                              QString::fromUtf8(it.value()),
                              QString::fromUtf8(actual.value(it.key(), "nothing")));
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        if (!expected.contains(it.key()))
            lines << QStringLiteral("unexpected %1").arg(QString::fromUtf8(it.key().toPercentEncoding("/ ")));
    return lines.join(QLatin1Char('\n'));
}

// The exported script of a model whose result holds `items`, all selected.
inline QString scriptOf(const QList<CleanupItem>& items) {
    AppModel model(quietServices());
    ScanResult r;
    r.items = items;
    Selection all;
    for (const CleanupItem& i : items)
        all.insert(i.id);
    model.setResult(r);
    model.setSelection(all);
    return model.script();
}

// Removes everything in `folder`, leaving the folder; names that are not UTF-8
// included. Never leaves the folder's volume.
inline void emptyFolder(const QString& folder) {
    ProcessRunner::run(QStringLiteral("/usr/bin/find"),
                       {folder, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-maxdepth"),
                        QStringLiteral("1"), QStringLiteral("-exec"), QStringLiteral("rm"),
                        QStringLiteral("-rf"), QStringLiteral("--one-file-system"), QStringLiteral("{}"),
                        QStringLiteral("+")},
                       60);
}

// True in a test program that `rerunInPrivateMounts` started.
inline bool inPrivateMounts() {
    return qEnvironmentVariableIsSet("DUSTREL_PRIVATE_MOUNTS");
}

// Runs the current test function and row again in a child with its own mount
// namespace, where it may mount what it likes; nothing outside the child sees
// it. The child's outcome stands for this one. `testClass` names the test's class.
inline void rerunInPrivateMounts(const char* testClass) {
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty()) QSKIP("unshare is not installed");
    // As root a mount namespace alone will do; otherwise a user namespace grants the mount.
    const QStringList flags =
        ::geteuid() == 0 ? QStringList{"--mount"} : QStringList{"--map-root-user", "--mount"};
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag()) function += ':' + QString::fromLocal8Bit(tag);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DUSTREL_PRIVATE_MOUNTS", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(unshare, flags + QStringList{"--", QCoreApplication::applicationFilePath(), function});
    if (!child.waitForFinished(240'000)) child.kill();
    child.waitForFinished();
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!output.contains("Start testing of")) QSKIP("private mount namespaces are not permitted here");
    if (output.contains("SKIP   :")) {
        qInfo().noquote() << output;
        QSKIP("skipped in the private mount namespace");
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QString passed = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag()) passed += '(' + QString::fromLocal8Bit(tag) + ')';
    QVERIFY2(output.contains("PASS   : " + QString::fromLatin1(testClass) + "::" + passed),
             qPrintable(output));
}

} // namespace CleanupFixture
