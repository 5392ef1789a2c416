/*
 * Checks how versions, idle times and lists of names are compared and worded, and how version pins
 * are collected from project folders. The table-driven tests get their rows from the matching
 * _data slot; others write small project trees into a temporary folder, pass the roots to
 * ProjectNeeds::shared and compare the resulting maps from version to project names. Because
 * shared keeps its result per list of roots, a test that expects fresh contents has to write its
 * files before the first call for that list.
 */
#include "Fixture.h"
#include "inspectors/IdleLabelText.h"
#include "inspectors/ProjectNeeds.h"
#include "inspectors/Version.h"

#include <QProcess>
#include <QtTest>

// Qt Test finds the private slots by name. A slot ending in _data is not a test itself: it fills
// the table for the slot it is named after, which then runs once per row. QFETCH looks a column up
// by name, so the variable's name and type have to match addColumn.
class TestProjectNeeds : public QObject {
    Q_OBJECT
private slots:
    void parts_data();
    void parts();
    void less_data();
    void less();
    void newest();
    void android_data();
    void android();
    void idleWording_data();
    void idleWording();
    void listNames_data();
    void listNames();
    void collectsPins();
    void nodePins_data();
    void nodePins();
    void skippedAndTooDeepFolders();
    void duplicateNames();
    void cacheIsPerListOfRoots();
    void emptyAndMissingRoots();
    void rootNamedInRawBytes();
};

using Fixture::write;

void TestProjectNeeds::parts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("dotted") << "1.10.3" << QList<qint64>{1, 10, 3};
    QTest::newRow("rc-suffix") << "8.5-rc-1" << QList<qint64>{8, 5, 1};
    QTest::newRow("leading-v") << "v20.11.0" << QList<qint64>{20, 11, 0};
    QTest::newRow("no-digits") << "abc" << QList<qint64>{};
    // A number too big for qint64 is left out without ending the parse: the 2 behind it still
    // counts, giving 1, 2.
    QTest::newRow("too-large") << "1.99999999999999999999999.2" << QList<qint64>{1, 2};
    // QChar::isDigit accepts these two characters, yet they are expected to add no number, so the
    // middle part disappears.
    QTest::newRow("arabic-indic-digits-dropped")
        << QString::fromUtf8("1.\u0663\u0664.5") << QList<qint64>{1, 5};
}

void TestProjectNeeds::parts() {
    QFETCH(QString, text);
    QFETCH(QList<qint64>, expected);
    QCOMPARE(Version::parts(text), expected);
}

void TestProjectNeeds::less_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("expected");
    // As text, 1.9 would sort after 1.10; as numbers, 9 is below 10.
    QTest::newRow("numeric-not-textual") << "1.9"
                                         << "1.10" << true;
    QTest::newRow("reverse") << "1.10"
                             << "1.9" << false;
    // Neither order of 1.2 and 1.2.0 is less, so the two count as equal: the shorter one is
    // compared as if filled up with zeros.
    QTest::newRow("missing-counts-zero") << "1.2"
                                         << "1.2.0" << false;
    QTest::newRow("missing-counts-zero-reverse") << "1.2.0"
                                                 << "1.2" << false;
    QTest::newRow("longer-is-newer") << "1.2"
                                     << "1.2.1" << true;
    QTest::newRow("no-digits-vs-zero") << "abc"
                                       << "0" << false;
}

void TestProjectNeeds::less() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, expected);
    QCOMPARE(Version::less(a, b), expected);
}

void TestProjectNeeds::newest() {
    // On a tie the first version given wins and keeps its spelling. An empty list yields no value
    // rather than an empty string.
    QCOMPARE(Version::newest({"1.2", "1.2.0"}), std::optional<QString>("1.2"));
    QCOMPARE(Version::newest({"8.5", "8.10", "8.7"}), std::optional<QString>("8.10"));
    QCOMPARE(Version::newest({}), std::nullopt);
}

void TestProjectNeeds::android_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << 21 << QString::fromUtf8("Android 5.0 \u00B7 API 21");
    QTest::newRow("12L") << 32 << QString::fromUtf8("Android 12L \u00B7 API 32");
    QTest::newRow("last") << 37 << QString::fromUtf8("Android 17 \u00B7 API 37");
    // 21 and 37 are the ends of the named range; outside it only the bare API level is shown.
    QTest::newRow("below-table") << 20 << "API 20";
    QTest::newRow("above-table") << 38 << "API 38";
}

void TestProjectNeeds::android() {
    QFETCH(int, level);
    QFETCH(QString, expected);
    QCOMPARE(Version::android(level), expected);
}

void TestProjectNeeds::idleWording_data() {
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("expected");
    // A date three days in the future is treated like a recent one: the month count does not drop
    // below 1.
    QTest::newRow("future") << qint64(-3) << "for 1 months";
    QTest::newRow("59-days") << qint64(59) << "for 1 months";
    QTest::newRow("60-days") << qint64(60) << "for 2 months";
    // Months are whole blocks of 30 days: 59 / 30 gives 1, 60 / 30 gives 2 and 364 / 30 gives 12.
    // From 365 days on, years take over.
    QTest::newRow("364-days") << qint64(364) << "for 12 months";
    QTest::newRow("365-days") << qint64(365) << "for over a year";
    QTest::newRow("729-days") << qint64(729) << "for over a year";
    // Years are whole blocks of 365 days, so 730 gives 2 and 1095 gives 3.
    QTest::newRow("730-days") << qint64(730) << "for 2 years";
    QTest::newRow("1095-days") << qint64(1095) << "for 3 years";
}

void TestProjectNeeds::idleWording() {
    QFETCH(qint64, days);
    QFETCH(QString, expected);
    // Pinned before the date is made, so that the date and the age worked out from it refer to the
    // same moment.
    Fixture::pinClock();
    QCOMPARE(IdleLabelText::since(Fixture::daysAgo(days)), expected);
    QCOMPARE(IdleLabelText::since(std::nullopt), QString("in a long time"));
}

void TestProjectNeeds::listNames_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"a"} << "a";
    QTest::newRow("two") << QStringList{"a", "b"} << "a and b";
    // Two names at most are spelled out and the rest is counted: five names leave 5 - 2 = 3 more.
    QTest::newRow("three") << QStringList{"a", "b", "c"} << "a, b and 1 more";
    QTest::newRow("five") << QStringList{"a", "b", "c", "d", "e"} << "a, b and 3 more";
}

void TestProjectNeeds::listNames() {
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QCOMPARE(ProjectNeeds::list(names), expected);
}

// Only one of the two folders is an Android project, but the pins of both are collected.
void TestProjectNeeds::collectsPins() {
    QTemporaryDir dir;
    const QString app = dir.path() + "/MyApp";
    // Pins may be written with or without an equals sign and in double or single quotes.
    // compileSdkVersion(libs.versions.sdk) holds no number and so adds nothing.
    write(app + "/app/build.gradle.kts",
          "android {\n    compileSdk = 34\n    ndkVersion = \"26.1.10909125\"\n"
          "    buildToolsVersion '34.0.0-rc1'\n    compileSdkVersion(libs.versions.sdk)\n}\n");
    write(app + "/gradle/wrapper/gradle-wrapper.properties",
          "distributionUrl=https\\://services.gradle.org/distributions/gradle-8.5-bin.zip\n");
    // The word in a properties file or a capitalised one does not make an Android project.
    const QString lib = dir.path() + "/lib";
    write(lib + "/gradle.properties", "android.useAndroidX=true\nwrapper=gradle-8.7-all.zip\n");
    write(lib + "/libs.versions.toml", "android = \"8.2\"\n");
    // At most two digits are read for compileSdk, so 100 is filed under 10 in the map below.
    write(lib + "/build.gradle", "// Android library\ncompileSdk 100\n");

    const ProjectNeeds needs = ProjectNeeds::shared({app, lib});
    QCOMPARE(needs.androidProjects, QStringList{"MyApp"});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    QCOMPARE(needs.compileSdks, (QMap<int, QStringList>{{34, {"MyApp"}}, {10, {"lib"}}}));
    QCOMPARE(needs.ndkVersions, (QMap<QString, QStringList>{{"26.1.10909125", {"MyApp"}}}));
    QCOMPARE(needs.buildToolsVersions, (QMap<QString, QStringList>{{"34.0.0-rc1", {"MyApp"}}}));
    QCOMPARE(needs.gradleVersions, (QMap<QString, QStringList>{{"8.5", {"MyApp"}}, {"8.7", {"lib"}}}));
    QCOMPARE(needs.noAndroidText(), QString("No Android project on this computer pins it"));
    QCOMPARE(ProjectNeeds{}.noAndroidText(), QString("No Android project found on this computer"));
}

void TestProjectNeeds::nodePins_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("majors");
    QTest::newRow("v-prefixed") << ".nvmrc" << QByteArray("v20.11.1\n") << QStringList{"20"};
    QTest::newRow("node-version") << ".node-version" << QByteArray("  18\n") << QStringList{"18"};
    // A label has no major version to cut out, so the whole text becomes the key.
    QTest::newRow("label") << ".nvmrc" << QByteArray("lts/iron") << QStringList{"lts/iron"};
    QTest::newRow("only-v") << ".nvmrc" << QByteArray("v") << QStringList{};
    // A Node pin counts only in the root folder itself, unlike build.gradle files, which are also
    // looked for in sub-folders.
    QTest::newRow("below-root") << "sub/.nvmrc" << QByteArray("20") << QStringList{};
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, 20 would become part of the second escape.
    QTest::newRow("not-utf8") << ".nvmrc"
                              << QByteArray("\xff\xfe"
                                            "20")
                              << QStringList{};
}

void TestProjectNeeds::nodePins() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, majors);
    QTemporaryDir dir;
    const QString root = dir.path() + "/web";
    write(root + "/" + file, content);
    // Each row has a new temporary folder and so a new list of roots; with a fixed path, shared
    // would hand back the pins of the row before.
    const ProjectNeeds needs = ProjectNeeds::shared({root});
    QCOMPARE(needs.nodeVersions.keys(), majors);
    for (const QString& major : majors)
        QCOMPARE(needs.nodeVersions.value(major), QStringList{"web"});
}

void TestProjectNeeds::skippedAndTooDeepFolders() {
    QTemporaryDir dir;
    const QString root = dir.path() + "/proj";
    // Carries both a pin and the word android, so a file read by mistake shows up as version 1.0
    // and as an Android project.
    const QByteArray pin = "android { ndkVersion \"1.0\" }";
    // The first three are left out because of their folder names, the last because it lies five
    // levels below the root.
    for (const char* where : {"node_modules/x", "build", ".hidden", "a/b/c/d/e"})
        write(root + "/" + QString(where) + "/build.gradle", pin);
    // Four levels below the root is still read; its sub-folders are not listed.
    write(root + "/a/b/c/d/build.gradle", "ndkVersion '2.0'");
    const ProjectNeeds needs = ProjectNeeds::shared({root});
    QCOMPARE(needs.ndkVersions.keys(), QStringList{"2.0"});
    QVERIFY(needs.androidProjects.isEmpty());
}

void TestProjectNeeds::duplicateNames() {
    QTemporaryDir dir;
    for (const char* parent : {"one", "two"})
        write(dir.path() + "/" + QString(parent) + "/app/build.gradle", "android { ndkVersion \"25.2\" }");
    const ProjectNeeds needs = ProjectNeeds::shared({dir.path() + "/one/app", dir.path() + "/two/app"});
    // Pins are filed by folder name without repeats, so both projects share one entry, while
    // androidProjects keeps one entry per project.
    QCOMPARE(needs.ndkVersions.value("25.2"), QStringList{"app"});
    QCOMPARE(needs.androidProjects, (QStringList{"app", "app"}));
}

void TestProjectNeeds::cacheIsPerListOfRoots() {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a", b = dir.path() + "/b";
    write(a + "/.nvmrc", "18");
    write(b + "/.nvmrc", "20");
    QCOMPARE(ProjectNeeds::shared({a, b}).nodeVersions.size(), 2);
    // The same list reuses the collection even after the files change ...
    write(b + "/.nvmrc", "22");
    QCOMPARE(ProjectNeeds::shared({a, b}).nodeVersions.keys(), (QStringList{"18", "20"}));
    // ... and another order is another list.
    QCOMPARE(ProjectNeeds::shared({b, a}).nodeVersions.keys(), (QStringList{"18", "22"}));
}

// No roots, or a root that does not exist, gives an empty collection and no error.
void TestProjectNeeds::emptyAndMissingRoots() {
    const ProjectNeeds none = ProjectNeeds::shared({});
    QVERIFY(none.androidProjects.isEmpty() && none.compileSdks.isEmpty() && none.nodeVersions.isEmpty());
    const ProjectNeeds missing = ProjectNeeds::shared({"/nonexistent/for/sure"});
    QVERIFY(missing.androidProjects.isEmpty() && missing.gradleVersions.isEmpty());
}

// A project whose folder names are not UTF-8 is read like any other.
void TestProjectNeeds::rootNamedInRawBytes() {
    QTemporaryDir dir;
    // The byte E9 alone is not valid UTF-8. decodeName and encodeName have to carry it through a
    // QString and back unchanged, or the files would be written to one folder and looked for in
    // another.
    const QString app = PathUtil::decodeName(QFile::encodeName(dir.path()) + "/App\xe9");
    Fixture::writeRaw(app + "/app/build.gradle", "android {\n    ndkVersion \"25.1.8937393\"\n}\n");
    Fixture::writeRaw(PathUtil::decodeName(PathUtil::encodeName(app) + "/m\xff/build.gradle"),
                      "android {\n    compileSdk 33\n}\n");
    const ProjectNeeds needs = ProjectNeeds::shared({app});
    QCOMPARE(needs.ndkVersions.keys(), QStringList{"25.1.8937393"});
    QCOMPARE(needs.compileSdks.keys(), QList<int>{33});
    QCOMPARE(needs.androidProjects.size(), 1);
    // rm gets only the parent path and walks the tree itself, so the raw folder names need not
    // pass through a QString again.
    QProcess::execute("rm", {"-rf", dir.path()});
}

// Needs no display, as it runs on a QCoreApplication. The moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestProjectNeeds)
#include "tst_projectneeds.moc"
