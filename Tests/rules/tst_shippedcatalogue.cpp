/*
 * Checks the content of Resources/rules.json, which is read once into data and then parsed afresh
 * by the tests that need rules. They cover clean validation under each kind of source, the ids and
 * path order other code relies on, paths for both macOS and Linux, and the safety and breakdown of
 * toolchain stores. The final test ties these results to the program by comparing the compiled-in
 * copy with the same bytes.
 */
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
    void toolchainStoresOfLinuxHomes_data();
    void toolchainStoresOfLinuxHomes();
    void compiledInCopyIsTheSourceFile();

private:
    QByteArray data;
};

// QtTest runs this once before the other tests and skips them if it fails, so none of them works
// on an empty data.
void TestShippedCatalogue::initTestCase() {
    // DUSTREL_SOURCE_DIR must be defined by the build as a quoted string, because it is joined to
    // the literal beside it. Reading from the source tree keeps this input independent of the
    // compiled-in copy.
    QFile file(QStringLiteral(DUSTREL_SOURCE_DIR "/Resources/rules.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    data = file.readAll();
}

void TestShippedCatalogue::validatesWithoutWarnings_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("trusted");
    // The kind travels as an int and is cast back in the test. Only the bundled row parses as
    // trusted; the other two take the untrusted path with identical bytes.
    QTest::newRow("as-shipped") << int(Rules::Source::bundled) << true;
    QTest::newRow("as-command-line-file") << int(Rules::Source::file) << false;
    // A signed copy of the same content must pass the cache's no-warning test.
    QTest::newRow("as-download") << int(Rules::Source::downloaded) << false;
}

void TestShippedCatalogue::validatesWithoutWarnings() {
    QFETCH(int, source);
    QFETCH(bool, trusted);
    // The last argument supplies the shipped content to compare against. Here it is the same data,
    // so an untrusted parse finds each location unchanged and has no reason to alter it.
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::Kind(source)), trusted, data);
    QCOMPARE(rules.warnings, QStringList());
    // The plain decode counts the entries as written, so a location dropped during validation
    // shows up as a smaller number even if no warning was recorded.
    QCOMPARE(rules.locations.size(), RulesFile::decode(data).locations.size());
    QVERIFY(!rules.aiMarkers.isEmpty() && !rules.aiLocations.isEmpty());
    QVERIFY(!rules.folderBrands.isEmpty() && !rules.categoryRoots.isEmpty());
    // Unchanged content keeps its safety and commands even when untrusted.
    const Rules shipped = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
    // Locations are paired by index, which works because both parses read the same bytes and keep
    // the file's order.
    for (qsizetype i = 0; i < rules.locations.size(); ++i) {
        QCOMPARE(rules.locations.at(i).safety, shipped.locations.at(i).safety);
        QCOMPARE(rules.locations.at(i).command, shipped.locations.at(i).command);
        QCOMPARE(rules.locations.at(i).moveToTrash, shipped.locations.at(i).moveToTrash);
    }
}

// These ids are matched by exact text elsewhere, so renaming one in the catalogue would leave the
// file valid while the rule keyed on it stops applying. Rename both sides together.
void TestShippedCatalogue::carriesTheIdsTheRulesKeyOn() {
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
    // Keyed by id for lookup. A repeated id would overwrite the earlier entry here without
    // failing, so this test says nothing about uniqueness.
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
    // The first missing id ends the test and is named in the failure. This must stay ahead of the
    // Ollama check below, since value() gives an empty location for an unknown id and first()
    // needs a non-empty path list.
    for (const QString& id : required)
        QVERIFY2(byId.contains(id), qPrintable(id));
    const auto anyEndsWith = [&](const char* suffix) {
        return std::any_of(byId.keyBegin(), byId.keyEnd(),
                           [&](const QString& id) { return id.endsWith(suffix); });
    };
    // These two groups are recognised by suffix instead of by full id, so one match of each kind
    // is enough.
    QVERIFY(anyEndsWith("-extensions"));
    QVERIFY(anyEndsWith("-workspace"));
    // The scanner takes the first Ollama path as the model store.
    QCOMPARE(byId.value("ollama").paths.first(), QString("~/.ollama/models"));
    // Items the scanner makes itself must not be claimed by a catalogue location.
    for (const char* own : {"git-history", "web-build", "rust-target", "maven-target", "gradle-build",
                            "swift-build", "claude-worktrees", "large-files", "git-temp-packs", "installers"})
        QVERIFY2(!byId.contains(own), own);
}

// Each row names one location that must list both paths, so a single id serves both systems. The
// row label is only for test output and may differ from the id, as with "pip" and "pip-cache".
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
    // Case matters in these comparisons: the macOS folder is "Yarn" and the Linux one "yarn".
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

// Compares the path text as stored, with "~" unexpanded, so the result does not depend on the
// machine or on which folders exist there.
void TestShippedCatalogue::coversBothSystems() {
    QFETCH(QString, id);
    QFETCH(QString, macPath);
    QFETCH(QString, linuxPath);
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
    const auto it = std::find_if(rules.locations.cbegin(), rules.locations.cend(),
                                 [&](const KnownLocation& l) { return l.id == id; });
    // Has to come before the iterator is used, because an unknown id leaves it at cend().
    QVERIFY(it != rules.locations.cend());
    QVERIFY2(it->paths.contains(macPath), qPrintable(it->paths.join(", ")));
    QVERIFY2(it->paths.contains(linuxPath), qPrintable(it->paths.join(", ")));
}

// Version stores show one entry per version for review; pure download caches are safe.
void TestShippedCatalogue::toolchainStoresOfLinuxHomes_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Safety>("safety");
    QTest::addColumn<QString>("breakdown");
    // The path labels the row because ids repeat: "conda-envs" and "cabal-store" each have two
    // rows with different paths.
    const auto row = [](const char* id, const char* path, Safety safety, const char* breakdown) {
        QTest::newRow(path) << QString(id) << QString(path) << safety << QString(breakdown);
    };
    // "children:1" makes each direct child an entry, so every folder directly under toolchains can
    // be judged separately. "none" keeps the location as a whole.
    row("rustup-toolchains", "~/.rustup/toolchains", Safety::review, "children:1");
    row("rustup-downloads", "~/.rustup/downloads", Safety::safe, "none");
    row("pyenv-versions", "~/.pyenv/versions", Safety::review, "children:1");
    row("rbenv-versions", "~/.rbenv/versions", Safety::review, "children:1");
    // Tool, then version: one entry per version is two levels down.
    row("asdf-installs", "~/.asdf/installs", Safety::review, "children:2");
    row("mise-installs", "~/.local/share/mise/installs", Safety::review, "children:2");
    row("sdkman-candidates", "~/.sdkman/candidates", Safety::review, "children:2");
    row("sdkman-archives", "~/.sdkman/archives", Safety::safe, "none");
    row("conda-envs", "~/miniconda3/envs", Safety::review, "children:1");
    row("conda-envs", "~/.conda/envs", Safety::review, "children:1");
    // Globs: each folder they match is an entry of its own.
    row("go-sdks", "~/sdk/go*", Safety::review, "none");
    // The pattern is compared as text and is not expanded here, so it must match the catalogue
    // character for character.
    row("juliaup-versions", "~/.julia/juliaup/julia-*", Safety::review, "none");
    row("opam-switches", "~/.opam/[0-9]*", Safety::review, "none");
    row("ghcup-versions", "~/.ghcup/ghc", Safety::review, "children:1");
    row("ghcup-cache", "~/.ghcup/cache", Safety::safe, "none");
    row("opam-download-cache", "~/.opam/download-cache", Safety::safe, "none");
    row("nuget-packages", "~/.nuget/packages", Safety::safe, "none");
    row("pipenv-virtualenvs", "~/.local/share/virtualenvs", Safety::review, "children:1");
    row("vagrant-boxes", "~/.vagrant.d/boxes", Safety::review, "children:1");
    row("cabal-store", "~/.cabal/store", Safety::review, "children:1");
    row("cabal-store", "~/.local/state/cabal/store", Safety::review, "children:1");
    row("cabal-packages", "~/.cabal/packages", Safety::safe, "none");
    // Two levels again, here for both programs and snapshots. A depth of 1 would stop at the outer
    // folders and lump everything inside each of them together.
    row("stack-programs", "~/.stack/programs", Safety::review, "children:2");
    row("stack-snapshots", "~/.stack/snapshots", Safety::review, "children:2");
    row("stack-pantry", "~/.stack/pantry", Safety::safe, "none");
    // Poetry keeps its project environments beside its download cache.
    row("poetry-virtualenvs", "~/.cache/pypoetry/virtualenvs", Safety::review, "children:1");
    // The catalogue must name the artifacts folder and not rely on ~/.cache/pypoetry alone, which
    // would also take in the virtualenvs folder that needs review.
    row("pypoetry-cache", "~/.cache/pypoetry/artifacts", Safety::safe, "none");
    row("virtualenvwrapper", "~/.virtualenvs", Safety::review, "children:1");
    row("uv-pythons", "~/.local/share/uv/python", Safety::review, "children:1");
    row("fnm-versions", "~/.local/share/fnm/node-versions", Safety::review, "children:1");
    row("volta-images", "~/.volta/tools/image", Safety::review, "children:2");
    row("volta-inventory", "~/.volta/tools/inventory", Safety::safe, "none");
    row("nvm-downloads", "~/.nvm/.cache", Safety::safe, "none");
    // Julia: precompiled images are a cache, packages and artifacts are installed.
    row("julia-compiled", "~/.julia/compiled", Safety::safe, "children:1");
    // Two paths share one id, so they also share one safety and one breakdown. Paths that need
    // different treatment need separate ids, as with julia-compiled above.
    row("julia-packages", "~/.julia/packages", Safety::review, "children:1");
    row("julia-packages", "~/.julia/artifacts", Safety::review, "children:1");
    // Coursier: downloaded libraries are a cache; JAVA_HOME may point into the unpacked JDKs.
    row("coursier-cache", "~/.cache/coursier/v1", Safety::safe, "none");
    row("coursier-jvms", "~/.cache/coursier/arc", Safety::review, "none");
    row("ivy-cache", "~/.ivy2/cache", Safety::safe, "none");
    row("sbt-boot", "~/.sbt/boot", Safety::safe, "none");
    // The build an editor connects with is in use; older ones are left behind.
    row("vscode-server-builds", "~/.vscode-server/bin", Safety::review, "children:1");
    row("vscode-server-builds", "~/.vscode-server/cli/servers", Safety::review, "children:1");
    // Browser and test-app downloads of test tools: the tool fetches them again.
    row("cypress-binaries", "~/.cache/Cypress", Safety::safe, "children:1");
    row("puppeteer-browsers", "~/.cache/puppeteer", Safety::safe, "none");
}

// Looks up the location by id, then checks that it holds the row's path and has the expected
// safety and breakdown. Other paths in the same location are allowed.
void TestShippedCatalogue::toolchainStoresOfLinuxHomes() {
    QFETCH(QString, id);
    QFETCH(QString, path);
    QFETCH(Safety, safety);
    QFETCH(QString, breakdown);
    const Rules rules = Rules::parse(data, Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
    const auto it = std::find_if(rules.locations.cbegin(), rules.locations.cend(),
                                 [&](const KnownLocation& l) { return l.id == id; });
    QVERIFY(it != rules.locations.cend());
    QVERIFY2(it->paths.contains(path), qPrintable(it->paths.join(", ")));
    QCOMPARE(it->safety, safety);
    // Turns the row's text into a value with the program's own parser, so "children:2" is compared
    // as a kind and a depth of 2. The result is dereferenced unchecked, so a row may only use text
    // that parseBreakdown accepts.
    const Breakdown expected = *Rules::parseBreakdown(breakdown);
    QCOMPARE(it->breakdown.kind, expected.kind);
    QCOMPARE(it->breakdown.depth, expected.depth);
    // None of these stores may carry a command, whatever its safety.
    QVERIFY(!it->command);
    // No rule of the advisor keys on these ids.
    QVERIFY(!id.endsWith("-extensions") && !id.endsWith("-workspace"));
}

// The other tests read the source file, so they describe the program only while its embedded copy
// is identical. A stale or altered copy fails here.
void TestShippedCatalogue::compiledInCopyIsTheSourceFile() {
    const auto url = Rules::bundledURL();
    // The location is optional and has to be checked before it is dereferenced to open the file.
    QVERIFY(url);
    QFile compiled(*url);
    QVERIFY(compiled.open(QIODevice::ReadOnly));
    // A byte comparison, so even a change in whitespace or line endings counts as a difference.
    QCOMPARE(compiled.readAll(), data);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestShippedCatalogue)
#include "tst_shippedcatalogue.moc"
