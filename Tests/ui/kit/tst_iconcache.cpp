/*
 * Checks which icons IconCache hands out and what it keeps afterwards. Lookups fill two maps the
 * tests read directly: apps, keyed by an app's bundle IDs, and folders, keyed by path and shared
 * by fileIcon() and specialFolderIcon(). An entry may hold no icon, which records that a lookup
 * found nothing, so contains() and has_value() answer different questions. Tests start from a new
 * cache, because an earlier lookup can change what a later one finds.
 */
#include "model/PathUtil.h"
#include "ui/kit/IconCache.h"

#include "RenderCheck.h"

#include <QtTest>

class IconCacheTest : public QObject {
    Q_OBJECT

    static QString home(const QString& rest) { return PathUtil::home() + rest; }
    static bool showsSomething(const QIcon& icon) {
        // A 32 by 32 picture has 1024 pixels; more than 50 inked ones rule out an empty or nearly
        // empty icon.
        return RenderCheck::inkedPixels(icon.pixmap(32, 32).toImage()) > 50;
    }

private slots:
    void appIconIsNeverFoundButRemembered() {
        IconCache cache;
        const Brand none{QStringLiteral("Tool"), QStringLiteral("T"), Color{0x111111}, {}, {}};
        QVERIFY(!cache.appIcon(none));
        // Without bundle IDs there is no key to store under, so the map must stay empty.
        QVERIFY(cache.apps.isEmpty());

        Brand two = none;
        two.bundleIDs = {QStringLiteral("com.example.a"), QStringLiteral("com.example.b")};
        QVERIFY(!cache.appIcon(two));
        // The key is the IDs joined by a comma in their given order. contains() is checked as well
        // because value() gives an empty result for a missing key too.
        QVERIFY(cache.apps.contains(QStringLiteral("com.example.a,com.example.b")));
        QVERIFY(!cache.apps.value(QStringLiteral("com.example.a,com.example.b")));
        QCOMPARE(cache.apps.size(), 1);
    }

    void typeNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("first");
        QTest::newRow("archive") << "/t/a.zip"
                                 << "application-zip";
        QTest::newRow("text") << "/t/notes.txt"
                              << "text-plain";
        QTest::newRow("no extension") << "/t/Makefile"
                                      << "application-x-generic";
        QTest::newRow("hidden file") << "/t/.profile"
                                     << "application-x-generic";
        QTest::newRow("unknown extension") << "/t/x.qqqzz"
                                           << "application-x-generic";
        // Only the last path component counts: taking the text after the last dot of the whole
        // path would give "2/data".
        QTest::newRow("dot in a folder name") << "/t/v1.2/data"
                                              << "application-x-generic";
    }
    void typeNames() {
        QFETCH(QString, path);
        QFETCH(QString, first);
        const QStringList names = IconCache::typeIconNames(path);
        QCOMPARE(names.first(), first);
        QCOMPARE(names.last(), QStringLiteral("application-x-generic"));
    }

    // The shipped icons answer where the platform has no icon theme (offscreen).
    void fileIconsAlwaysShow_data() {
        QTest::addColumn<QString>("path");
        for (const char* name : {"a.zip", "b.txt", "c.png", "d.mp4", "e.mp3", "f.deb", "g.exe", "h.iso",
                                 "i.dmg", "j.bin", "k.json", "noextension"})
            QTest::newRow(name) << QStringLiteral("/t/") + QLatin1String(name);
    }
    void fileIconsAlwaysShow() {
        QFETCH(QString, path);
        IconCache cache;
        QVERIFY(showsSomething(cache.fileIcon(path)));
        QVERIFY(cache.folders.value(path).has_value());
    }

    void specialFolders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("special");
        for (const char* name : {"Desktop", "Documents", "Downloads", "Pictures", "Movies", "Music",
                                 "Library", "Applications", "Public"})
            QTest::newRow(name) << home(QStringLiteral("/") + QLatin1String(name)) << true;
        // Only the folder directly in home is special; neither its children nor a folder of the
        // same name elsewhere qualifies.
        QTest::newRow("below a special folder") << home("/Documents/Work") << false;
        QTest::newRow("other home folder") << home("/Projects") << false;
        QTest::newRow("home itself") << home("") << false;
        QTest::newRow("same name outside home") << "/srv/Documents" << false;
        QTest::newRow("case differs") << home("/documents") << false;
        // From here on the extension decides, inside home or outside it, and its case matters.
        QTest::newRow("app bundle") << "/opt/Tool.app" << true;
        QTest::newRow("photos library") << home("/Pictures/Photos Library.photoslibrary") << true;
        QTest::newRow("music library") << home("/Music/Music Library.musiclibrary") << true;
        QTest::newRow("video bundle") << home("/Movies/Cut.fcpbundle") << true;
        QTest::newRow("extension compared exactly") << "/opt/Tool.APP" << false;
    }
    void specialFolders() {
        QFETCH(QString, path);
        QFETCH(bool, special);
        IconCache cache;
        const auto icon = cache.specialFolderIcon(path);
        QCOMPARE(icon.has_value(), special);
        if (icon) QVERIFY(showsSomething(*icon));
        QVERIFY(cache.folders.contains(path)); // stored also without an image
    }

    // Loaded ahead, every home special folder already has its icon, the one a lookup would give.
    void homeFolderIconsLoadedAhead() {
        IconCache ahead;
        ahead.loadHomeFolderIcons();
        // Nine names and nine entries: loading ahead must store nothing beyond these folders.
        QCOMPARE(ahead.folders.size(), 9);
        for (const char* name : {"Desktop", "Documents", "Downloads", "Pictures", "Movies", "Music",
                                 "Library", "Applications", "Public"}) {
            const QString path = home(QStringLiteral("/") + QLatin1String(name));
            QVERIFY2(ahead.folders.contains(path), name);
            const auto kept = ahead.folders.value(path);
            // The second cache has stored nothing yet, so its answer comes from a real lookup and
            // not from the entry loaded ahead.
            IconCache fresh;
            const auto looked = fresh.specialFolderIcon(path);
            QCOMPARE(kept.has_value(), looked.has_value());
            if (kept) QCOMPARE(kept->name(), looked->name());
        }
    }

    void fileIconReplacesAnEmptySpecialEntry() {
        IconCache cache;
        const QString path = home("/Projects/report.pdf");
        // This lookup leaves an entry without an icon. fileIcon() must not take it for an answer,
        // but look further and overwrite it.
        QVERIFY(!cache.specialFolderIcon(path));
        const QIcon icon = cache.fileIcon(path);
        QVERIFY(!icon.isNull());
        const auto again = cache.specialFolderIcon(path);
        QVERIFY(again.has_value());
        // Equal cache keys show that the stored icon itself comes back, not a second one built for
        // the same path.
        QCOMPARE(again->cacheKey(), icon.cacheKey());
    }
};

QTEST_MAIN(IconCacheTest)
#include "tst_iconcache.moc"
