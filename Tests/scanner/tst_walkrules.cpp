/*
 * Checks the decisions a disk walk makes from paths and sizes, then a few helpers of ScanDriver
 * and Access. The table tests pass plain strings to WalkRules, and detectArtifact asks about
 * neighbouring files through a callback answered from the row, so those cases need no files on
 * disk. Only the access test creates a real file; it also swaps the probe behind
 * hasFullDiskAccess() and must put it back.
 */
#include "scanner/Access.h"
#include "scanner/ScanDriver.h"
#include "scanner/WalkRules.h"

#include <QtTest>

using WalkRules::BigFile;
// QtTest stores column values by metatype, so both types are declared for addColumn and QFETCH.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(WalkRules::BigFile)
Q_DECLARE_METATYPE(std::optional<ArtifactKind>)

class WalkRulesTest : public QObject {
    Q_OBJECT

private slots:
    void bigFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("allowLarge");
        QTest::addColumn<BigFile>("expected");
        const QString h = "/h";
        // The three temporary-file rows mix both values of allowLarge, because a leftover inside
        // .git is reported whether or not large files are listed.
        QTest::newRow("temp pack in .git")
            << h + "/r/.git/objects/pack/tmp_pack_a" << 30'000'000LL << false << BigFile::gitTempPack;
        QTest::newRow("temp index in .git")
            << h + "/r/.git/objects/pack/tmp_idx_a" << 30'000'000LL << true << BigFile::gitTempPack;
        QTest::newRow("dot tmp in .git")
            << h + "/r/.git/objects/pack/.tmp-1-pack" << 30'000'000LL << true << BigFile::gitTempPack;
        // At 3 GB with allowLarge set this would count as a large file anywhere ordinary; inside
        // .git it must not, since it holds the repository's own data.
        QTest::newRow("real pack in .git is nothing")
            << h + "/r/.git/objects/pack/pack-1.pack" << 3'000'000'000LL << true << BigFile::none;
        // The floor is inclusive: 1,000,000,000 bytes count as large and one byte less, in the
        // next row, does not.
        QTest::newRow("large at the floor")
            << h + "/code/x.bin" << 1'000'000'000LL << true << BigFile::largeFile;
        QTest::newRow("just below large") << h + "/code/x.bin" << 999'999'999LL << true << BigFile::none;
        QTest::newRow("large where not listed")
            << h + "/code/x.bin" << 5'000'000'000LL << false << BigFile::none;
        QTest::newRow("inside a photo library")
            << h + "/P.photoslibrary/x.bin" << 5'000'000'000LL << true << BigFile::none;
        // An installer that also reaches the large floor is reported as large. Only when large
        // files are not listed, as two rows further down, does the same file fall back to
        // installer.
        QTest::newRow("big dmg in Downloads is large")
            << h + "/Downloads/a.dmg" << 2'000'000'000LL << true << BigFile::largeFile;
        QTest::newRow("capital DMG is an installer")
            << h + "/Downloads/a.DMG" << 500'000'000LL << true << BigFile::installer;
        QTest::newRow("large dmg not listed there is an installer")
            << h + "/Downloads/a.dmg" << 2'000'000'000LL << false << BigFile::installer;
        // The file lies one folder too deep to count as a download and is too small to count as
        // large, so neither case applies.
        QTest::newRow("zip below Downloads is nothing")
            << h + "/Downloads/sub/a.zip" << 500'000'000LL << true << BigFile::none;
        QTest::newRow("other extension") << h + "/Downloads/a.mov" << 500'000'000LL << true << BigFile::none;
        // Each name gets a row of its own, so a failure tells which package format was missed. At
        // 40 MB they are far below the large floor, and only the name can decide.
        for (const char* name : {"tool_1.0_amd64.deb", "tool-1.0.x86_64.rpm", "Tool-x86_64.AppImage",
                                 "driver.run", "app.flatpakref", "tool_12.snap"})
            QTest::addRow("Linux installer %s", name)
                << h + "/Downloads/" + name << 40'000'000LL << true << BigFile::installer;
    }
    void bigFiles() {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        QFETCH(bool, allowLarge);
        QFETCH(BigFile, expected);
        // Cuts at the last slash, so "/h/Downloads/a.dmg" gives "/h/Downloads". The home passed
        // below must stay the same "/h" that the rows are built on.
        const QString parent = path.left(path.lastIndexOf('/'));
        QCOMPARE(WalkRules::classifyBigFile(path, size, parent, "/h", allowLarge), expected);
    }

    void artifacts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        // Paths that the callback reports as present, written relative to the folder that holds
        // the candidate.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<std::optional<ArtifactKind>>("expected");
        using K = ArtifactKind;
        // This name and .next are enough by themselves; ambiguous names such as target or build
        // need a neighbouring file as proof.
        QTest::newRow("node_modules") << "node_modules"
                                      << "app" << QStringList() << std::optional(K::nodeModules);
        QTest::newRow(".next") << ".next"
                               << "app" << QStringList() << std::optional(K::webBuild);
        // With both manifests present Cargo.toml wins, so the order of the checks matters here.
        QTest::newRow("target beside both manifests is rust")
            << "target"
            << "x" << QStringList{"Cargo.toml", "pom.xml"} << std::optional(K::rustTarget);
        QTest::newRow("target beside pom") << "target"
                                           << "x" << QStringList{"pom.xml"} << std::optional(K::mavenTarget);
        // An empty optional means the folder is not an artifact and must not be offered as one.
        QTest::newRow("bare target") << "target"
                                     << "x" << QStringList() << std::optional<K>();
        QTest::newRow("build beside settings.gradle.kts")
            << "build"
            << "x" << QStringList{"settings.gradle.kts"} << std::optional(K::gradleBuild);
        QTest::newRow("build without gradle") << "build"
                                              << "x" << QStringList() << std::optional<K>();
        QTest::newRow(".gradle with wrapper")
            << ".gradle"
            << "x" << QStringList{"gradlew"} << std::optional(K::gradleBuild);
        QTest::newRow(".build with Package.swift")
            << ".build"
            << "x" << QStringList{"Package.swift"} << std::optional(K::swiftBuild);
        QTest::newRow("Pods with Podfile") << "Pods"
                                           << "x" << QStringList{"Podfile"} << std::optional(K::pods);
        // The proof lies inside the candidate itself, so its path starts with the candidate's own
        // name.
        QTest::newRow("venv with its config")
            << "venv"
            << "x" << QStringList{"venv/pyvenv.cfg"} << std::optional(K::pythonVenv);
        QTest::newRow("env without config") << "env"
                                            << "x" << QStringList() << std::optional<K>();
        // Here the parent's name decides: worktrees counts below .claude but not below git.
        QTest::newRow("agent worktrees") << "worktrees"
                                         << ".claude" << QStringList() << std::optional(K::claudeWorktrees);
        QTest::newRow("other worktrees") << "worktrees"
                                         << "git" << QStringList() << std::optional<K>();
        QTest::newRow(".git") << ".git"
                              << "x" << QStringList() << std::optional(K::gitDir);
        QTest::newRow("case counts") << "Node_Modules"
                                     << "x" << QStringList() << std::optional<K>();
    }
    void artifacts() {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QStringList, existing);
        QFETCH(std::optional<ArtifactKind>, expected);
        const std::string n = name.toStdString(), p = parentName.toStdString();
        // Stands in for the file system by exact, case-sensitive comparison with the row's list.
        const auto kind = WalkRules::detectArtifact(
            n, p, [&](const char* relative) { return existing.contains(QString::fromUtf8(relative)); });
        QCOMPARE(kind, expected);
    }

    void workersStayBetweenTwoAndEight() {
        // One core is raised to 2 workers, 4 pass unchanged and 16 are cut to 8.
        QCOMPARE(ScanDriver::workerCount(1), 2);
        QCOMPARE(ScanDriver::workerCount(4), 4);
        QCOMPARE(ScanDriver::workerCount(16), 8);
    }

    void catalogueKeysResolveAgainstHome() {
        // Only a leading "~" is replaced by the home folder; an absolute path comes back
        // unchanged.
        QCOMPARE(ScanDriver::resolve("~", "/h"), QString("/h"));
        QCOMPARE(ScanDriver::resolve("~/Library/Caches", "/h"), QString("/h/Library/Caches"));
        QCOMPARE(ScanDriver::resolve("/opt/x", "/h"), QString("/opt/x"));
        // Artifact detection is off inside cache folders, where a matching folder name does not
        // point to a user's project.
        QVERIFY(!ScanDriver::allowsDetection("/h/Library/Caches", "/h"));
        QVERIFY(!ScanDriver::allowsDetection("/h/.cache/x", "/h"));
        QVERIFY(ScanDriver::allowsDetection("/h/code/app", "/h"));
    }

    void accessProbeOpensTheFirstReadableFile() {
        QTemporaryDir tmp;
        // The file stays empty, so being able to open it has to be enough.
        QFile readable(tmp.path() + "/ok");
        QVERIFY(readable.open(QIODevice::WriteOnly));
        readable.close();
        // The missing path comes first to show that a failed open moves on to the next candidate
        // instead of ending the search.
        QVERIFY(Access::canOpenAny({tmp.path() + "/missing", readable.fileName()}));
        QVERIFY(!Access::canOpenAny({tmp.path() + "/missing", tmp.path() + "/also-missing"}));
        QVERIFY(Access::hasFullDiskAccess());
        Access::setProbe([] { return false; });
        QVERIFY(!Access::hasFullDiskAccess());
        // An empty function brings the default probe back. The probe is shared by the whole
        // process, so without this later callers would still be told false.
        Access::setProbe({});
        QVERIFY(Access::hasFullDiskAccess());
    }
};

QTEST_GUILESS_MAIN(WalkRulesTest)
#include "tst_walkrules.moc"
