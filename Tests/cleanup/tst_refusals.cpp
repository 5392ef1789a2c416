// Paths that no cleanup may remove or move to the Trash, on a real home folder:
// the home folder spelled another way, "/", a folder above home and relative
// texts, through every kind of item and every single deletion; blocked entries
// of Trash items; and a Trash-contents entry that is a link to a folder.
// Afterwards every byte of home is still there and the Trash holds nothing of it.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/Trash.h"

#include <QTest>

using namespace CleanupFixture;

namespace {

// A folder written another way: each spelling names `folder` itself.
QString spelled(const QString& folder, const QString& spelling) {
    const qsizetype last = folder.lastIndexOf(QLatin1Char('/'));
    if (spelling == "trailing slash") return folder + "/";
    if (spelling == "trailing slashes") return folder + "//";
    if (spelling == "trailing dot") return folder + "/.";
    if (spelling == "trailing dot and slash") return folder + "/./";
    if (spelling == "doubled slash inside") return folder.left(last) + "/" + folder.mid(last);
    if (spelling == "dot inside") return folder.left(last) + "/." + folder.mid(last);
    return spelling;
}

// Paths above, at or beside home that are no target of any removal.
QString refusedPath(const QString& kind) {
    const QString home = PathUtil::home();
    if (kind == "home") return home;
    if (kind == "root") return QStringLiteral("/");
    if (kind == "above home") return home.left(home.lastIndexOf(QLatin1Char('/')));
    if (kind == "relative") return QStringLiteral("work");
    if (kind == "relative with a colon") return QStringLiteral("docker:container:abc");
    return spelled(home, kind);
}

CleanupItem itemOfKind(const QString& kind, const QList<CleanupEntry>& entries) {
    CleanupItem i = item(QStringLiteral("x"), entries, 10);
    i.contentsOnly = kind == "contents only" || kind == "Trash contents";
    i.moveToTrash = kind == "Trash" || kind == "Trash contents";
    return i;
}

// What every run of this file starts from: folders and files, hidden ones too,
// and a folder named like the relative texts, in the working folder.
void buildHome() {
    const QString home = PathUtil::home();
    QDir().mkpath(home);
    emptyFolder(home);
    emptyFolder(Trash::homeTrash());
    const QByteArray h = bytes(home);
    QVERIFY(makeFolder(h + "/Documents"));
    QVERIFY(writeFile(h + "/Documents/letter.txt", "dear reader\n"));
    QVERIFY(makeFolder(h + "/Documents/photos"));
    QVERIFY(writeFile(h + "/Documents/photos/one.jpg", QByteArray(5000, 'p')));
    QVERIFY(writeFile(h + "/.profile", "export A=1\n"));
    QVERIFY(makeFolder(h + "/work"));
    QVERIFY(writeFile(h + "/work/notes", "relative texts resolve here\n"));
    QVERIFY(writeFile(h + "/docker:container:abc", "a relative text names this\n"));
}

QStringList trashNames() {
    return QDir(Trash::homeTrash() + "/files")
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class RefusalsTest : public QObject {
    Q_OBJECT

    QString workingFolder;

private slots:
    void initTestCase() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        workingFolder = QDir::currentPath();
        Cleaner::setTimeoutForTesting(60);
    }
    void init() {
        buildHome();
        // Relative texts would resolve to what lies in home.
        QVERIFY(QDir::setCurrent(PathUtil::home()));
    }
    void cleanup() { QDir::setCurrent(workingFolder); }

    // Home and a protected folder in it, written with an empty or "." component:
    // the same folders, which no way of removing takes.
    void aFolderSpelledAnotherWayIsNeverRemoved_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("way");
        const QStringList spellings = {"trailing slash",         "trailing slashes",     "trailing dot",
                                       "trailing dot and slash", "doubled slash inside", "dot inside"};
        const QStringList ways = {"rm",
                                  "contents only",
                                  "Trash",
                                  "Trash contents",
                                  "single deletion",
                                  "explorer deletion",
                                  "explorer deletion to the Trash"};
        for (const QString& folder : {QString("home"), QString("Documents")})
            for (const QString& spelling : spellings)
                for (const QString& way : ways)
                    QTest::newRow(qPrintable(folder + ", " + spelling + ", " + way))
                        << folder << spelling << way;
    }
    void aFolderSpelledAnotherWayIsNeverRemoved() {
        QFETCH(QString, folder);
        QFETCH(QString, spelling);
        QFETCH(QString, way);
        const QString home = PathUtil::home();
        const QString plain = folder == "home" ? home : home + "/" + folder;
        const QString path = spelled(plain, spelling);
        QVERIFY(path != plain);
        const Tree before = snapshot(home);

        // What each way answered; looked at after the disk, which tells more.
        std::optional<Shell::RunResult> outcome;
        if (way == "single deletion") {
            outcome = Cleaner::remove(path);
        } else if (way.startsWith("explorer deletion")) {
            // Live services, every question answered with its first button.
            AppServices s = AppServices::live();
            s.accessProbe = [] { return true; };
            s.currentRules = [] { return Rules(); };
            s.alert = [](const AlertSpec&) { return 0; };
            AppModel model(s);
            ScanResult r;
            r.root = node(home, 1000, {node(path, 900)});
            model.setResult(r);
            model.remove(FolderNode::make(path, PathUtil::lastComponent(path), 900, false),
                         way == "explorer deletion");
            QTRY_VERIFY(!model.deleting());
        } else {
            const CleanupItem i = itemOfKind(way, {entry(path, 10)});
            outcome = Cleaner::run(i, AppModel::commandLines(i));
        }

        QVERIFY2(QFileInfo(plain).isDir(), "the folder itself went");
        const Tree after = snapshot(home);
        QVERIFY2(after == before, qPrintable(difference(before, after)));
        QCOMPARE(trashNames(), QStringList());
        if (outcome) QVERIFY2(!outcome->ok, qPrintable(outcome->output));
    }

    // The Trash route refuses exactly what the rm route refuses, with its own
    // message, and moves nothing; the exported lines of both say so.
    void trashRouteRefusesWhatTheRmRouteRefuses_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"home", "root", "above home", "relative", "relative with a colon", "trailing slash"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void trashRouteRefusesWhatTheRmRouteRefuses() {
        QFETCH(QString, kind);
        const QString home = PathUtil::home();
        const QString path = refusedPath(kind);
        QVERIFY(!Cleaner::isRemovableTarget(path));
        const Tree before = snapshot(home);
        const QString skipped =
            "print -r -- 'Skipped, not a path to remove:' " + Shell::quote(path) + " >&2; false";

        for (const char* way : {"rm", "contents only", "Trash", "Trash contents"}) {
            const CleanupItem i = itemOfKind(way, {entry(path, 10)});
            QCOMPARE(AppModel::commandLines(i), QStringList{skipped});
            if (!i.moveToTrash) continue; // its refusal runs as the line above
            const Shell::RunResult outcome = Cleaner::run(i, AppModel::commandLines(i));
            QVERIFY(!outcome.ok);
            QCOMPARE(outcome.output,
                     PathUtil::abbreviate(path) + ": not a path that can be moved to the Trash");
        }

        QVERIFY2(QFileInfo(home).isDir(), "home itself went");
        const Tree after = snapshot(home);
        QVERIFY2(after == before, qPrintable(difference(before, after)));
        QCOMPARE(trashNames(), QStringList());
    }

    void aBlockedEntryOfATrashItemStays_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Trash") << "Trash";
        QTest::newRow("Trash contents") << "Trash contents";
    }
    void aBlockedEntryOfATrashItemStays() {
        QFETCH(QString, way);
        const QString home = PathUtil::home();
        const QByteArray h = bytes(home);
        QVERIFY(makeFolder(h + "/cache"));
        QVERIFY(writeFile(h + "/cache/old", QByteArray(3000, 'o')));
        CleanupEntry blocked = entry(home + "/Documents", 10);
        blocked.blocked = QStringLiteral("in use");
        const Tree before = snapshot(home);

        const CleanupItem i = itemOfKind(way, {blocked, entry(home + "/cache", 10)});
        const Shell::RunResult outcome = Cleaner::run(i, AppModel::commandLines(i));
        QVERIFY2(outcome.ok, qPrintable(outcome.output));

        const QList<QByteArray> gone = {way == "Trash" ? QByteArray("cache") : QByteArray("cache/old")};
        const Tree expected = without(before, gone);
        const Tree after = snapshot(home);
        QVERIFY2(after == expected, qPrintable(difference(expected, after)));
        QCOMPARE(trashNames(), QStringList{way == "Trash" ? "cache" : "old"});
    }

    // A link in place of the folder whose contents go leads nowhere: the entry
    // fails and what the link points at stays where it is.
    void trashContentsDoesNotFollowALinkedFolder_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("absolute link") << bytes(PathUtil::home() + "/Documents");
        QTest::newRow("relative link") << QByteArray("Documents");
    }
    void trashContentsDoesNotFollowALinkedFolder() {
        QFETCH(QByteArray, target);
        const QString home = PathUtil::home();
        QVERIFY(::symlink(target.constData(), (bytes(home) + "/cache-link").constData()) == 0);
        const Tree before = snapshot(home);

        const CleanupItem i = itemOfKind("Trash contents", {entry(home + "/cache-link", 10)});
        const Shell::RunResult outcome = Cleaner::run(i, AppModel::commandLines(i));
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.output.startsWith("~/cache-link: "), qPrintable(outcome.output));

        const Tree after = snapshot(home);
        QVERIFY2(after == before, qPrintable(difference(before, after)));
        QCOMPARE(trashNames(), QStringList());
    }
};

QTEST_GUILESS_MAIN(RefusalsTest)
#include "tst_refusals.moc"
