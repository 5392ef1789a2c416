/*
 * Checks the text report at two levels. Some tests build a ScanResult by hand and compare the
 * lines made from it, which pins down rounding, order, limits and escaping. The others write a
 * small home folder, run the real program on it as a child process and look for exact lines in its
 * output. The child reads the real clock and the real disk, so there the duration and the volume
 * figures are matched loosely or not at all.
 */
#include "model/Catalog.h"
#include "model/PathUtil.h"
#include "platform/Clock.h"
#include "ui/cli/DumpReport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The path is "/h/" plus the name at any depth, so a nested node's path does not contain its
// parent's. The tests here compare names and sizes, not these paths.
FolderNodePtr node(const QString& name, qint64 size, Category category = Category::other,
                   std::optional<Safety> safety = std::nullopt) {
    auto n = FolderNode::make("/h/" + name, name, size, false);
    n->category = category;
    n->safety = safety;
    return n;
}

// Runs the program with `home` as the home folder and returns its standard output.
QString runDump(const QString& home, const QStringList& extra, int* exitCode) {
    QProcess process;
    // The child inherits the rest of the environment, so what the tests need to control is set or
    // removed by name. HOME decides which tree is scanned.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    // With no display and no platform chosen, the dump has to work without a window system.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(DUSTREL_BINARY, extra);
    if (!process.waitForFinished(120'000)) process.kill();
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Writes real bytes instead of stretching an empty file, so the file takes up disk blocks as well
// as having a length. The size passes through int, so it must stay below 2 GiB.
void write(const QString& path, qint64 bytes) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(int(bytes), 'z'));
}

} // namespace

class DumpTest : public QObject {
    Q_OBJECT

private slots:
    // Builds one result that meets the limits of the layout at once: more folders than are listed,
    // a subfolder exactly on the size bound, and more unreadable paths than are quoted.
    void reportLayout() {
        Clock::setNow([] { return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC); });
        ScanResult r;
        // More is scanned (5 GB) than the volume has in use (100 - 97 = 3 GB). The expected "not
        // scanned" is 0 bytes, not a negative amount.
        r.scannedBytes = 5'000'000'000;
        // 2.25 is exact in binary, so one decimal is a true tie; the expected text is 2.2, not
        // 2.3.
        r.duration = 2.25;
        r.volumeTotal = 100'000'000'000;
        r.volumeFree = 97'000'000'000;
        CleanupItem item;
        item.title = "npm cache";
        item.hint = "~/.npm";
        item.safety = Safety::safe;
        item.size = 1'234'000'000;
        // Read after the clock is pinned, so the item is exactly three days old when the report is
        // made.
        item.lastTouched = Clock::now().addDays(-3);
        // Safety, size and last touch are left at their defaults: the line must read "review" and
        // "0 bytes" and have no "touched" part.
        CleanupItem empty;
        empty.title = "Nothing";
        empty.hint = "~/x";
        r.items = {item, empty};
        r.root = node("Home", 6'000'000'000);
        auto library = node("Library", 30'000'000'000, Category::packages, Safety::review);
        auto caches = node("Caches", 20'000'000'000);
        // Only "big" is expected under Caches. "exact" has 5,000,000,000 bytes and is left out, so
        // a folder at this depth must be larger than 5 GB to be listed.
        caches->children = {node("big", 6'000'000'000), node("exact", 5'000'000'000)};
        library->children = {caches};
        r.root->children = {library, node("code", 999, Category::code)};
        // These 16 and the two above make 18 children, three more than the 15 the report lists.
        for (int i = 0; i < 16; ++i)
            r.root->children.append(node(QString("f%1").arg(i), 10));
        // Six paths, of which five are quoted after the count. Between them they hold a double
        // quote, a single quote, a backslash and a line feed, each of which must come out escaped.
        r.deniedPaths = {"/a", "/b\"q", "/c'\\", "/d\nx", "/e", "/f"};
        const QStringList lines = DumpReport::lines(r);
        // Released before the first comparison, because a failing QCOMPARE returns at once and
        // would leave the clock pinned for the tests that follow.
        Clock::setNow({});

        QCOMPARE(lines[0], QString("Scanned 5 GB in 2.2s · free 97 GB of 100 GB · not scanned 0 bytes"));
        QCOMPARE(lines[1], QString("safe        1.23 GB  npm cache  (~/.npm)  touched 3 days ago"));
        QCOMPARE(lines[2], QString("review      0 bytes  Nothing  (~/x)"));
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QString("Top folders:"));
        QCOMPARE(lines[5], QString("       30 GB  Library  [packages/review]"));
        QCOMPARE(lines[6], QString("   999 bytes  code  [code]"));
        const qsizetype libraryAt = lines.indexOf("Library:");
        QCOMPARE(libraryAt, 5 + 15 + 1);
        QCOMPARE(lines[libraryAt + 1], QString("    20 GB  Caches"));
        QCOMPARE(lines[libraryAt + 2], QString("      6 GB  big"));
        QCOMPARE(lines[libraryAt + 3], QString());
        const QString unreadable =
            "Unreadable: 6, e.g. [\"/a\", \"/b\\\"q\", \"/c\\'\\\\\", \"/d\\nx\", \"/e\"]";
        QCOMPARE(lines.last(), unreadable);
    }

    // A name or title is one piece of its line, whatever it holds.
    void namesAreEscaped_data() {
        QTest::addColumn<QString>("where"); // "folder", "library", "title" or "hint"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line-feed-in-folder") << "folder"
                                             << "a\nb"
                                             << "a\\nb";
        QTest::newRow("carriage-return-in-library-child") << "library"
                                                          << "a\rb"
                                                          << "a\\rb";
        QTest::newRow("tab-in-title") << "title"
                                      << "npm\tcache"
                                      << "npm\\tcache";
        QTest::newRow("escape-in-hint") << "hint"
                                        << "~/\x1b[2Jx"
                                        << "~/\\u{1b}[2Jx";
        QTest::newRow("delete-and-c1-in-folder") << "folder" << QString("a\x7f\u0085b") << "a\\u{7f}\\u{85}b";
        QTest::newRow("line-separator-in-title") << "title" << QString("a\u2028b") << "a\\u{2028}b";
        // The name holds a backslash and an n, not a line feed. The backslash must be doubled, or
        // this name would look the same as the escaped one in the first row.
        QTest::newRow("backslash-in-folder") << "folder"
                                             << "a\\nb"
                                             << "a\\\\nb";
        QTest::newRow("byte-not-utf8-in-folder")
            << "folder" << PathUtil::decodeName("caf\xe9") << "caf\\x{e9}";
        QTest::newRow("plain-unicode-kept") << "folder"
                                            << "Café ✓"
                                            << "Café ✓";
    }
    void namesAreEscaped() {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ScanResult r;
        r.root = node("Home", 30'000'000'000);
        auto library = node("Library", 20'000'000'000);
        // 10 GB is above the bound for the Library section, so the child is sure to be listed.
        // Only the place named by the row gets the text; the others keep plain names.
        library->children = {node(where == "library" ? text : "Caches", 10'000'000'000)};
        r.root->children = {library, node(where == "folder" ? text : "code", 10)};
        CleanupItem item;
        item.title = where == "title" ? text : "npm cache";
        item.hint = where == "hint" ? text : "~/.npm";
        item.safety = Safety::safe;
        item.size = 1'000;
        r.items = {item};
        const QStringList lines = DumpReport::lines(r);

        // Each expected text reaches the end of its line, so a name that was cut short or split in
        // two cannot match. The folder case leaves the size column out of the comparison.
        const QString expected = where == "folder"    ? "  " + shown + "  [other]"
                                 : where == "library" ? "    10 GB  " + shown
                                 : where == "title"   ? "safe           1 KB  " + shown + "  (~/.npm)"
                                                      : "safe           1 KB  npm cache  (" + shown + ")";
        QVERIFY2(
            std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(expected); }),
            qPrintable(lines.join('|')));
        // Nothing in a line would start another one or end it early.
        static const QRegularExpression breaking(
            "[\\x00-\\x1f\\x7f-\\x9f\\x{2028}\\x{2029}\\x{dc80}-\\x{dcff}]");
        for (const QString& line : lines)
            QVERIFY2(!breaking.match(line).hasMatch(), qPrintable(line));
    }

    // With no items, no Library folder and no unreadable paths, those parts vanish with their
    // headings. The whole list is compared, so an extra blank line would fail. Not scanned is
    // 10,000 - 0 free - 2,000 scanned = 8 KB.
    void noItemsNoLibrary() {
        ScanResult r;
        r.root = node("Home", 0);
        r.volumeTotal = 10'000;
        r.scannedBytes = 2'000;
        const QStringList lines = DumpReport::lines(r);
        QCOMPARE(lines, QStringList({"Scanned 2 KB in 0.0s · free 0 bytes of 10 KB · not scanned 8 KB", "",
                                     "Top folders:"}));
    }

    void dumpsAFixtureHome() {
        QTemporaryDir tmp;
        const QString home = tmp.path();
        write(home + "/Downloads/setup.dmg", 30'000'000);
        write(home + "/Library/Caches/tool/blob", 25'000'000);
        write(home + "/code/site/.git/HEAD", 10);
        write(home + "/code/site/README", 10);
        QFile rules(home + "/rules.json");
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.write("{\"schema\": 1, \"version\": 7, \"locations\": [{\"id\": \"tool-cache\", \"title\": "
                    "\"Tool cache\", \"brand\": \"npm\", \"category\": \"packages\", \"safety\": \"safe\", "
                    "\"paths\": [\"~/Library/Caches/tool\"], \"note\": \"Cache.\"}]}");
        // Closing flushes the buffered text; the child must find the complete file.
        rules.close();

        int code = 0;
        // Both --check-rules and --dump are given. The checks below hold only if the dump still
        // runs and ends with code 0.
        const QStringList lines =
            runDump(home, {"--check-rules", "x", "--dump", "--rules", home + "/rules.json"}, &code)
                .split('\n');
        QCOMPARE(code, 0);
        QVERIFY2(lines.value(0).startsWith("Scanned "), qPrintable(lines.value(0)));
        static const QRegularExpression seconds(" in \\d+\\.\\ds · free ");
        QVERIFY(seconds.match(lines.value(0)).hasMatch());
        QVERIFY(lines.contains("review        30 MB  Installers & archives in Downloads  (~/Downloads/*.deb, "
                               "*.rpm, *.AppImage, *.zip)"));
        // The rules file calls this location safe, yet the report must say review.
        QVERIFY(lines.contains("review        25 MB  Tool cache  (~/Library/Caches/tool)"));
        QVERIFY(lines.contains("Top folders:"));
        QVERIFY(lines.contains("       30 MB  Downloads  [other]"));
        QVERIFY(lines.contains("       25 MB  Library  [packages]"));
        QVERIFY(lines.contains("Library:"));
        // Matched by its ends only: the files hold 20 bytes in total and the size shown is left
        // open. The child uses the real clock, so files written a moment ago read as touched
        // today.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith("review      ") && l.contains("site  (~/code/site)  touched today");
        }));
    }

    // The per-version stores of the common toolchain managers of a Linux home.
    void dumpsToolchainVersionStores() {
        // Two toolchains of 25 MB must appear as one line of 50 MB, so the versions in a store are
        // added up under a single item.
        QTemporaryDir tmp;
        const QString home = tmp.path();
        write(home + "/.rustup/toolchains/stable-x86_64-unknown-linux-gnu/lib/librustc_driver.so",
              25'000'000);
        write(home + "/.rustup/toolchains/1.75-x86_64-unknown-linux-gnu/lib/librustc_driver.so", 25'000'000);
        write(home + "/.pyenv/versions/3.12.1/lib/libpython3.12.a", 25'000'000);

        int code = 0;
        const QStringList lines = runDump(home, {"--dump"}, &code).split('\n');
        QCOMPARE(code, 0);
        QVERIFY2(lines.contains("review        50 MB  Rust toolchains (rustup)  (Installed toolchains)"),
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("review        25 MB  Python versions (pyenv)  (Installed Python versions)"),
                 qPrintable(lines.join('\n')));
    }

    // A glob that passes the path policy may still match a private file.
    void globNeverOffersPrivateFiles() {
        // The pattern ~/.kube/c* matches both config and cache, 25 MB each. The line must show 25
        // MB and name the cache alone, not 50 MB for the pattern.
        QTemporaryDir tmp;
        const QString home = tmp.path();
        write(home + "/.kube/config", 25'000'000);
        write(home + "/.kube/cache/blob", 25'000'000);
        QFile rules(home + "/rules.json");
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.write("{\"schema\": 1, \"version\": 7, \"locations\": [{\"id\": \"kube\", \"title\": "
                    "\"Kube\", \"brand\": \"caches\", \"category\": \"packages\", \"safety\": \"safe\", "
                    "\"paths\": [\"~/.kube/c*\"], \"note\": \"Cache.\"}]}");
        rules.close();

        int code = 0;
        const QStringList lines =
            runDump(home, {"--dump", "--rules", home + "/rules.json"}, &code).split('\n');
        QCOMPARE(code, 0);
        // Every line with this title is collected, so a second line offering config would make the
        // lists differ.
        const QStringList kube = lines.filter("  Kube  ");
        QCOMPARE(kube, QStringList{"review        25 MB  Kube  (~/.kube/cache)"});
    }

    // HOME written another way names the same folder: every location is found.
    void homeInAnySpelling_data() {
        QTest::addColumn<QString>("spelling"); // "T" stands for the folder that holds the home folder h
        QTest::newRow("doubled-slash") << "T//h";
        QTest::newRow("dot-component") << "T/./h/";
        QTest::newRow("trailing-dot") << "T/h/.";
        QTest::newRow("up-from-a-sibling") << "T/x/../h";
    }
    void homeInAnySpelling() {
        QFETCH(QString, spelling);
        QTemporaryDir tmp;
        const QString home = tmp.path() + "/h";
        // The "T/x/../h" row goes through x, and the system resolves ".." only if that folder
        // exists.
        QVERIFY(QDir().mkpath(tmp.path() + "/x"));
        write(home + "/.cache/tool/blob", 25'000'000);
        // The rules file lies beside the home folder, so its path does not depend on the spelling
        // under test.
        const QString rules = tmp.path() + "/rules.json";
        QFile file(rules);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"schema": 1, "version": 7, "locations": [{"id": "tool-cache", "title": "Tool\u0000cache",
                       "brand": "npm", "category": "packages", "safety": "safe", "paths": ["~/.cache/tool"],
                       "hint": "~/.cache/tool\u0000x", "note": "Cache."}]})");
        file.close();

        int code = 0;
        // Each spelling holds one capital T. The inserted path is not searched again, so a T in
        // the temporary folder's name does no harm.
        const QStringList lines =
            runDump(QString(spelling).replace("T", tmp.path()), {"--dump", "--rules", rules}, &code).split('\n');
        QCOMPARE(code, 0);
        // A NUL in a title or hint is shown, escaped, with what follows it.
        QVERIFY2(lines.contains("review        25 MB  Tool\\0cache  (~/.cache/tool\\0x)"), qPrintable(lines.join('\n')));
    }

    // A report that cannot be written is said, and the exit code says so.
    void fullDiskIsSaid() {
        QTemporaryDir tmp;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", tmp.path());
        process.setProcessEnvironment(env);
        // On Linux each write to /dev/full fails as if the disk had no space left. Standard error
        // is still a pipe, so the message can be read.
        process.setStandardOutputFile("/dev/full");
        process.start(DUSTREL_BINARY, {"--dump"});
        QVERIFY(process.waitForFinished(120'000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.startsWith("dustrel: cannot write to standard output: "), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(DumpTest)
#include "tst_dump.moc"
