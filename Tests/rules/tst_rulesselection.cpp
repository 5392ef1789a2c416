/*
 * Drives RulesSelection::choose with substituted inputs to pin down which rule set wins: a
 * readable file named after --rules, the shipped catalogue, a download, or none. Each data row
 * builds an Inputs whose callbacks serve that row's shipped path and download, and whose report
 * callback appends to the shared lines list. The tests then compare the winner's source, its
 * version and the reported lines. The last test bypasses those inputs and calls Rules::current()
 * from several threads at once.
 */
#include "RulesFixture.h"
#include "model/RulesSelection.h"

#include <QtTest>

using namespace RulesFixture;

class TestRulesSelection : public QObject {
    Q_OBJECT
private slots:
    void init();
    void commandLineFile_data();
    void commandLineFile();
    void shippedAgainstDownloaded_data();
    void shippedAgainstDownloaded();
    void concurrentFirstReaders();

private:
    QTemporaryDir dir;
    QStringList lines;
    RulesSelection::Inputs inputs(const QStringList& arguments, std::optional<QString> shipped,
                                  std::optional<Rules> downloaded);
    QString write(const QString& name, const QByteArray& data);
};

// Returns the full path, because choose receives paths and a file source is later compared by that
// path. Opening with WriteOnly truncates, so rows that reuse a name such as shipped.json replace
// the previous content. A short write aborts the run, since a truncated fixture would look like a
// parsing result.
QString TestRulesSelection::write(const QString& name, const QByteArray& data) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) qFatal("cannot write fixture");
    return file.fileName();
}

// An empty shipped means there is no catalogue in the bundle, and an empty downloaded means
// nothing has been fetched. The report callback captures this, so the returned Inputs must not
// outlive the test object.
RulesSelection::Inputs TestRulesSelection::inputs(const QStringList& arguments,
                                                  std::optional<QString> shipped,
                                                  std::optional<Rules> downloaded) {
    RulesSelection::Inputs in;
    in.arguments = arguments;
    in.bundledURL = [shipped] { return shipped; };
    in.downloaded = [downloaded] { return downloaded; };
    in.report = [this](const QString& line) { lines.append(line); };
    return in;
}

// QtTest calls this before every data row. Without it, lines reported by one row would carry over
// and break the exact comparisons in the next.
void TestRulesSelection::init() {
    lines.clear();
}

namespace {
Rules downloadedVersion(int version) {
    Rules r;
    r.version = version;
    r.source = Rules::Source::of(Rules::Source::downloaded);
    return r;
}
} // namespace

void TestRulesSelection::commandLineFile_data() {
    QTest::addColumn<QStringList>("arguments"); // "$FILE", "$BROKEN" and "$NEWER" stand for fixtures
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("expectedLines");

    QTest::newRow("file-with-warning") << QStringList{"dustrel", "--rules", "$FILE"} << "$FILE"
                                       << QStringList{"rules: location x: unknown brand nobody"};
    // With no value after the flag there is nothing to open, so the choice falls back to the
    // shipped rules and reports nothing.
    QTest::newRow("flag-last") << QStringList{"dustrel", "--rules"} << "bundled" << QStringList{};
    // The broken second file would add an error line if it were read, so the single expected
    // warning also shows that it is ignored.
    QTest::newRow("flag-twice-first-wins")
        << QStringList{"dustrel", "--rules", "$FILE", "--rules", "$BROKEN"} << "$FILE"
        << QStringList{"rules: location x: unknown brand nobody"};
    // The name is relative and appears unchanged in the message, so no missing.json may exist in
    // the working directory of the test.
    QTest::newRow("missing-file") << QStringList{"dustrel", "--rules", "missing.json"} << "bundled"
                                  << QStringList{
                                         "rules: missing.json: The file \"missing.json\" couldn't be read: "
                                         "No such file or directory"};
    // The fixture is the single byte "{", so parsing runs out of input at offset 1.
    QTest::newRow("not-json") << QStringList{"dustrel", "--rules", "$BROKEN"} << "bundled"
                              << QStringList{
                                     "rules: $BROKEN: not valid JSON: unterminated object at offset 1"};
    QTest::newRow("too-new") << QStringList{"dustrel", "--rules", "$NEWER"} << "bundled"
                             << QStringList{"rules: $NEWER: schema 9 is newer than this app understands (1)"};
    // The search for the flag starts at argument zero, not after the program name.
    QTest::newRow("flag-as-argument-zero") << QStringList{"--rules", "$FILE"} << "$FILE"
                                           << QStringList{"rules: location x: unknown brand nobody"};
}

void TestRulesSelection::commandLineFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, source);
    QFETCH(QStringList, expectedLines);

    QJsonObject bad = location("x");
    bad["brand"] = "nobody";
    QJsonObject newer = document({});
    newer["schema"] = 9;
    const QHash<QString, QString> fixtures{
        {"$FILE", write("mine.json", bytes(document({location("a"), bad}, 40)))},
        {"$BROKEN", write("broken.json", "{")},
        {"$NEWER", write("newer.json", bytes(newer))},
    };
    const QString shipped = write("shipped.json", bytes(document({location("a")}, 3)));
    // Swaps placeholders for real paths, which are known only once the temporary directory exists.
    // No placeholder is contained in another, so the unordered walk through the hash gives the
    // same text in any order.
    auto resolve = [&](QString text) {
        for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it)
            text.replace(it.key(), it.value());
        return text;
    };
    for (QString& a : arguments)
        a = resolve(a);
    for (QString& l : expectedLines)
        l = resolve(l);

    const Rules rules = RulesSelection::choose(inputs(arguments, shipped, std::nullopt));
    QCOMPARE(rules.source.description(), resolve(source));
    QCOMPARE(lines, expectedLines);
    // A file named on the command line wins outright; otherwise the shipped one stands.
    QCOMPARE(rules.version, rules.source.kind == Rules::Source::file ? 40 : 3);
}

void TestRulesSelection::shippedAgainstDownloaded_data() {
    QTest::addColumn<bool>("haveShipped");
    QTest::addColumn<int>("downloaded"); // -1: none
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("expectedLines");
    // The shipped fixture is version 12 with one warning.
    QTest::newRow("tie-goes-to-shipped") << true << 12 << "bundled" << 1;
    // The shipped warning is expected only when the shipped rules win: 13 beats 12, so no line
    // appears.
    QTest::newRow("newer-download") << true << 13 << "downloaded" << 0;
    QTest::newRow("no-download") << true << -1 << "bundled" << 1;
    // Without a shipped catalogue a download must exceed version 0: 0 leaves the source at "none",
    // while 1 is accepted. Both rows still report the missing catalogue.
    QTest::newRow("no-shipped-download-zero") << false << 0 << "none" << 1;
    QTest::newRow("no-shipped-download-one") << false << 1 << "downloaded" << 1;
}

void TestRulesSelection::shippedAgainstDownloaded() {
    QFETCH(bool, haveShipped);
    QFETCH(int, downloaded);
    QFETCH(QString, source);
    QFETCH(int, expectedLines);
    QJsonObject bad = location("x");
    bad["safety"] = "maybe";
    const QString shipped = write("shipped.json", bytes(document({location("a"), bad}, 12)));
    const Rules rules = RulesSelection::choose(
        inputs({"dustrel"}, haveShipped ? std::optional<QString>(shipped) : std::nullopt,
               downloaded < 0 ? std::nullopt : std::optional<Rules>(downloadedVersion(downloaded))));
    QCOMPARE(rules.source.description(), source);
    QCOMPARE(lines.size(), expectedLines);
    if (!haveShipped)
        QCOMPARE(lines.first(), QString("rules: rules.json not found in the app bundle"));
    else if (expectedLines)
        QCOMPARE(lines.first(), QString("rules: location x: unknown safety maybe"));
    if (source == QLatin1String("none")) {
        QCOMPARE(rules.version, 0);
        QVERIFY(rules.locations.isEmpty() && rules.warnings.isEmpty());
    }
}

void TestRulesSelection::concurrentFirstReaders() {
    // The process's own selection: the shipped catalogue, read once for every reader.
    QList<Rules> seen(8);
    QList<QThread*> threads;
    for (int i = 0; i < 8; ++i)
        threads.append(QThread::create([&seen, i] { seen[i] = Rules::current(); }));
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        QVERIFY(t->wait(60000));
        delete t;
    }
    for (const Rules& r : seen) {
        QCOMPARE(r.source.description(), QString("bundled"));
        QCOMPARE(r.locations.size(), seen.first().locations.size());
    }
    QVERIFY(!seen.first().locations.isEmpty());
}

QTEST_GUILESS_MAIN(TestRulesSelection)
#include "tst_rulesselection.moc"
