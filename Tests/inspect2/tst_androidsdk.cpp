/*
 * Checks which SDK folder the inspector picks, how it reads .ini files and what verdict each
 * installed package gets. initTestCase builds one fixture SDK and one Gradle project whose pins
 * decide what must be kept; the package tests inspect that SDK with the project, without it, or
 * through a link, and onlyReleaseCandidates builds a smaller one. The environment variables and
 * the home folder are shared by all tests, so those that change ANDROID_HOME or add SDK folders to
 * the home set them back for the next one. Expected lists depend on order, which comes from the
 * sizes given in the fixture.
 */
#include "Fixture.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorAndroidSDK.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using IniMap = QHash<QString, QString>;

// A fixture SDK named by ANDROID_SDK_ROOT, judged against a fixture project's pins.
class TestAndroidSDK : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parseIni_data();
    void parseIni();
    void iniThatIsNoFile();
    void sdkRoot_data();
    void sdkRoot();
    void packagesAgainstPins();
    void packagesWithoutAndroidProjects();
    void onlyReleaseCandidates();
    void rootThroughALink_data();
    void rootThroughALink();

private:
    QTemporaryDir tmp;
    QString sdk;
    QString project;
    // The parts of an entry that the tables compare. An entry may have no verdict, which differs
    // from any of the verdicts; a reason that is not set reads as an empty string.
    struct Row {
        QString label;
        std::optional<Verdict> verdict;
        QString reason;
    };
    static QList<Row> rows(const QList<CleanupEntry>& entries);
};

// Each package stands for one rule. NDK 9.0.0 is older than 26 though its text sorts higher,
// 35.0.0-rc1 is newer than the newest stable build-tools, and "sources/preview" has no API number.
// "ndk/.partial" is hidden and must not be listed; cmdline-tools gets no entry either, but its
// presence decides the verdict on "tools".
void TestAndroidSDK::initTestCase() {
    QVERIFY(tmp.isValid());
    sdk = tmp.path() + QStringLiteral("/sdk");
    // Sizes far apart so that the order is by size; NDK 9.0.0 and CMake 3.18.1 are equal.
    const QList<std::pair<QString, qint64>> packages = {
        {"ndk/25.1.8937393", 900'000},
        {"ndk/26.0.10792818", 880'000},
        {"ndk/9.0.0", 100'000},
        {"ndk/.partial/x", 50'000},
        {"build-tools/33.0.2", 700'000},
        {"build-tools/34.0.0", 680'000},
        {"build-tools/35.0.0-rc1", 660'000},
        {"build-tools/30.0.3", 640'000},
        {"platforms/android-32", 500'000},
        {"platforms/android-33", 480'000},
        {"platforms/android-34", 460'000},
        {"platforms/android-33-ext5", 440'000},
        {"sources/android-34", 400'000},
        {"sources/preview", 380'000},
        {"emulator", 300'000},
        {"cmake/3.22.1", 200'000},
        {"cmake/3.18.1", 100'000},
        {"tools", 50'000},
        {"cmdline-tools/latest", 20'000},
    };
    for (const auto& [path, size] : packages)
        Fixture::write(sdk + '/' + path + QStringLiteral("/data.bin"), size);
    // A link left dangling measures 0 and is dropped (an empty folder holds blocks of its own).
    QVERIFY(QFile::link(QStringLiteral("gone"), sdk + QStringLiteral("/build-tools/31.0.0")));
    // The spaces around the key and the value are on purpose: the revision must come out trimmed,
    // as in "Android Emulator 35.1.4".
    Fixture::writeText(sdk + QStringLiteral("/emulator/source.properties"),
                       QStringLiteral("Pkg.Desc = Android Emulator\n  Pkg.Revision = 35.1.4  \n"));
    // The one virtual device that the emulator's reason counts.
    Fixture::write(QDir::homePath() + QStringLiteral("/.android/avd/Pixel.avd/data"), 10'000);

    project = tmp.path() + QStringLiteral("/projects/app");
    // These three pins are what makes API 33, NDK 25.1.8937393 and build-tools 33.0.2 "keep" in
    // packagesAgainstPins, although a newer version of each is installed.
    Fixture::writeText(project + QStringLiteral("/app/build.gradle"),
                       QStringLiteral("android {\n    compileSdk 33\n    ndkVersion \"25.1.8937393\"\n"
                                      "    buildToolsVersion \"33.0.2\"\n}\n"));
    // ANDROID_HOME is asked first, so it names a folder that does not exist: the inspector has to
    // go on to ANDROID_SDK_ROOT.
    qputenv("ANDROID_HOME", (tmp.path() + QStringLiteral("/missing")).toUtf8());
    qputenv("ANDROID_SDK_ROOT", sdk.toUtf8());
}

void TestAndroidSDK::cleanupTestCase() {
    qunsetenv("ANDROID_HOME");
    qunsetenv("ANDROID_SDK_ROOT");
    // Removes the whole .android folder, so the test counts on a home folder of its own.
    QDir(QDir::homePath() + QStringLiteral("/.android")).removeRecursively();
}

QList<TestAndroidSDK::Row> TestAndroidSDK::rows(const QList<CleanupEntry>& entries) {
    QList<Row> list;
    for (const CleanupEntry& e : entries)
        list << Row{*e.label, e.verdict, e.reason.value_or(QString())};
    return list;
}

// A line is cut at its first "=" after any leading ones: "a==b" gives "a" and "=b", while "==k=v"
// gives "k" and "v". A line with nothing after the sign is dropped, but one with only a space
// there is kept with an empty value, so the emptiness is judged before the trimming.
void TestAndroidSDK::parseIni_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<IniMap>("map");
    using Map = IniMap;
    QTest::newRow("spaces-around") << " Pkg.Revision = 35.1.4 \n" << Map{{"Pkg.Revision", "35.1.4"}};
    QTest::newRow("value-keeps-equals") << "a==b" << Map{{"a", "=b"}};
    QTest::newRow("leading-equals-skipped") << "==k=v" << Map{{"k", "v"}};
    QTest::newRow("unusable-lines") << "a=\n=b\nabc\n" << Map{};
    QTest::newRow("blank-value-kept") << "a= " << Map{{"a", ""}};
    QTest::newRow("later-wins") << "k=1\nk=2" << Map{{"k", "2"}};
    QTest::newRow("no-comments-or-sections") << "#k=1\n[s]=x" << Map{{"#k", "1"}, {"[s]", "x"}};
    // Trimming covers Unicode spaces too, here a no-break space after the key and an em space
    // after the value.
    QTest::newRow("tab-and-no-break-space") << "\tk\u00A0=\tv\u2003" << Map{{"k", "v"}};
    QTest::newRow("crlf-line-ends") << "a=1\r\nb=2\r\n" << Map{{"a", "1"}, {"b", "2"}};
}

void TestAndroidSDK::parseIni() {
    QFETCH(QString, text);
    // The alias is needed here: QFETCH is a macro, and the comma in QHash<QString, QString> would
    // split its arguments.
    QFETCH(IniMap, map);
    QCOMPARE(AndroidSDK::parseIni(text), map);
    const QString file = tmp.path() + QStringLiteral("/ini.txt");
    Fixture::writeText(file, text);
    QCOMPARE(Inspector::parseIniFile(file), map);
    // A file that does not exist gives an empty map, not an error.
    QVERIFY(Inspector::parseIniFile(tmp.path() + QStringLiteral("/no-such.ini")).isEmpty());
}

// An emulator's .ini that is a FIFO or a link to a device reads as empty, at once.
void TestAndroidSDK::iniThatIsNoFile() {
    const QString fifo = tmp.path() + QStringLiteral("/fifo.ini");
    // Nobody writes to this FIFO, so a plain open for reading would wait forever and hang the
    // test.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
    QVERIFY(Inspector::parseIniFile(fifo).isEmpty());
    const QString zero = tmp.path() + QStringLiteral("/zero.ini");
    // Reading /dev/zero never reaches an end, so the link has to be recognised by what it leads to
    // before its content is read.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    QVERIFY(Inspector::parseIniFile(zero).isEmpty());
}

// The rows walk down the order of choice: ANDROID_HOME, then ANDROID_SDK_ROOT, each only if its
// folder exists, then ~/Library/Android/sdk, then ~/Android/Sdk. If none exists, the Library path
// is still the answer, as in "neither".
void TestAndroidSDK::sdkRoot_data() {
    // Paths starting "~/" are below the home folder; the others below the fixture folder.
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("sdkRoot");
    QTest::addColumn<QStringList>("homeFolders");
    QTest::addColumn<QString>("expected");
    QTest::newRow("android-home") << "sdk"
                                  << "missing" << QStringList{} << "sdk";
    QTest::newRow("home-missing-root-exists") << "missing"
                                              << "sdk" << QStringList{} << "sdk";
    QTest::newRow("neither") << "missing"
                             << "missing" << QStringList{} << "~/Library/Android/sdk";
    QTest::newRow("linux-folder") << "missing"
                                  << "missing" << QStringList{"Android/Sdk"} << "~/Android/Sdk";
    QTest::newRow("mac-folder-first")
        << "missing"
        << "missing" << QStringList{"Android/Sdk", "Library/Android/sdk"} << "~/Library/Android/sdk";
}

void TestAndroidSDK::sdkRoot() {
    QFETCH(QString, home);
    QFETCH(QString, sdkRoot);
    QFETCH(QStringList, homeFolders);
    QFETCH(QString, expected);
    for (const QString& folder : homeFolders)
        QVERIFY(QDir().mkpath(QDir::homePath() + '/' + folder));
    qputenv("ANDROID_HOME", (tmp.path() + '/' + home).toUtf8());
    qputenv("ANDROID_SDK_ROOT", (tmp.path() + '/' + sdkRoot).toUtf8());
    const QString root = Inspector::androidSDKRoot();
    // Cleared before the comparison, since a failing QCOMPARE returns at once and the folders
    // would change the outcome of the next row.
    QDir(QDir::homePath() + QStringLiteral("/Android")).removeRecursively();
    QDir(QDir::homePath() + QStringLiteral("/Library")).removeRecursively();
    // mid(1) drops the "~" and keeps the slash: "~/Android/Sdk" becomes the home folder plus
    // "/Android/Sdk".
    QCOMPARE(root, expected.startsWith(QLatin1String("~/")) ? QDir::homePath() + expected.mid(1)
                                                            : tmp.path() + '/' + expected);
    // Back to the values of initTestCase, on which packagesAgainstPins and
    // packagesWithoutAndroidProjects depend.
    qputenv("ANDROID_HOME", (tmp.path() + QStringLiteral("/missing")).toUtf8());
    qputenv("ANDROID_SDK_ROOT", sdk.toUtf8());
}

void TestAndroidSDK::packagesAgainstPins() {
    const auto entries = Inspector::androidSDK(CleanupItem(), InspectContext{{project}});
    const QString noPin =
        QStringLiteral("No Android project on this computer pins it. Gradle or SDK Manager reinstalls "
                       "it if a build ever needs it.");
    // Largest first, as in the fixture's sizes. NDK 9.0.0 and CMake 3.18.1 have equal sizes and
    // must stay in this order, the NDK ahead. Of the 19 packages written, 17 are listed: the
    // hidden NDK folder and cmdline-tools have no row, and neither has the dangling link.
    const QList<Row> expected = {
        {"NDK 25.1.8937393", Verdict::keep, "Pinned by app (ndkVersion)."},
        {"NDK 26.0.10792818", Verdict::review,
         "Newest NDK installed. Projects without an ndkVersion use the default of their Android Gradle "
         "Plugin, "
         "which may be this one."},
        {"Build-tools 33.0.2", Verdict::keep, "Pinned by app (buildToolsVersion)."},
        {"Build-tools 34.0.0", Verdict::keep,
         "Newest stable build-tools: what the Android Gradle Plugin uses by default."},
        {"Build-tools 35.0.0-rc1", Verdict::safe, "Release candidate, superseded by the stable 34.0.0."},
        {"Build-tools 30.0.3", Verdict::safe,
         "Older build-tools. The Android Gradle Plugin downloads the version it needs automatically."},
        {"SDK Platform · Android 12L · API 32", Verdict::safe,
         "No project on this computer compiles against API 32. Your apps still run on Android 32 devices "
         "without "
         "it."},
        {"SDK Platform · Android 13 · API 33", Verdict::keep, "compileSdk of app."},
        {"SDK Platform · Android 14 · API 34", Verdict::keep,
         "Newest API level: what new projects compile against."},
        {"android-33-ext5", std::nullopt, ""},
        {"Sources · Android 14 · API 34", Verdict::safe,
         "Only used to read Android's own code in the IDE (⌘-click). Never needed to build."},
        {"Sources · API 0", Verdict::safe,
         "Only used to read Android's own code in the IDE (⌘-click). Never needed to build."},
        {"Android Emulator 35.1.4", Verdict::keep,
         "Runs your 1 virtual device. Delete them first if you don't need any."},
        {"CMake 3.22.1", Verdict::review, "Newest CMake: used by projects with native C/C++ code."},
        {"NDK 9.0.0", Verdict::safe, noPin},
        {"CMake 3.18.1", Verdict::safe,
         "Older CMake. Reinstalled from SDK Manager if a native build asks for it."},
        {"SDK Tools (obsolete)", Verdict::safe,
         "Deprecated package; cmdline-tools is installed and replaces it."},
    };
    const QList<Row> actual = rows(entries);
    // The count comes first: on a mismatch the test ends here, before the loop indexes past the
    // shorter list.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].label, expected[i].label);
        QCOMPARE(actual[i].verdict, expected[i].verdict);
        QCOMPARE(actual[i].reason, expected[i].reason);
    }
    const CleanupEntry& ndk = entries[0];
    QCOMPARE(ndk.path, sdk + QStringLiteral("/ndk/25.1.8937393"));
    QCOMPARE(*ndk.detail, QStringLiteral("Native toolchain (C/C++) · ndk/25.1.8937393"));
    // At least, not exactly: the size measured on disk may be larger than the bytes written.
    QVERIFY(ndk.size >= 900'000);
    // Either date will do, as not every file system records both.
    QVERIFY(ndk.created || ndk.lastUsed);
    QVERIFY(!ndk.command);
    QVERIFY(!entries[9].detail); // the platform folder whose name is not a number
    // The detail is built from the API number, not from the folder name: "preview" holds no
    // number, so it reads as 0.
    QCOMPARE(*entries[11].detail, QStringLiteral("Framework source code · sources/android-0"));
}

// Run on the same SDK as packagesAgainstPins, so that each difference in a verdict comes from the
// absent project alone.
void TestAndroidSDK::packagesWithoutAndroidProjects() {
    // No project: the newest NDK and CMake lose their protection; the newest
    // build-tools and platform keep theirs.
    const auto entries = Inspector::androidSDK(CleanupItem(), InspectContext{});
    QHash<QString, Row> byLabel;
    // No two packages of this fixture share a label, so no row replaces another in the map.
    for (const Row& row : rows(entries))
        byLabel.insert(row.label, row);
    QCOMPARE(byLabel["NDK 26.0.10792818"].verdict, Verdict::safe);
    QCOMPARE(byLabel["NDK 26.0.10792818"].reason,
             QStringLiteral(
                 "No Android project found on this computer. Gradle or SDK Manager reinstalls it if a build "
                 "ever needs it."));
    QCOMPARE(byLabel["CMake 3.22.1"].verdict, Verdict::safe);
    QCOMPARE(byLabel["Build-tools 34.0.0"].verdict, Verdict::keep);
    QCOMPARE(byLabel["SDK Platform · Android 14 · API 34"].verdict, Verdict::keep);
    // Kept before only because the project compiles against it; with no project and a newer
    // platform installed, nothing holds it.
    QCOMPARE(byLabel["SDK Platform · Android 13 · API 33"].verdict, Verdict::safe);
}

// The small SDK lacks what the other reasons lean on: a stable build-tools version, a
// source.properties for the emulator, and cmdline-tools. AndroidSDK::packages is called directly
// with the root, the needs and the number of devices, so the environment plays no part.
void TestAndroidSDK::onlyReleaseCandidates() {
    const QString root = tmp.path() + QStringLiteral("/rc-sdk");
    Fixture::write(root + QStringLiteral("/build-tools/35.0.0-rc1/a"), 10'000);
    Fixture::write(root + QStringLiteral("/emulator/a"), 10'000);
    Fixture::write(root + QStringLiteral("/tools/a"), 10'000);
    QDir(QDir::homePath() + QStringLiteral("/.android/avd")).removeRecursively();
    const auto entries = AndroidSDK::packages(root, ProjectNeeds(), 0);
    QCOMPARE(entries.size(), 3);
    // There is no stable version to name, so the sentence ends in general words instead of a
    // number.
    QCOMPARE(*entries[0].reason, QStringLiteral("Release candidate, superseded by the stable release."));
    QCOMPARE(*entries[1].reason,
             QStringLiteral("No virtual device (AVD) is configured, so nothing runs on it."));
    // Without source.properties the label carries no version.
    QCOMPARE(*entries[1].label, QStringLiteral("Android Emulator"));
    // "tools" is only called safe when cmdline-tools is there to replace it; alone, it is left for
    // the user to review.
    QCOMPARE(entries[2].verdict, Verdict::review);
    // Two devices read "devices".
    QCOMPARE(*AndroidSDK::packages(root, ProjectNeeds(), 2)[1].reason,
             QStringLiteral("Runs your 2 virtual devices. Delete them first if you don't need any."));
    // A missing root gives nothing.
    QVERIFY(AndroidSDK::packages(tmp.path() + QStringLiteral("/none"), ProjectNeeds(), 0).isEmpty());
}

void TestAndroidSDK::rootThroughALink_data() {
    QTest::addColumn<bool>("inHome"); // the SDK is the item's own folder in the home
    QTest::newRow("to-the-items-place-in-home") << true;
    QTest::newRow("to-a-folder-outside-home") << false;
}

// ANDROID_HOME names a link: the packages are listed from the SDK's own place,
// the item's when the link leads there, never through the link, whose path
// would measure nothing and name another place than the one removed.
void TestAndroidSDK::rootThroughALink() {
    QFETCH(bool, inHome);
    const QString itemPlace = QDir::homePath() + QStringLiteral("/Android/Sdk");
    const QString target = inHome ? itemPlace : sdk;
    // The other row needs no files of its own: it links to the SDK that initTestCase built.
    if (inHome) Fixture::write(itemPlace + QStringLiteral("/ndk/25.1.8937393/data.bin"), 900'000);
    const QString link = (inHome ? QDir::homePath() : tmp.path()) + QStringLiteral("/sdk-link");
    // A link left by an earlier run that stopped halfway would make QFile::link fail, since it
    // does not overwrite. Removing it takes the link away, not the folder it leads to.
    QFile::remove(link);
    QVERIFY(QFile::link(target, link));
    // ANDROID_SDK_ROOT still names the fixture SDK, so the home row also shows that ANDROID_HOME
    // goes first.
    qputenv("ANDROID_HOME", link.toUtf8());
    CleanupItem item;
    // The item offers both usual places in the home. In the first row the link leads to the second
    // of them; in the other row it leads to neither.
    for (const QString& place : {QDir::homePath() + QStringLiteral("/Library/Android/sdk"), itemPlace}) {
        CleanupEntry entry;
        entry.path = place;
        item.entries << entry;
    }
    const auto entries = Inspector::androidSDK(item, InspectContext{{project}});
    // Environment, link and folder are put back before the checks, so that a failure leaves
    // nothing behind for the next row.
    qputenv("ANDROID_HOME", (tmp.path() + QStringLiteral("/missing")).toUtf8());
    QFile::remove(link);
    QDir(QDir::homePath() + QStringLiteral("/Android")).removeRecursively();

    // An empty list would pass the loop below without a single check.
    QVERIFY(!entries.isEmpty());
    // The closing slash matters: the link "sdk-link" lies beside "sdk", and a path through it
    // would also start with the target's bare name.
    for (const CleanupEntry& entry : entries)
        QVERIFY2(entry.path.startsWith(target + '/'), qPrintable(entry.path));
}

QTEST_GUILESS_MAIN(TestAndroidSDK)
#include "tst_androidsdk.moc"
