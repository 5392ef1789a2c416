/*
 * Tests the bundled rules against a realistic home folder. The setup writes one file for each row
 * of a table, runs a real scan over them, scales the measured sizes up and builds the items once.
 * The tests that follow only read that result: row by row they check whether a file is offered as
 * safe, offered for review or kept out of the safe items, and then what share of the removable
 * bytes is listed. The last test stands apart, with its own home, default rules and unscaled
 * sizes.
 */
#include "Fixture.h"
#include "model/Models.h"
#include "scanner/DiskScanner.h"

#include <QtTest>
#include <memory>

// The shipped catalogue on a Linux developer's home in miniature: the tools'
// real folder layouts, each kibibyte on disk standing for a megabyte.
namespace {

// Each kind sets what the tests demand of a row. A cache row must be covered by a safe item, and a
// store row by one marked for review. A keep row may be missing or under review, as long as no
// safe entry touches it. An unexpressed row has no check of its own and only weighs on the share
// of listed bytes.
enum class Kind {
    cache,       // safe to remove, and the catalogue lists it as safe
    unexpressed, // safe to remove, but no catalogue path can name it
    store,       // installed versions or environments: listed for review only
    keep,        // the user's own data and settings: never offered as safe
};

// One file of the miniature home. The path is relative to the home folder and also serves as the
// name of the test row, so it should appear once in the table. The size is in KiB, as written to
// disk before any scaling.
struct Place {
    const char* path;
    qint64 kib;
    Kind kind;
};

// clang-format off
const Place places[] = {
    // Package managers' downloads.
    {".cache/pip/http-v2/a/3/f/c/9/a3fc9b1e0d.body", 900, Kind::cache},
    {".cache/pip/wheels/4e/1a/numpy-1.26.4-cp312-linux_x86_64.whl", 300, Kind::cache},
    {".cache/uv/wheels-v1/pypi/pandas/pandas-2.2.1-cp312-linux_x86_64.whl", 400, Kind::cache},
    {".cache/pypoetry/cache/repositories/PyPI/_http/8/2/e/0/82e0c4", 120, Kind::cache},
    {".cache/pypoetry/artifacts/1f/0c/9a/requests-2.31.0-py3-none-any.whl", 200, Kind::cache},
    {".cache/pipenv/http-v2/0/e/1/b/0e1b77.body", 60, Kind::cache},
    {".cache/pre-commit/repo5x8a1kq0/py_env-python3/lib/python3.12/site-packages/black/linegen.py", 80, Kind::cache},
    {".npm/_cacache/content-v2/sha512/9c/41/7a0b2e", 700, Kind::cache},
    {".npm/_npx/6c58b1a9e1/node_modules/create-vite/index.js", 40, Kind::cache},
    {".cache/yarn/v6/npm-react-dom-18.2.0-22aaf38/node_modules/react-dom/cjs/react-dom.development.js", 260, Kind::cache},
    {".local/share/pnpm/store/v3/files/0a/4f1c2e9b", 500, Kind::cache},
    {".cache/pnpm/metadata/registry.npmjs.org/typescript.json", 60, Kind::cache},
    {".cache/node/corepack/pnpm/8.15.4/dist/pnpm.cjs", 40, Kind::cache},
    {".cache/node-gyp/20.11.1/include/node/v8.h", 60, Kind::cache},
    {".cache/typescript/5.3/node_modules/@types/node/index.d.ts", 40, Kind::cache},
    {".nvm/.cache/bin/node-v20.11.1-linux-x64/node-v20.11.1-linux-x64.tar.xz", 240, Kind::cache},
    {".cache/electron/3a1f7d0e/electron-v28.2.0-linux-x64.zip", 100, Kind::cache},
    {".cache/deno/deps/https/deno.land/8d2e1f", 40, Kind::cache},
    {".cargo/registry/index/index.crates.io-6f17d22bba15001f/.cache/se/rd/serde", 200, Kind::cache},
    {".cargo/registry/cache/index.crates.io-6f17d22bba15001f/tokio-1.36.0.crate", 300, Kind::cache},
    {".cargo/registry/src/index.crates.io-6f17d22bba15001f/tokio-1.36.0/src/lib.rs", 500, Kind::cache},
    {".rustup/downloads/9b3f0c1e2d7a", 160, Kind::cache},
    {"go/pkg/mod/cache/download/github.com/gin-gonic/gin/@v/v1.9.1.zip", 200, Kind::cache},
    {"go/pkg/mod/github.com/gin-gonic/gin@v1.9.1/gin.go", 200, Kind::cache},
    {".cache/go-build/3c/3c8e1f0a-d", 600, Kind::cache},
    {".cache/gopls/7e21a0b3/analysis/4f/4f1c", 60, Kind::cache},
    {".cache/golangci-lint/a1/a1b2c3-a", 40, Kind::cache},
    {".m2/repository/org/springframework/spring-core/6.1.4/spring-core-6.1.4.jar", 400, Kind::cache},
    {".m2/wrapper/dists/apache-maven-3.9.6-bin/3311e1d4/apache-maven-3.9.6/lib/maven-core-3.9.6.jar", 40, Kind::cache},
    {".cache/coursier/v1/https/repo1.maven.org/maven2/org/scala-lang/scala3-library_3/3.3.3/scala3-library_3-3.3.3.jar", 500, Kind::cache},
    {".ivy2/cache/org.scala-lang/scala-library/jars/scala-library-2.12.18.jar", 120, Kind::cache},
    {".sbt/boot/scala-2.12.18/org.scala-sbt/sbt/1.9.9/main_2.12-1.9.9.jar", 120, Kind::cache},
    {".nuget/packages/newtonsoft.json/13.0.3/lib/net6.0/Newtonsoft.Json.dll", 60, Kind::cache},
    {".sdkman/archives/java-21.0.2-tem.zip", 200, Kind::cache},
    {".julia/compiled/v1.10/DataFrames/AbCd1_xYz9.so", 400, Kind::cache},
    {".julia/compiled/v1.9/CSV/Qw3rT_y7Ui.ji", 100, Kind::cache},
    {".cache/bazelisk/downloads/bazelbuild/bazel-7.0.2-linux-x86_64/bin/bazel", 60, Kind::cache},
    {".cache/ccache/4/a/1f0c9e8d7b6aR", 200, Kind::cache},
    {".cache/zig/o/5f3a9c1e/libcompiler_rt.a", 40, Kind::cache},
    {".kube/cache/discovery/127.0.0.1_6443/v1/serverresources.json", 24, Kind::cache},
    {".cache/helm/repository/bitnami-index.yaml", 24, Kind::cache},
    {".cache/trivy/db/trivy.db", 120, Kind::cache},
    {".cache/nix/gitv3/1x0v7d1kj5a/objects/pack/pack-1.pack", 100, Kind::cache},
    {".cache/yay/google-chrome/google-chrome-stable_122.0.6261.94_amd64.deb", 120, Kind::cache},
    {".dartServer/.analysis-driver/9a/9a1c4e", 40, Kind::cache},
    {".cache/selenium/chromedriver/linux64/122.0.6261.94/chromedriver", 40, Kind::cache},
    // Editors.
    {".cache/JetBrains/IntelliJIdea2023.3/index/java/java.index", 600, Kind::cache},
    {".cache/vscode-cpptools/ipch/5a8c0e1b2f3d4e6a/ipch.pch", 500, Kind::cache},
    {".config/Code/CachedData/e170252f762678dec6ca2cc69aba1570769a5d39/chrome/js/index.code", 60, Kind::cache},
    {".config/Code/Cache/Cache_Data/f_0001a3", 40, Kind::cache},
    {".config/Code/CachedExtensionVSIXs/ms-python.python-2024.2.1", 60, Kind::cache},
    {".config/Code/User/workspaceStorage/0f2b3c4d5e6f/state.vscdb", 60, Kind::cache},
    {".vscode-server/data/CachedExtensionVSIXs/ms-toolsai.jupyter-2024.2.0", 60, Kind::cache},
    {".vscode-server/data/logs/20240305T101512/remoteagent.log", 24, Kind::cache},
    {".vscode-server/data/User/workspaceStorage/7c1d2e3f4a5b/state.vscdb", 24, Kind::cache},
    // Desktop caches.
    {".cache/mozilla/firefox/k3j2h1g0.default-release/cache2/entries/0A1B2C3D", 300, Kind::cache},
    {".cache/google-chrome/Default/Cache/Cache_Data/f_00b4e1", 300, Kind::cache},
    {".cache/thumbnails/large/0b1f2e3d4c5a69788796a5b4c3d2e1f0.png", 200, Kind::cache},
    {".cache/thumbnails/normal/1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f.png", 60, Kind::cache},
    {".cache/mesa_shader_cache/4d/4d1e2f3a4b5c", 60, Kind::cache},
    {".var/app/org.mozilla.firefox/cache/mozilla/firefox/x1y2z3.default/cache2/entries/9F8E7D", 200, Kind::cache},
    {".var/app/com.spotify.Client/cache/spotify/Data/3a/3a4b5c6d.file", 300, Kind::cache},
    // The Trash lists its files as measured, not scaled: one above the floor.
    {".local/share/Trash/files/ubuntu-22.04-desktop-amd64.iso", 21'000, Kind::cache},
    // Test tools' browser and app downloads: the tool fetches them again.
    {".cache/puppeteer/chrome/linux-121.0.6167.85/chrome-linux64/chrome", 300, Kind::cache},
    {".cache/Cypress/13.6.6/Cypress/Cypress", 200, Kind::cache},
    // Caches of apps no catalogue path names.
    {".var/app/org.gnome.Builder/cache/gnome-builder/projects/app/builds/default/app.o", 40, Kind::unexpressed},
    {".cache/some-unknown-tool/blobs/0123", 40, Kind::unexpressed},

    // Installed versions and environments.
    {".rustup/toolchains/stable-x86_64-unknown-linux-gnu/lib/librustc_driver-1a2b3c.so", 900, Kind::store},
    {".rustup/toolchains/nightly-2024-02-01-x86_64-unknown-linux-gnu/lib/librustc_driver-4d5e6f.so", 600, Kind::store},
    {".pyenv/versions/3.12.2/lib/libpython3.12.so.1.0", 300, Kind::store},
    {".pyenv/versions/3.11.8/lib/python3.11/site-packages/numpy/core/_multiarray_umath.so", 200, Kind::store},
    {".nvm/versions/node/v20.11.1/bin/node", 300, Kind::store},
    {".nvm/versions/node/v18.19.1/lib/node_modules/npm/index.js", 60, Kind::store},
    {".sdkman/candidates/java/21.0.2-tem/lib/modules", 300, Kind::store},
    {".sdkman/candidates/gradle/8.6/lib/gradle-core-8.6.jar", 60, Kind::store},
    {"miniconda3/envs/ml/lib/python3.11/site-packages/torch/lib/libtorch_cpu.so", 800, Kind::store},
    {".local/share/virtualenvs/webapp-Ab12Cd34/lib/python3.12/site-packages/django/__init__.py", 200, Kind::store},
    {".cache/pypoetry/virtualenvs/api-Xy9z8W7v-py3.12/lib/python3.12/site-packages/fastapi/applications.py", 200, Kind::store},
    {".virtualenvs/tools/lib/python3.12/site-packages/ansible/__init__.py", 100, Kind::store},
    {".local/share/uv/python/cpython-3.12.2-linux-x86_64-gnu/lib/libpython3.12.so.1.0", 100, Kind::store},
    {".julia/packages/DataFrames/58MUJ/src/DataFrames.jl", 200, Kind::store},
    {".julia/artifacts/3b1f0c9e8d7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c/lib/libopenblas64_.so", 300, Kind::store},
    {".julia/juliaup/julia-1.10.2+0.x64.linux.gnu/lib/julia/libjulia-internal.so", 200, Kind::store},
    {".ghcup/ghc/9.4.8/lib/ghc-9.4.8/lib/bin/ghc", 300, Kind::store},
    {".volta/tools/image/node/20.11.1/bin/node", 100, Kind::store},
    {".local/share/fnm/node-versions/v20.11.1/installation/bin/node", 100, Kind::store},
    {".cache/coursier/arc/https/github.com/adoptium/temurin17-binaries/releases/download/jdk-17.0.10%252B7/OpenJDK17U-jdk_x64_linux_hotspot_17.0.10_7.tar.gz/jdk-17.0.10+7/lib/modules", 200, Kind::store},
    {".cache/ms-playwright/chromium-1105/chrome-linux/chrome", 300, Kind::store},
    {".vscode-server/bin/e170252f762678dec6ca2cc69aba1570769a5d39/node", 100, Kind::store},
    {".vscode-server/cli/servers/Stable-e170252f762678dec6ca2cc69aba1570769a5d39/server/node", 100, Kind::store},
    {".vscode-server/extensions/ms-python.python-2024.2.1/dist/extension.js", 60, Kind::store},
    {".vscode/extensions/rust-lang.rust-analyzer-0.3.1850-linux-x64/server/rust-analyzer", 100, Kind::store},

    // The user's own files, settings and what they published themselves.
    {".ivy2/local/com.example/mylib_2.13/0.1.0-SNAPSHOT/jars/mylib_2.13.jar", 24, Kind::keep},
    {".julia/environments/v1.10/Manifest.toml", 24, Kind::keep},
    {".julia/dev/MyPackage/src/MyPackage.jl", 24, Kind::keep},
    {".var/app/org.mozilla.firefox/.mozilla/firefox/x1y2z3.default/places.sqlite", 60, Kind::keep},
    {".var/app/org.mozilla.firefox/config/user-dirs.dirs", 24, Kind::keep},
    {".vscode-server/data/Machine/settings.json", 24, Kind::keep},
    {".config/Code/User/settings.json", 24, Kind::keep},
    {".cargo/bin/rg", 100, Kind::keep},
    {".cache/helm/plugins/https-github.com-databus23-helm-diff/bin/diff", 60, Kind::keep},
    {".sbt/1.0/global.sbt", 24, Kind::keep},
    {"projects/api/src/main.py", 60, Kind::keep},
};
// clang-format on

// The scan reads blocks; the items it makes are sized as if each KiB were a MB,
// well above the listing floor.
constexpr qint64 scale = 1000;

// Compares text only, so both paths must be absolute, written in the same form and without a slash
// at the end. The added slash keeps siblings apart: .cache/uv covers .cache/uv/wheels-v1 but not a
// folder named .cache/uvx.
bool isAtOrBelow(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

// The data functions read only the table, and the tests read only home and items, so the order in
// which rows run does not matter. A new test must leave the files and the items as they are, or
// the tests after it see a different home.
class LinuxHomeTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Lies inside tmp and is removed together with it when the test object goes.
    QString home;
    // Filled once by initTestCase. The pointers that itemCovering returns lead into this list, so
    // it must not change while one of them is in use.
    QList<CleanupItem> items;

    // The item that offers the file through one of its entries.
    const CleanupItem* itemCovering(const QString& file) const {
        // An entry covers the file if it is the file itself or a folder above it. The first match
        // in list order wins, so a second item that covers the same file goes unnoticed here.
        for (const CleanupItem& item : items)
            for (const CleanupEntry& e : item.entries)
                if (isAtOrBelow(file, e.path)) return &item;
        // A null result means that the file is not offered at all, which callers have to tell
        // apart from being offered with the wrong safety.
        return nullptr;
    }

    // Makes one test row for each place of the given kinds, named after its path so that a failure
    // shows which file it concerns. The kind travels as an int, which QFETCH can read back without
    // the enum being registered as a metatype.
    void addRows(std::initializer_list<Kind> kinds) {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        for (const Place& p : places)
            if (std::find(kinds.begin(), kinds.end(), p.kind) != kinds.end())
                QTest::newRow(p.path) << QString::fromUtf8(p.path) << int(p.kind);
    }

private slots:
    // Qt Test calls this once before the first test. If a check in here fails, the tests are not
    // run, so none of them has to deal with an empty list that comes from a failed setup.
    void initTestCase() {
        home = Fixture::dir(tmp.path() + "/home");
        // The files are filled with real data because the scan counts allocated blocks, and a
        // sparse file would take up next to none.
        for (const Place& p : places)
            Fixture::write(home + '/' + p.path, p.kib * 1024);
        // DUSTREL_SOURCE_DIR is a string literal set by the build and joined to the rest of the
        // path at compile time, so the test finds the rules whatever folder it is started from.
        QFile file(QStringLiteral(DUSTREL_SOURCE_DIR "/Resources/rules.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Rules rules =
            Rules::parse(file.readAll(), Rules::Source::of(Rules::Source::bundled), true, std::nullopt);
        // Comparing with an empty list, instead of testing for emptiness, prints the warnings when
        // there are some. A rule that the parser complains about fails here and does not show up
        // later as a puzzling missing row.
        QCOMPARE(rules.warnings, QStringList());
        DiskScanner scanner(home, true, rules);
        scanner.run({});
        // This has to happen between run, which measures, and buildItems, which applies the floor
        // of 20,000,000 bytes. The smallest rows have 24 KiB, or 24,576 bytes, and reach
        // 24,576,000 after scaling. Without it even 900 KiB, or 921,600 bytes, would be dropped.
        // The Trash file does not profit from the scaling and passes with its own 21,504,000
        // bytes.
        for (auto it = scanner.sizes.begin(); it != scanner.sizes.end(); ++it)
            it.value() *= scale;
        items = scanner.buildItems();
    }

    void cachesAreListedAsSafe_data() { addRows({Kind::cache}); }
    void cachesAreListedAsSafe() {
        QFETCH(QString, path);
        // The path is looked up again for each row in the finished list, so a row costs no new
        // scan.
        const CleanupItem* item = itemCovering(home + '/' + path);
        QVERIFY2(item, "not listed");
        // A failed QVERIFY2 leaves the function, so the item cannot be null here. The message
        // gives the id of the item that covers the file with the wrong safety.
        QVERIFY2(item->safety == Safety::safe, qPrintable(item->id));
    }

    // No safe entry holds an installed version or the user's data, nor lies inside one.
    void installedVersionsAreNeverSafe_data() { addRows({Kind::store, Kind::keep}); }
    // Goes through all safe items instead of asking itemCovering, which stops at the first match:
    // a file could lie in a review item and also in a safe one further down the list. Both
    // directions are compared, so a safe entry may be neither above the file nor below it.
    void installedVersionsAreNeverSafe() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        const QString file = home + '/' + path;
        for (const CleanupItem& item : items) {
            if (item.safety != Safety::safe) continue;
            for (const CleanupEntry& e : item.entries)
                QVERIFY2(!isAtOrBelow(file, e.path) && !isAtOrBelow(e.path, file), qPrintable(item.id));
        }
        // Version stores are shown for the user to choose from.
        if (Kind(kind) == Kind::store) {
            // Rows of the keep kind are done by now, since they need not be listed. For a store
            // the loop has ruled out safe items, and what remains is to show that it is offered at
            // all and marked for review.
            const CleanupItem* item = itemCovering(file);
            QVERIFY2(item, "not listed");
            QVERIFY2(item->safety == Safety::review, qPrintable(item->id));
        }
    }

    // Compares the bytes offered as safe with all that could be removed. Both sides use the real
    // allocation on disk, without the scale factor, which would cancel out anyway. Unlike the row
    // tests, this one tolerates gaps up to a limit.
    void mostSafeBytesAreListed() {
        qint64 safeBytes = 0, listed = 0, unexpressed = 0;
        for (const Place& p : places) {
            if (p.kind != Kind::cache && p.kind != Kind::unexpressed) continue;
            const QString file = home + '/' + p.path;
            const qint64 bytes = Fixture::allocated(file);
            // Unexpressed rows count in this total as well. They are the part expected to be
            // missing from the listed bytes, so they pull the share down.
            safeBytes += bytes;
            const CleanupItem* item = itemCovering(file);
            if (item && item->safety == Safety::safe) listed += bytes;
            if (p.kind == Kind::unexpressed) unexpressed += bytes;
        }
        // Makes sure the table still has rows that the catalogue cannot name and that they occupy
        // blocks. Without them the share would look better than it is. As these bytes are part of
        // safeBytes, this also rules out a comparison of zero with zero.
        QVERIFY(unexpressed > 0);
        // Demands nine tenths in whole numbers, without rounding: of 1,000 removable bytes, 900
        // listed pass and 899 fail, since 8,990 is less than 9,000.
        QVERIFY2(listed * 10 >= safeBytes * 9,
                 qPrintable(QStringLiteral("%1 of %2 bytes listed").arg(listed).arg(safeBytes)));
    }

    // A package downloaded for this system is offered with the installers, whose hint
    // names the Linux formats first.
    void linuxInstallerInDownloads() {
        // A home of its own keeps these downloads out of the shared items and out of the byte
        // share above.
        QTemporaryDir other;
        const QString h = Fixture::dir(other.path() + "/home");
        // Sizes are not scaled in this test, so the package needs to exceed the floor of
        // 20,000,000 bytes with real data.
        const QString deb = Fixture::write(h + "/Downloads/tool_1.4.2_amd64.deb", 40'000'000);
        Fixture::write(h + "/Downloads/notes.txt", 5'000);
        // Default rules take the place of rules.json here, so the installers item does not depend
        // on the shipped catalogue.
        DiskScanner scanner(h, true, Rules());
        scanner.run({});
        // The list is kept in a variable because the pointer returned by find leads into it.
        const QList<CleanupItem> found = scanner.buildItems();
        const CleanupItem* installers = Fixture::find(found, "installers");
        QVERIFY2(installers, "no installers item");
        // The hint is a list of patterns and not of what was found: it names *.rpm and *.AppImage
        // although the folder holds only a .deb and a text file.
        QCOMPARE(installers->hint, QStringLiteral("~/Downloads/*.deb, *.rpm, *.AppImage, *.zip"));
        // The one entry has to be the package. The text file in the same folder is not an
        // installer and must not be swept along.
        QCOMPARE(installers->entries.size(), 1);
        QCOMPARE(installers->entries.first().path, deb);
        // A lower bound, because space is allocated in whole blocks: with blocks of 4,096 bytes,
        // 40,000,000 bytes of data take up 40,001,536.
        QVERIFY(installers->size >= 40'000'000);
    }
};

QTEST_GUILESS_MAIN(LinuxHomeTest)
#include "tst_linuxhome.moc"
