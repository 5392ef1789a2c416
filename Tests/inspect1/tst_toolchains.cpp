/*
 * Checks which verdict, label and reason Advisor gives to folders of Gradle, Node, IDEs and editor
 * extensions. Entries are made from paths and handed to Advisor, either directly or through advise
 * with a category name; the answers are then flattened to one text per entry, so a whole list is
 * compared at once and in order. Project pins are put into a ProjectNeeds by hand or, in the
 * dispatch test, read from a project on disk. The Node alias and the .obsolete list are real files
 * that must be in place before the call.
 */
#include "Fixture.h"
#include "inspectors/Advisor.h"

#include <QtTest>

// The expected reasons are spelled out word for word, so a change of wording in Advisor needs the
// same change here.
class TestToolchains : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again before each data row, so ages such as
    // 364 and 365 days are set up against a pinned clock.
    void init() { Fixture::pinClock(); }
    void gradleVersions_data();
    void gradleVersions();
    void gradleCaches_data();
    void gradleCaches();
    void gradleThroughDispatch();
    void nodeVersions_data();
    void nodeVersions();
    void ideVersions();
    void ideCurrentVersionFolders_data();
    void ideCurrentVersionFolders();
    void editorExtensions();
    void extensionsWithoutObsoleteList_data();
    void extensionsWithoutObsoleteList();
};

using Fixture::daysAgo;
using Fixture::entries;
using Fixture::entry;

namespace {
const QString dists = "/h/.gradle/wrapper/dists/";
const QString caches = "/h/.gradle/caches/";

// The expected reason for a version that no project pins, shared by distributions and caches.
QString notUsed(const QString& v) {
    return QString("No project on this computer uses Gradle %1. Downloaded again by the wrapper if one does.")
        .arg(v);
}

// "verdict|label|reason" for each entry, "-" for an unjudged one.
QStringList summary(const QList<CleanupEntry>& list) {
    // An entry without a verdict becomes a lone dash, whatever its label or reason. With a
    // verdict, a missing label or reason shows as a dash in its own place, so the two cases stay
    // apart.
    QStringList out;
    for (const auto& e : list)
        out.append(e.verdict ? QString("%1|%2|%3")
                                   .arg(VerdictInfo::rawValue(*e.verdict))
                                   .arg(e.label.value_or("-"), e.reason.value_or("-"))
                             : QString("-"));
    return out;
}

// Builds the expected side in the same format as summary, so the two have to be changed together.
// Label and reason are filled in by one arg call, which keeps a percent sign with a digit in the
// label from being taken for a place marker.
QString line(Verdict v, const QString& label, const QString& reason) {
    return QString("%1|%2|%3").arg(VerdictInfo::rawValue(v)).arg(label, reason);
}
} // namespace

void TestToolchains::gradleVersions_data() {
    QTest::addColumn<QStringList>("pinnedBy8_5");
    QTest::addColumn<QStringList>("expected");
    // With no pin to go by, the newest version is held back for review and the older ones get the
    // verdict safe. Newest is measured by the wrapper distributions, 8.5 and 8.7 here, for the
    // caches too.
    QTest::newRow("nothing-pinned")
        << QStringList{}
        << QStringList{line(Verdict::safe, "Gradle 8.5 distribution", notUsed("8.5")),
                       line(Verdict::review, "Gradle 8.7 distribution",
                            "Newest Gradle distribution on this computer."),
                       line(Verdict::review, "Gradle 8.7 caches", "Newest Gradle cache on this computer."),
                       line(Verdict::safe, "Gradle 8.6 caches", notUsed("8.6"))};
    // Once a pin is known, being the newest no longer counts: 8.7 goes from review to safe because
    // only 8.5 is asked for. The three project names are shortened to two and a count.
    QTest::newRow("one-pin") << QStringList{"shop", "app", "blog"}
                             << QStringList{line(Verdict::keep, "Gradle 8.5 distribution",
                                                 "Gradle 8.5 is used by shop, app and 1 more."),
                                            line(Verdict::safe, "Gradle 8.7 distribution", notUsed("8.7")),
                                            line(Verdict::safe, "Gradle 8.7 caches", notUsed("8.7")),
                                            line(Verdict::safe, "Gradle 8.6 caches", notUsed("8.6"))};
}

void TestToolchains::gradleVersions() {
    QFETCH(QStringList, pinnedBy8_5);
    QFETCH(QStringList, expected);
    ProjectNeeds needs;
    // Without pins the map stays empty; inserting an empty list would still create the key 8.5.
    if (!pinnedBy8_5.isEmpty()) needs.gradleVersions.insert("8.5", pinnedBy8_5);
    // The ending -bin or -all is not part of the version, so gradle-8.5-bin matches the pin 8.5.
    const auto out = Advisor::gradle(
        entries({dists + "gradle-8.5-bin", dists + "gradle-8.7-all", caches + "8.7", caches + "8.6"}), needs);
    QCOMPARE(summary(out), expected);
}

void TestToolchains::gradleCaches_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("modules-2")
        << caches + "modules-2"
        << line(Verdict::safe, "Downloaded dependencies",
                "Every Maven/Google library ever downloaded. The next build downloads what it "
                "needs again (slower once).");
    const QString derived = "Derived from dependencies; rebuilt on demand.";
    // The folder name goes into the label whole, number included: transforms-4 becomes Build cache
    // (transforms-4).
    for (const char* name : {"transforms-4", "jars-9", "build-cache-1", "journal-1"})
        QTest::newRow(name) << caches + name
                            << line(Verdict::safe, QString("Build cache (%1)").arg(name), derived);
    QTest::newRow("daemon") << "/h/.gradle/daemon/8.7"
                            << line(Verdict::safe, "Gradle 8.7 daemon logs",
                                    "Daemon logs and registry. Rewritten on the next build.");
    QTest::newRow("jdk") << "/h/.gradle/jdks/temurin-17"
                         << line(Verdict::review, "JDK temurin-17",
                                 "JDK downloaded by Gradle toolchains. Re-downloaded if a build needs it.");
    QTest::newRow("native") << "/h/.gradle/native"
                            << line(Verdict::safe, "-", "Native helper libraries extracted by Gradle.");
    // A folder inside native gets the same answer as native itself.
    QTest::newRow("below-native") << "/h/.gradle/native/abc"
                                  << line(Verdict::safe, "-", "Native helper libraries extracted by Gradle.");
    // No wrapper distribution at all: nothing is newest, so an unpinned cache is safe.
    QTest::newRow("cache-without-distributions")
        << caches + "8.7" << line(Verdict::safe, "Gradle 8.7 caches", notUsed("8.7"));
    // A single number is not enough to be taken for a Gradle version, so this folder is left
    // unjudged instead of being called unused.
    QTest::newRow("one-number-cache") << caches + "8"
                                      << "-";
    QTest::newRow("other") << "/h/.gradle/kotlin"
                           << "-";
}

void TestToolchains::gradleCaches() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The needs are empty, so no verdict here can come from a pin.
    QCOMPARE(summary(Advisor::gradle({entry(path)}, {})), QStringList{expected});
}

// Here advise gets a project path instead of ready-made needs, so the test passes only if the
// category name leads to the Gradle rules and the pin 8.5 is read from the wrapper file.
void TestToolchains::gradleThroughDispatch() {
    QTemporaryDir dir;
    const QString project = dir.path() + "/Shop";
    Fixture::write(project + "/gradle/wrapper/gradle-wrapper.properties",
                   "distributionUrl=gradle-8.5-all.zip\n");
    const auto out = Advisor::advise(entries({dists + "gradle-8.5-bin"}), "gradle", {{project}}, 30);
    QCOMPARE(summary(out),
             QStringList{line(Verdict::keep, "Gradle 8.5 distribution", "Gradle 8.5 is used by Shop.")});
}

void TestToolchains::nodeVersions_data() {
    QTest::addColumn<QByteArray>("alias");
    QTest::addColumn<QStringList>("pinned18");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("expected");
    const QString def = "Your default Node version (nvm alias default).";
    const QString newest = "Newest Node installed.";
    // The alias 18 names a major version and stands for its newest installed copy, 18.19.1. That
    // leaves 18.17.0 superseded, while 20.11.1 is kept as the newest of all.
    QTest::newRow("major-alias") << QByteArray("18\n") << QStringList{}
                                 << QStringList{"v18.17.0", "v18.19.1", "v20.11.1"}
                                 << QStringList{line(Verdict::safe, "Node 18.17.0",
                                                     "Superseded by Node 18.19.1, same major version."),
                                                line(Verdict::keep, "Node 18.19.1", def),
                                                line(Verdict::keep, "Node 20.11.1", newest)};
    // A full version in the alias picks exactly that copy, which is kept although 18.19.1 has the
    // same major version and is newer.
    QTest::newRow("full-version-alias")
        << QByteArray("v18.17.0") << QStringList{} << QStringList{"v18.17.0", "v18.19.1"}
        << QStringList{line(Verdict::keep, "Node 18.17.0", def), line(Verdict::keep, "Node 18.19.1", newest)};
    // The label matches no installed version, so nothing counts as the default. 16.20.2 is the
    // only copy of its major version, hence not superseded, and without a pin it is left for
    // review.
    QTest::newRow("label-alias-and-no-pins")
        << QByteArray("lts/iron") << QStringList{} << QStringList{"v16.20.2", "v20.11.1"}
        << QStringList{
               line(
                   Verdict::review, "Node 16.20.2",
                   "No .nvmrc on this computer asks for Node 16. Reinstall with `nvm install 16` if needed."),
               line(Verdict::keep, "Node 20.11.1", newest)};
    // A pin on 18 protects only the newest copy of that major version. Versions are compared as
    // numbers, so 18.10.0 is newer than 18.2.0.
    QTest::newRow("pinned-major")
        << QByteArray() << QStringList{"web", "api"} << QStringList{"v18.2.0", "v18.10.0", "v21.0.0"}
        << QStringList{line(Verdict::safe, "Node 18.2.0", "Superseded by Node 18.10.0, same major version."),
                       line(Verdict::keep, "Node 18.10.0", "Node 18 is pinned by web and api (.nvmrc)."),
                       line(Verdict::keep, "Node 21.0.0", newest)};
}

void TestToolchains::nodeVersions() {
    QFETCH(QByteArray, alias);
    QFETCH(QStringList, pinned18);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, expected);
    const QString aliasFile = Fixture::home() + "/.nvm/alias/default";
    // The alias of the row before has to go first: the pinned-major row writes none and would
    // otherwise run with a leftover default.
    QFile::remove(aliasFile);
    if (!alias.isEmpty()) Fixture::write(aliasFile, alias);
    ProjectNeeds needs;
    // Pins are filed by major version without the v, while the folders below carry names such as
    // v18.2.0.
    if (!pinned18.isEmpty()) needs.nodeVersions.insert("18", pinned18);
    QStringList paths;
    for (const QString& v : installed)
        paths.append(Fixture::home() + "/.nvm/versions/node/" + v);
    QCOMPARE(summary(Advisor::nvm(entries(paths), needs)), expected);
}

void TestToolchains::ideVersions() {
    // Within this test the local name caches hides the Gradle prefix declared at the top.
    const QString caches = "/h/Library/Caches/Google/", support = "/h/Library/Application Support/Google/";
    // Versions are compared within one product: AndroidStudioPreview2024.2 has the higher number
    // but does not make AndroidStudio2024.1 outdated. consentOptions carries no version and is
    // left unjudged.
    const auto out =
        Advisor::advise(entries({caches + "AndroidStudio2023.3", caches + "AndroidStudio2024.1",
                                 support + "AndroidStudio2024.1", support + "AndroidStudioPreview2024.2",
                                 support + "consentOptions"}),
                        "android-studio-cache", {}, 30);
    QCOMPARE(summary(out),
             (QStringList{line(Verdict::safe, "-",
                               "AndroidStudio 2023.3 is an older version; AndroidStudio 2024.1 "
                               "replaced it."),
                          line(Verdict::safe, "-",
                               "Indexes and logs of the current version: rebuilt on next launch "
                               "(slower first indexing)."),
                          line(Verdict::keep, "-", "Settings and plugins of the version you use."),
                          line(Verdict::keep, "-", "Settings and plugins of the version you use."), "-"}));
}

// The folder of the version in use: its caches and logs are rebuilt, its
// settings are kept, on either system.
void TestToolchains::ideCurrentVersionFolders_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString rebuilt = line(Verdict::safe, "-",
                                 "Indexes and logs of the current version: rebuilt on next launch "
                                 "(slower first indexing).");
    const QString kept = line(Verdict::keep, "-", "Settings and plugins of the version you use.");
    // Each row is judged alone, so its version is the newest of its product and counts as the one
    // in use. What differs is the parent folder, which decides between rebuilt and kept.
    QTest::newRow("mac-caches") << "/h/Library/Caches/JetBrains/IntelliJIdea2024.1" << rebuilt;
    QTest::newRow("mac-logs") << "/h/Library/Logs/Google/AndroidStudio2024.1" << rebuilt;
    QTest::newRow("linux-jetbrains-cache") << "/h/.cache/JetBrains/IntelliJIdea2024.1" << rebuilt;
    QTest::newRow("linux-android-studio-cache") << "/h/.cache/Google/AndroidStudio2024.1" << rebuilt;
    QTest::newRow("mac-settings") << "/h/Library/Application Support/Google/AndroidStudio2024.1" << kept;
    QTest::newRow("linux-settings") << "/h/.config/Google/AndroidStudio2024.1" << kept;
    QTest::newRow("linux-data") << "/h/.local/share/Google/AndroidStudio2024.1" << kept;
}

void TestToolchains::ideCurrentVersionFolders() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // Android Studio folders are sent through the jetbrains category here, while ideVersions uses
    // android-studio-cache; both have to lead to the same rules.
    QCOMPARE(summary(Advisor::advise(entries({path}), "jetbrains", {}, 30)), QStringList{expected});
}

void TestToolchains::editorExtensions() {
    QTemporaryDir dir;
    const QString ext = dir.path() + "/.vscode/extensions/";
    // The list lies beside the extension folders, and its keys are whole folder names, version
    // included.
    Fixture::write(ext + ".obsolete", R"({"ms-python.python-2024.4.0":true})");
    // Name and version are split at the hyphen before the version, not at the first one:
    // prettier-vscode stays whole, and the ending -darwin-arm64 is dropped from 2024.2.1.
    // theme-only has no version and gets no verdict.
    QList<CleanupEntry> list = entries(
        {ext + "ms-python.python-2024.2.1-darwin-arm64", ext + "ms-python.python-2024.4.0",
         ext + "rust-lang.rust-analyzer-0.3.1", ext + "esbenp.prettier-vscode-10.1.0", ext + "theme-only"});
    // The two dates sit on either side of the limit: 365 days leads to review, 364 days still to
    // keep.
    list[2].lastUsed = daysAgo(365);
    list[3].lastUsed = daysAgo(364);
    const auto out = Advisor::advise(list, "vscode-extensions", {}, 30);
    // The older Python copy is explained by the update to 2024.4.0 even though that copy is itself
    // marked obsolete; each of the two gets its own reason.
    QCOMPARE(
        summary(out),
        (QStringList{
            line(Verdict::safe, "ms-python.python 2024.2.1", "Old copy left by an update to 2024.4.0."),
            line(Verdict::safe, "ms-python.python 2024.4.0",
                 "Uninstalled or updated: the editor marked it obsolete but never deleted it."),
            line(Verdict::review, "rust-lang.rust-analyzer 0.3.1",
                 "Installed extension not updated for over a year. Uninstall it from the editor if you don't "
                 "use it."),
            line(Verdict::keep, "esbenp.prettier-vscode 10.1.0",
                 "Installed and up to date. Uninstall it from the editor rather than deleting the folder."),
            "-"}));
}

void TestToolchains::extensionsWithoutObsoleteList_data() {
    QTest::addColumn<QByteArray>("obsolete");
    // An empty value means that no .obsolete file is written.
    QTest::newRow("missing") << QByteArray();
    // Valid JSON of the wrong shape. It names the very folder under test, so reading it as a list
    // of obsolete folders would change the verdict.
    QTest::newRow("array") << QByteArray(R"(["a-1.0.0"])");
    QTest::newRow("malformed") << QByteArray("{");
}

void TestToolchains::extensionsWithoutObsoleteList() {
    QFETCH(QByteArray, obsolete);
    QTemporaryDir dir;
    const QString ext = dir.path() + "/extensions/";
    // The folder is made even when no list is written, so the missing row tests a missing file and
    // not a missing folder.
    Fixture::mkdir(ext);
    if (!obsolete.isEmpty()) Fixture::write(ext + ".obsolete", obsolete);
    const auto out = Advisor::extensions(entries({ext + "a-1.0.0"}));
    // A list that is absent or cannot be used marks nothing as obsolete, so an installed extension
    // keeps its normal verdict.
    QCOMPARE(out[0].verdict, Verdict::keep);
}

QTEST_GUILESS_MAIN(TestToolchains)
#include "tst_toolchains.moc"
