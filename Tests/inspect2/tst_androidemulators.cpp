/*
 * Checks how Inspector::androidEmulators lists virtual devices, their system images and the
 * download cache, and how image tags become readable names. initTestCase lays out one fixture,
 * devices in the home folder and images in an SDK named by ANDROID_HOME, and the later tests
 * inspect it and compare labels, verdicts, reasons and removal commands. Qt Test runs the slots in
 * declaration order, so the exact list is checked before removalCommandIsQuoted adds a device of
 * its own. The clock is shared by the whole program, so a test that moves it has to put it back.
 */
#include "Fixture.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorAndroidEmulators.h"
#include "model/Shell.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <QtTest>

// Virtual devices under the test's home folder, images in a fixture SDK.
class TestAndroidEmulators : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void flavorName_data();
    void flavorName();
    void devicesImagesAndCache();
    void idleDevices();
    void removalCommandIsQuoted();

private:
    QTemporaryDir tmp;
    QString sdk;
    QString avd;
    QHash<QString, CleanupEntry> byLabel(int idleDays) const;
};

// The sizes fall step by step, from about 610'000 bytes for the first device to 100'000 for the
// cache, and give the order devicesImagesAndCache expects. That test reads entries by index, so a
// changed size must not cross its neighbours.
void TestAndroidEmulators::initTestCase() {
    QVERIFY(tmp.isValid());
    sdk = tmp.path() + QStringLiteral("/sdk");
    avd = QDir::homePath() + QStringLiteral("/.android/avd");
    qputenv("ANDROID_HOME", sdk.toUtf8());

    Fixture::write(sdk +
                       QStringLiteral("/system-images/android-34/google_apis_playstore/arm64-v8a/system.img"),
                   400'000);
    Fixture::write(sdk + QStringLiteral("/system-images/android-34/android-wear-cn/x86/system.img"), 300'000);
    Fixture::write(sdk + QStringLiteral("/system-images/android-Baklava/aosp_atd/x86_64/system.img"),
                   200'000);
    // Three folders deep like a real image, but under a hidden folder: it must not appear in the
    // list.
    Fixture::write(sdk + QStringLiteral("/system-images/.tmp/x/y/z"), 200'000);

    // No display name in this config, so the label has to come from the folder name, its
    // underscores turned into spaces.
    const QString pixel = avd + QStringLiteral("/Pixel_7_API_34.avd");
    Fixture::writeText(
        pixel + QStringLiteral("/config.ini"),
        QStringLiteral("image.sysdir.1=system-images/android-34/google_apis_playstore/arm64-v8a/\n"
                       "hw.device.name=pixel_7\n"));
    Fixture::write(pixel + QStringLiteral("/userdata.img"), 600'000);
    Fixture::write(pixel + QStringLiteral("/snapshots/default_boot/ram.img"), 10'000);
    Fixture::writeText(avd + QStringLiteral("/Pixel_7_API_34.ini"), QStringLiteral("path=x\n"));

    const QString tablet = avd + QStringLiteral("/Tablet.avd");
    // The same image as the Pixel's, here without the closing slash: both spellings must lead to
    // one image, which then names both devices. The display name wins over the folder name
    // "Tablet".
    Fixture::writeText(
        tablet + QStringLiteral("/config.ini"),
        QStringLiteral("avd.ini.displayname=My_Tablet\n"
                       "image.sysdir.1=system-images/android-34/google_apis_playstore/arm64-v8a\n"));
    Fixture::write(tablet + QStringLiteral("/userdata.img"), 550'000);

    // Names an image the fixture SDK does not hold.
    Fixture::writeText(avd + QStringLiteral("/Gone.avd/config.ini"),
                       QStringLiteral("image.sysdir.1=system-images/android-30/default/x86_64/\n"));
    Fixture::write(avd + QStringLiteral("/Gone.avd/userdata.img"), 500'000);
    // A device without config.ini: it names no image at all, which is a different case from naming
    // a missing one.
    Fixture::write(avd + QStringLiteral("/Bare.avd/userdata.img"), 450'000);

    Fixture::write(QDir::homePath() + QStringLiteral("/.android/cache/sdk-download.zip"), 100'000);
}

void TestAndroidEmulators::cleanupTestCase() {
    qunsetenv("ANDROID_HOME");
    Clock::setNow({});
    // The whole .android folder goes, so the test counts on a home folder of its own.
    QDir(QDir::homePath() + QStringLiteral("/.android")).removeRecursively();
}

// Some tags contain others, so the order of matching counts: "google_apis_playstore" also holds
// "google_apis", and "android-automotive-tv" also holds "android-automotive". An unknown tag is
// shown with its underscores as spaces.
void TestAndroidEmulators::flavorName_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::newRow("play") << "google_apis_playstore"
                          << "Google Play";
    QTest::newRow("apis") << "google_apis"
                          << "Google APIs";
    QTest::newRow("default") << "default"
                             << "AOSP";
    QTest::newRow("wear") << "android-wear-cn"
                          << "Wear OS";
    QTest::newRow("tv-before-automotive") << "android-automotive-tv"
                                          << "Android TV";
    QTest::newRow("automotive") << "android-automotive"
                                << "Automotive";
    QTest::newRow("other") << "aosp_atd"
                           << "aosp atd";
}

void TestAndroidEmulators::flavorName() {
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QCOMPARE(Inspector::flavorName(tag), name);
}

// Labels need not be unique: the two API 34 images share one, and the later insert replaces the
// earlier. Look up only labels that occur once.
QHash<QString, CleanupEntry> TestAndroidEmulators::byLabel(int idleDays) const {
    QHash<QString, CleanupEntry> map;
    for (const CleanupEntry& e : Inspector::androidEmulators(CleanupItem(), idleDays))
        map.insert(*e.label, e);
    return map;
}

void TestAndroidEmulators::devicesImagesAndCache() {
    Clock::setNow({});
    const auto entries = Inspector::androidEmulators(CleanupItem(), 30);
    QStringList labels;
    for (const auto& e : entries)
        labels << *e.label;
    // The two images with equal labels are told apart only by their details below. "Baklava" is no
    // API number, so that folder name stays as it is.
    QCOMPARE(labels, (QStringList{"Pixel 7 API 34", "My Tablet", "Gone", "Bare",
                                  "System image · Android 14 · API 34", "System image · Android 14 · API 34",
                                  "System image · android-Baklava", "SDK Manager download cache"}));

    const CleanupEntry& pixel = entries[0];
    QCOMPARE(*pixel.detail, QStringLiteral("Android 14 · API 34 · Google Play · pixel 7"));
    QCOMPARE(pixel.tags, QStringList{"Quick-boot snapshot"});
    QCOMPARE(pixel.verdict, Verdict::review);
    QCOMPARE(*pixel.reason,
             QStringLiteral("Used recently. Deleting it loses the apps and data installed in it."));
    QVERIFY(entries[1].tags.isEmpty());

    const CleanupEntry& gone = entries[2];
    QCOMPARE(gone.verdict, Verdict::safe);
    QCOMPARE(*gone.reason, QStringLiteral("Its system image is gone: this emulator can't start anymore."));
    QCOMPARE(*gone.detail, QStringLiteral("Android 11 · API 30 · AOSP"));

    // Without a config the detail is set but empty, and the verdict stays at review: only a named
    // image that is missing makes a device safe to delete.
    const CleanupEntry& bare = entries[3];
    QCOMPARE(*bare.detail, QString());
    QCOMPARE(bare.verdict, Verdict::review);

    const CleanupEntry& used = entries[4];
    QCOMPARE(used.path, sdk + QStringLiteral("/system-images/android-34/google_apis_playstore/arm64-v8a"));
    QCOMPARE(*used.detail, QStringLiteral("Google Play · arm64-v8a"));
    QCOMPARE(used.verdict, Verdict::keep);
    QCOMPARE(*used.reason, QStringLiteral("Boots Pixel 7 API 34 and My Tablet."));
    QCOMPARE(*entries[5].detail, QStringLiteral("Wear OS · x86"));
    QCOMPARE(entries[5].verdict, Verdict::safe);
    QCOMPARE(*entries[6].detail, QStringLiteral("aosp atd · x86_64"));

    const CleanupEntry& cache = entries[7];
    QCOMPARE(*cache.detail, QStringLiteral("~/.android/cache"));
    QCOMPARE(cache.verdict, Verdict::safe);
    QVERIFY(!cache.created && !cache.lastUsed);
}

void TestAndroidEmulators::idleDevices() {
    // Two years on, every device is idle; the one whose image is gone keeps that reason.
    const QDateTime later = QDateTime::currentDateTimeUtc().addDays(800);
    // The fixture files were written moments ago, so 800 days ahead makes them idle for two full
    // years and 70 days, told as "2 years" and far beyond the limit of 30 days.
    Clock::setNow([later] { return later; });
    const auto map = byLabel(30);
    // Reset before the comparisons, because a failing QCOMPARE returns at once and would leave the
    // moved clock to the next test.
    Clock::setNow({});
    QCOMPARE(map["Pixel 7 API 34"].verdict, Verdict::safe);
    QCOMPARE(*map["Pixel 7 API 34"].reason,
             QStringLiteral("Not started for 2 years. Recreating one takes a minute in Device Manager; apps "
                            "installed in it are lost."));
    QCOMPARE(*map["Gone"].reason,
             QStringLiteral("Its system image is gone: this emulator can't start anymore."));
}

void TestAndroidEmulators::removalCommandIsQuoted() {
    // A folder name with a double quote, a command substitution and backticks: unquoted, or merely
    // put in double quotes, the shell would run parts of it.
    const QString odd = avd + QStringLiteral("/x\"$(touch pwned)`id`.avd");
    Fixture::write(odd + QStringLiteral("/userdata.img"), 20'000);
    Fixture::writeText(avd + QStringLiteral("/x\"$(touch pwned)`id`.ini"), QStringLiteral("path=x\n"));
    const auto map = byLabel(30);
    const CleanupEntry device = map.value(QStringLiteral("x\"$(touch pwned)`id`"));
    QCOMPARE(*device.command, QStringLiteral("rm -rf ") + Shell::quote(odd) + QLatin1Char(' ') +
                                  Shell::quote(avd + QStringLiteral("/x\"$(touch pwned)`id`.ini")));
    // A plain path below the home folder is written with $HOME, inside double quotes so that it
    // still expands.
    QCOMPARE(
        *map["Pixel 7 API 34"].command,
        QStringLiteral(
            "rm -rf \"$HOME/.android/avd/Pixel_7_API_34.avd\" \"$HOME/.android/avd/Pixel_7_API_34.ini\""));

    // Run for real, it removes exactly the device and its companion file.
    const auto run = Fixture::zsh(tmp.path(), *device.command);
    QCOMPARE(run.status, 0);
    QVERIFY(!QFileInfo::exists(odd));
    // The command ran in the temporary folder, so a substitution that got executed would have left
    // its file here.
    QVERIFY(!QFileInfo::exists(tmp.path() + QStringLiteral("/pwned")));
    QVERIFY(QFileInfo::exists(avd + QStringLiteral("/Pixel_7_API_34.avd")));
}

// No GUI application is needed. The .moc has to be included below because the Q_OBJECT class is
// declared in a .cpp.
QTEST_GUILESS_MAIN(TestAndroidEmulators)
#include "tst_androidemulators.moc"
