#include "model/Models.h"
#include "model/RulesFile.h"

#include <QtTest>

// The catalogue that ships with the program.
class TestShippedCatalogue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void validatesWithoutWarnings_data();
    void validatesWithoutWarnings();
    void carriesTheIdsTheRulesKeyOn();
    void coversBothSystems_data();
    void coversBothSystems();
    void compiledInCopyIsTheSourceFile();

private:
    QByteArray data;
};

void TestShippedCatalogue::initTestCase() {
    QFile file(QStringLiteral(DUSTREL_SOURCE_DIR "/Resources/rules.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    data = file.readAll();
}

void TestShippedCatalogue::validatesWithoutWarnings_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("as-shipped") << int(Rules::Source::bundled) << true;
    QTest::newRow("as-command-line-file") << int(Rules::Source::file) << false;
    // A signed copy of the same content must pass the cache's no-warning test.
    QTest::newRow("as-download") << int(Rules::Source::downloaded) << false;
}

void TestShippedCatalogue::validatesWithoutWarnings() {
    QFETCH(int, source);
    QFETCH(bool, trusted);
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::Kind(source)), trusted, data);
    QCOMPARE(rules.warnings, QStringList());
    QCOMPARE(rules.locations.size(), RulesFile::decode(data).locations.size());
    QVERIFY(!rules.aiMarkers.isEmpty() && !rules.aiLocations.isEmpty());
    QVERIFY(!rules.folderBrands.isEmpty() && !rules.categoryRoots.isEmpty());
    // Unchanged content keeps its safety and commands even when untrusted.
    const Rules shipped = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
    for (qsizetype i = 0; i < rules.locations.size(); ++i) {
        QCOMPARE(rules.locations.at(i).safety, shipped.locations.at(i).safety);
        QCOMPARE(rules.locations.at(i).command, shipped.locations.at(i).command);
        QCOMPARE(rules.locations.at(i).moveToTrash, shipped.locations.at(i).moveToTrash);
    }
}

void TestShippedCatalogue::carriesTheIdsTheRulesKeyOn() {
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
    QHash<QString, KnownLocation> byId;
    for (const KnownLocation& l : rules.locations)
        byId.insert(l.id, l);
    const QStringList required{"gradle",
                               "nvm",
                               "xcode-derived",
                               "xcode-devicesupport",
                               "xcode-archives",
                               "xctest-devices",
                               "xcodebuildmcp",
                               "android-studio-old",
                               "android-studio-cache",
                               "jetbrains",
                               "claude-history",
                               "codex",
                               "trash",
                               "user-logs",
                               "vm-images",
                               "ios-backups",
                               "huggingface",
                               "sim-devices",
                               "cursor-worktrees",
                               "conductor",
                               "claude-code",
                               "ollama"};
    for (const QString& id : required)
        QVERIFY2(byId.contains(id), qPrintable(id));
    const auto anyEndsWith = [&](const char* suffix) {
        return std::any_of(byId.keyBegin(), byId.keyEnd(),
                           [&](const QString& id) { return id.endsWith(suffix); });
    };
    QVERIFY(anyEndsWith("-extensions"));
    QVERIFY(anyEndsWith("-workspace"));
    // The scanner takes the first Ollama path as the model store.
    QCOMPARE(byId.value("ollama").paths.first(), QString("~/.ollama/models"));
    // Items the scanner makes itself must not be claimed by a catalogue location.
    for (const char* own : {"git-history", "web-build", "rust-target", "maven-target", "gradle-build",
                            "swift-build", "claude-worktrees", "large-files", "git-temp-packs", "installers"})
        QVERIFY2(!byId.contains(own), own);
}

void TestShippedCatalogue::coversBothSystems_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("macPath");
    QTest::addColumn<QString>("linuxPath");
    QTest::newRow("jetbrains") << "jetbrains"
                               << "~/Library/Caches/JetBrains"
                               << "~/.cache/JetBrains";
    QTest::newRow("pip") << "pip-cache"
                         << "~/Library/Caches/pip"
                         << "~/.cache/pip";
    QTest::newRow("yarn") << "yarn-cache"
                          << "~/Library/Caches/Yarn"
                          << "~/.cache/yarn";
    QTest::newRow("go-build") << "go-build-cache"
                              << "~/Library/Caches/go-build"
                              << "~/.cache/go-build";
    QTest::newRow("pnpm") << "pnpm-store"
                          << "~/Library/pnpm/store"
                          << "~/.local/share/pnpm/store";
    QTest::newRow("vscode-workspace") << "vscode-workspace"
                                      << "~/Library/Application Support/Code/User/workspaceStorage"
                                      << "~/.config/Code/User/workspaceStorage";
    QTest::newRow("android-sdk") << "android-sdk"
                                 << "~/Library/Android/sdk"
                                 << "~/Android/Sdk";
    QTest::newRow("trash") << "trash"
                           << "~/.Trash"
                           << "~/.local/share/Trash";
    QTest::newRow("docker") << "docker"
                            << "~/Library/Containers/com.docker.docker/Data/vms/0/data"
                            << "~/.docker/desktop/vms/0/data";
}

void TestShippedCatalogue::coversBothSystems() {
    QFETCH(QString, id);
    QFETCH(QString, macPath);
    QFETCH(QString, linuxPath);
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
    const auto it = std::find_if(rules.locations.cbegin(), rules.locations.cend(),
                                 [&](const KnownLocation& l) { return l.id == id; });
    QVERIFY(it != rules.locations.cend());
    QVERIFY2(it->paths.contains(macPath), qPrintable(it->paths.join(", ")));
    QVERIFY2(it->paths.contains(linuxPath), qPrintable(it->paths.join(", ")));
}

void TestShippedCatalogue::compiledInCopyIsTheSourceFile() {
    const auto url = Rules::bundledURL();
    QVERIFY(url);
    QFile compiled(*url);
    QVERIFY(compiled.open(QIODevice::ReadOnly));
    QCOMPARE(compiled.readAll(), data);
}

QTEST_GUILESS_MAIN(TestShippedCatalogue)
#include "tst_shippedcatalogue.moc"
