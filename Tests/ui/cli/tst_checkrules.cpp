/*
 * Runs the built program as a child process on small rule catalogues and compares its exit code
 * and output streams. initTestCase writes the shared fixtures into one temporary folder, which
 * most tests also use as the child's working folder, so the expected output shows the same
 * relative names that were passed in. The data functions supply arguments and expected results,
 * mostly as regular expressions that must cover a whole stream. Where the check itself decides the
 * exit code, 0 means a clean catalogue, 1 means warnings and 2 means that the catalogue was
 * refused.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <sys/stat.h>

// The --check-rules mode and the --rules option, run as the user runs them.
class TestCheckRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void report_data();
    void report();
    void numbersIgnoreLocale();
    void runsWithoutDisplay();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();
    void relativeHomeIsSaidOnce_data();
    void relativeHomeIsSaidOnce();

private:
    QTemporaryDir dir;
    // Holds a name relative to `dir`, so it resolves only for a child whose working folder is that
    // one.
    QString warningsFile;
    QString write(const QString& name, const QByteArray& data);
};

namespace {

struct Run {
    // Stays -1 for a child that crashed or was killed, a value no test expects.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program, waits for it and collects both streams as text. A child that outlives the
// timeout is killed and waited for, which makes its exit status a crash and the returned code -1.
Run dustrel(const QStringList& arguments, const QProcessEnvironment& environment, const QString& folder,
            int timeoutMs = 120000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(DUSTREL_BINARY), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Fills in a complete location so that a test varies just the id and the brand. The path is built
// from the id, so different ids never share a folder: "a" gives ~/Library/Caches/a.
QJsonObject location(const QString& id, const QString& brand) {
    return QJsonObject{{"id", id},
                       {"title", "Cache"},
                       {"brand", brand},
                       {"category", "packages"},
                       {"safety", "safe"},
                       {"paths", QJsonArray{"~/Library/Caches/" + id}},
                       {"note", "Downloaded again when needed."}};
}

// The version is 64 bits wide because an edition numbered by date does not fit into an int.
QByteArray catalogue(int schema, qint64 version, const QJsonArray& locations) {
    return QJsonDocument(QJsonObject{{"schema", schema}, {"version", version}, {"locations", locations}})
        .toJson();
}

const QString shipped = QStringLiteral(DUSTREL_SOURCE_DIR "/Resources/rules.json");

} // namespace

// Uses qFatal because QVERIFY expands to a plain return, which a function with a result cannot
// contain. The name comes back unchanged, ready to be passed as a relative operand.
QString TestCheckRules::write(const QString& name, const QByteArray& data) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) qFatal("cannot write fixture");
    return name;
}

void TestCheckRules::initTestCase() {
    QVERIFY(dir.isValid());
    // Location a is accepted and b is dropped for its unknown brand, so reports on this file say
    // "1 locations" and carry one warning.
    warningsFile = write("warnings.json", catalogue(1, 7, {location("a", "npm"), location("b", "nobody")}));
    write("broken.json", "{\"schema\": 1,");
    write("newer.json", catalogue(2, 1, {}));
    write("second.json", catalogue(1, 2, {}));
    // 202612171530 is larger than 4294967295, so the number survives only if the program keeps
    // more than 32 bits from reading to printing.
    write("dated.json", catalogue(1, 202612171530, {}));
    // The raw tab is put in after serialising, since QJsonDocument would write a tab inside a
    // string as the escape \t and the file would be valid JSON again.
    QByteArray raw = catalogue(1, 3, {location("a", "npm")});
    raw.replace("Downloaded again", "Downloaded\tagain");
    write("raw-tab.json", raw);
    // Control characters in every text of a catalogue that a warning names.
    write("controls.json",
          R"({"schema": 1, "version": 5, "brands": {"k\u001by": {"name": "K", "monogram": "K", "color": "#123456"}},
              "locations": [
                {"id": "a\u001b[2J", "title": "A", "brand": "npm", "category": "packages", "safety": "safe",
                 "paths": ["~/.cache/a"], "note": "-"},
                {"id": "b", "title": "B", "brand": "np\nm", "category": "packages", "safety": "safe",
                 "paths": ["~/.cache/b"], "note": "-"},
                {"id": "c", "title": "C", "brand": "npm", "category": "pack\u2028ages", "safety": "safe",
                 "paths": ["~/.cache/c"], "note": "-"}]})");
    // Locations a and b lie below "~", while c has an absolute path. With an unusable HOME only c
    // is left, which gives the "1 locations" that relativeHomeIsSaidOnce expects.
    write("home-paths.json", catalogue(1, 4,
                                       {location("a", "npm"), location("b", "npm"),
                                        QJsonObject{{"id", "c"},
                                                    {"title", "Shared cache"},
                                                    {"brand", "npm"},
                                                    {"category", "packages"},
                                                    {"safety", "safe"},
                                                    {"paths", QJsonArray{"/Library/Developer/tool"}},
                                                    {"note", "Downloaded again when needed."}}}));
}

void TestCheckRules::report_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a regular expression over the whole standard output
    QTest::addColumn<QString>("err"); // the same over standard error

    // The counts are left open so that entries can be added to the shipped catalogue without
    // touching these tests; the version is fixed at 1.
    const QString bundledSummary =
        QStringLiteral("Rules v1 \\(bundled\\): \\d+ locations, \\d+ AI markers\n");
    // The path is escaped because its dots and other special characters would otherwise act as
    // regular expression syntax.
    QTest::newRow("shipped-file-clean")
        << QStringList{"--check-rules", shipped} << 0
        << "Rules v1 \\(" + QRegularExpression::escape(shipped) + "\\): \\d+ locations, \\d+ AI markers\n"
        << "";
    QTest::newRow("active-is-shipped") << QStringList{"--check-rules"} << 0 << bundledSummary << "";
    QTest::newRow("warnings") << QStringList{"--check-rules", "warnings.json"} << 1
                              << "Rules v7 \\(warnings.json\\): 1 locations, 0 AI markers\n"
                                 "  warning: location b: unknown brand nobody\n"
                              << "";
    // Each warning is one line, its catalogue texts shown escaped; an id or a
    // brand key with a control character is refused.
    const QStringList controlWarnings = {
        "brand k\\u001by: control character in the key", "location a\\u001b[2J: control character in the id",
        "location b: unknown brand np\\u000am", "location c: unknown category pack\\u2028ages"};
    // No location survives: a has a control character in its id, b an unknown brand and c an
    // unknown category.
    const QString controlSummary = "Rules v5 \\(controls.json\\): 0 locations, 0 AI markers\n";
    QTest::newRow("control-characters")
        << QStringList{"--check-rules", "controls.json"} << 1
        << controlSummary + QRegularExpression::escape("  warning: " + controlWarnings.join("\n  warning: ") + "\n")
        << "";
    // Loading through --rules reports each problem on standard error behind "rules: ", and the
    // check then lists the same four in its report. The texts therefore appear once on each
    // stream, with different prefixes.
    QTest::newRow("control-characters-active")
        << QStringList{"--rules", "controls.json", "--check-rules"} << 1
        << controlSummary + QRegularExpression::escape("  warning: " + controlWarnings.join("\n  warning: ") + "\n")
        << QRegularExpression::escape("rules: " + controlWarnings.join("\nrules: ") + "\n");
    // A refusal is the result of the check, so it goes to standard output and standard error stays
    // empty.
    QTest::newRow("unreadable") << QStringList{"--check-rules", "missing.json"} << 2
                                << "Invalid rules: .*missing.json.*No such file or directory\n"
                                << "";
    QTest::newRow("not-json") << QStringList{"--check-rules", "broken.json"} << 2
                              << "Invalid rules: not valid JSON: [^\n]+\n"
                              << "";
    QTest::newRow("raw-control-character")
        << QStringList{"--check-rules", "raw-tab.json"} << 2
        << "Invalid rules: not valid JSON: unescaped control character in a string at offset \\d+\n"
        << "";
    QTest::newRow("too-new") << QStringList{"--check-rules", "newer.json"} << 2
                             << "Invalid rules: schema 2 is newer than this app understands \\(1\\)\n"
                             << "";
    // newer.json alone would give exit code 2, so the 0 shows that the second flag had no effect.
    QTest::newRow("first-flag-counts")
        << QStringList{"--check-rules", "second.json", "--check-rules", "newer.json"} << 0
        << "Rules v2 \\(second.json\\): 0 locations, 0 AI markers\n"
        << "";
    // The word after --check-rules is its file name even when it looks like an option. Here
    // "--rules" is the file to check, and warnings.json is not loaded.
    QTest::newRow("operand-taken-unchanged")
        << QStringList{"--check-rules", "--rules", "warnings.json"} << 2 << "Invalid rules: .*--rules.*\n"
        << "";
    // Without an operand the check covers the active catalogue, which --rules has replaced here.
    // The warning shows up twice, once from loading and once from the check.
    QTest::newRow("rules-option-replaces-active")
        << QStringList{"--rules", "warnings.json", "--check-rules"} << 1
        << "Rules v7 \\(warnings.json\\): 1 locations, 0 AI markers\n"
           "  warning: location b: unknown brand nobody\n"
        << "rules: location b: unknown brand nobody\n";
    // A --rules file that cannot be used is not fatal, unlike an operand of --check-rules: the
    // bundled catalogue stays active, the check exits with 0 and only standard error tells of the
    // problem. The next two rows hold the same rule for broken JSON and a newer schema.
    QTest::newRow("rules-option-unreadable")
        << QStringList{"--rules", "gone.json", "--check-rules"} << 0 << bundledSummary
        << "rules: gone.json: [^\n]*No such file or directory\n";
    QTest::newRow("rules-option-not-json")
        << QStringList{"--rules", "broken.json", "--check-rules"} << 0 << bundledSummary
        << "rules: broken.json: not valid JSON: [^\n]+\n";
    QTest::newRow("rules-option-too-new")
        << QStringList{"--rules", "newer.json", "--check-rules"} << 0 << bundledSummary
        << "rules: newer.json: schema 2 is newer than this app understands \\(1\\)\n";
    QTest::newRow("edition-numbered-by-date")
        << QStringList{"--check-rules", "dated.json"} << 0
        << "Rules v202612171530 \\(dated.json\\): 0 locations, 0 AI markers\n"
        << "";
    // An empty operand is still an operand. Treating it as absent would check the active catalogue
    // and exit with 0.
    QTest::newRow("empty-file-name") << QStringList{"--check-rules", ""} << 2
                                     << "Invalid rules: The file \"\" couldn't be read: [^\n]+\n"
                                     << "";
    // The dump replaces the check, so newer.json does not lead to exit code 2. The (?s:.*) part
    // lets the dot cross line ends and accepts the rest of the report.
    QTest::newRow("dump-wins") << QStringList{"--check-rules", "newer.json", "--dump"} << 0
                               << "Scanned [^\n]*\n(?s:.*)"
                               << "";
    QTest::newRow("rules-option-in-dump")
        << QStringList{"--rules", "warnings.json", "--dump"} << 0 << "Scanned [^\n]*\n(?s:.*)"
        << "rules: location b: unknown brand nobody\n";
    // --rules stands last but is consumed as the operand of --check-rules, so it counts as a file
    // name and not as an option without a value.
    QTest::newRow("rules-option-last")
        << QStringList{"--check-rules", "--rules"} << 2 << "Invalid rules: .*\n"
        << "";
}

// The anchors and the group make each expression cover the whole stream, so an empty one demands
// an empty stream. The texts are compared before the exit code, because a failure there prints
// what the program said.
void TestCheckRules::report() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = dustrel(arguments, QProcessEnvironment::systemEnvironment(), dir.path());
    QVERIFY2(QRegularExpression("\\A(?:" + out + ")\\z").match(run.out).hasMatch(), qPrintable(run.out));
    QVERIFY2(QRegularExpression("\\A(?:" + err + ")\\z").match(run.err).hasMatch(), qPrintable(run.err));
    QCOMPARE(run.exitCode, exitCode);
}

// Both numbers are long enough for digit grouping: a German format would print 12.345 and 1.200.
// The comparison is exact, so a single separator fails it.
void TestCheckRules::numbersIgnoreLocale() {
    QJsonArray many;
    for (int i = 0; i < 1200; ++i)
        many.append(location(QStringLiteral("loc%1").arg(i), "npm"));
    write("many.json", catalogue(1, 12345, many));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other two, and setting all three leaves no inherited value in effect.
    for (const char* name : {"LANG", "LC_ALL", "LC_NUMERIC"})
        environment.insert(name, "de_DE.UTF-8");
    const Run run = dustrel({"--check-rules", "many.json"}, environment, dir.path());
    QCOMPARE(run.out, QString("Rules v12345 (many.json): 1200 locations, 0 AI markers\n"));
    QCOMPARE(run.exitCode, 0);
}

void TestCheckRules::runsWithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since an inherited "offscreen" would hide an attempt to open a
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    const Run run = dustrel({"--check-rules", warningsFile}, environment, dir.path());
    // The 1 comes from the warning in the fixture, not from a failure to start; the summary
    // checked next confirms that the report was made.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.startsWith("Rules v7 "));
}

void TestCheckRules::refusesWhatIsNoFile_data() {
    QTest::addColumn<QString>("kind"); // "fifo" or "device-link"
    QTest::addColumn<bool>("asCache"); // placed as the downloaded catalogue's cache
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    const QString bundledSummary =
        QStringLiteral("Rules v1 \\(bundled\\): \\d+ locations, \\d+ AI markers\n");
    const QString refused =
        QStringLiteral("Invalid rules: The file \"odd.json\" couldn't be read: Not a regular file\n");
    QTest::newRow("fifo-checked") << "fifo" << false << QStringList{"--check-rules", "odd.json"} << 2
                                  << refused;
    QTest::newRow("device-link-checked")
        << "device-link" << false << QStringList{"--check-rules", "odd.json"} << 2 << refused;
    // An unusable cache is not an error of the check: the bundled catalogue is reported and the
    // exit code stays 0, whereas the same object named as an operand gives 2.
    QTest::newRow("fifo-as-cache") << "fifo" << true << QStringList{"--check-rules"} << 0 << bundledSummary;
    QTest::newRow("device-link-as-cache")
        << "device-link" << true << QStringList{"--check-rules"} << 0 << bundledSummary;
}

// A FIFO or a link to a device where a catalogue is read is refused at once:
// no hang, no reading without end.
void TestCheckRules::refusesWhatIsNoFile() {
    QFETCH(QString, kind);
    QFETCH(bool, asCache);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    // Each row gets its own folder, because the rows place different objects under the same names.
    QTemporaryDir folder;
    const QString data = folder.filePath("data");
    QVERIFY(QDir().mkpath(data + "/Dustrel"));
    const QString target = asCache ? data + "/Dustrel/rules-catalog.json" : folder.filePath("odd.json");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here;
    // /dev/zero delivers bytes without end. A program that opened either one like a plain file
    // would not finish.
    if (kind == "fifo")
        QVERIFY(mkfifo(QFile::encodeName(target).constData(), 0644) == 0);
    else
        QVERIFY(QFile::link("/dev/zero", target));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the rows without a cache as well, so that a catalogue in the real data folder of
    // whoever runs the tests plays no part.
    environment.insert("XDG_DATA_HOME", data);
    // A hang is the failure looked for, so the limit is 30 seconds instead of 120. A child killed
    // at the limit returns -1 and fails the comparison below.
    const Run run = dustrel(arguments, environment, folder.path(), 30000);
    QVERIFY2(QRegularExpression("\\A(?:" + out + ")\\z").match(run.out).hasMatch(), qPrintable(run.out));
    QCOMPARE(run.exitCode, exitCode);
}

void TestCheckRules::relativeHomeIsSaidOnce_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("home");
    // HOME is set to "home/" in the rows below, yet the message quotes "home" without the trailing
    // slash. The text ends with its line feed, so the expressions built from it need none.
    const QString said = QStringLiteral("HOME must be an absolute path, not \"home\": the locations in the "
                                        "home folder are left out\n");
    QTest::newRow("active-catalogue")
        << QStringList{"--check-rules"}
        << "Rules v1 \\(bundled\\): \\d+ locations, \\d+ AI markers\n  warning: " +
               QRegularExpression::escape(said)
        << "rules: " + QRegularExpression::escape(said) << "home/";
    // Checking a named file leaves standard error empty; only the active catalogue reports there.
    // Locations a and b are both left out but share one warning.
    QTest::newRow("file") << QStringList{"--check-rules", "home-paths.json"}
                          << "Rules v4 \\(home-paths.json\\): 1 locations, 0 AI markers\n  warning: " +
                                 QRegularExpression::escape(said)
                          << ""
                          << "home/";
    // Containers often set it: the whole system would count as the home folder.
    QTest::newRow("root-folder")
        << QStringList{"--check-rules", "home-paths.json"}
        << "Rules v4 \\(home-paths.json\\): 1 locations, 0 AI markers\n  warning: " +
               QRegularExpression::escape("HOME is \"/\", which is no home folder: the locations in the home "
                                          "folder are left out\n")
        << ""
        << "/";
}

// A relative HOME, or "/", leaves every location in the home folder without a place:
// that is said once, not once for each location.
void TestCheckRules::relativeHomeIsSaidOnce() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    const Run run = dustrel(arguments, environment, dir.path());
    QVERIFY2(QRegularExpression("\\A(?:" + out + ")\\z").match(run.out).hasMatch(), qPrintable(run.out));
    QVERIFY2(QRegularExpression("\\A(?:" + err + ")\\z").match(run.err).hasMatch(), qPrintable(run.err));
    // The single warning is enough for exit code 1 in every row, so the table has no column for
    // it.
    QCOMPARE(run.exitCode, 1);
}

// The test process draws nothing and gets only a QCoreApplication, so it needs no display itself.
// The .moc include is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCheckRules)
#include "tst_checkrules.moc"
