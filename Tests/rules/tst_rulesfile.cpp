/*
 * Checks that RulesFile::decode turns a catalogue's JSON into typed data or refuses the whole
 * document with an error that points to the faulty key. The documents start from a valid entry of
 * RulesFixture with a few keys changed, and are edited as bytes where the exact digits or raw
 * characters matter. Decoding looks at form and not at meaning, so an unsupported schema number
 * still passes here. The last tests cover the comparisons between decoded entries: whether two
 * locations clean up the same things, and whether two commands are equal.
 */
#include "RulesFixture.h"
#include "model/RulesFile.h"

#include <QtTest>

using namespace RulesFixture;

class TestRulesFile : public QObject {
    Q_OBJECT
private slots:
    void decodesCompleteDocument();
    void ignoresUnknownKeysAndNullOptionals();
    void versionHoldsSixtyFourBits_data();
    void versionHoldsSixtyFourBits();
    void refusesWholeDocument_data();
    void refusesWholeDocument();
    void controlCharactersOnlyEscaped();
    void sameCleanup_data();
    void sameCleanup();
    void commandEquality();
};

void TestRulesFile::decodesCompleteDocument() {
    QJsonObject loc = location("npm-cache", {"~/.npm/_cacache", "~/.npm/_npx"});
    loc["hint"] = "Downloaded packages";
    loc["command"] = QJsonObject{{"tool", "npm"}, {"run", "npm cache clean --force"}};
    loc["contentsOnly"] = true;
    loc["breakdown"] = "children:2";
    // Two entries, so that the order of the list is checked as well as the contents of the first.
    QJsonObject doc = document({loc, location("second")}, 7);
    doc["schema"] = 2; // judged later, decodes here
    doc["updated"] = "today";
    doc["brands"] = QJsonObject{{"mine", QJsonObject{{"name", "Mine"},
                                                     {"monogram", "Mi"},
                                                     {"color", "#123456"},
                                                     {"bundleIDs", QJsonArray{"a.b"}}}}};
    doc["aiMarkers"] = QJsonArray{QJsonObject{{"file", "CLAUDE.md"}, {"tool", "Claude Code"}}};
    doc["aiLocations"] = QJsonArray{QJsonObject{{"fragment", "/.codex/"}, {"tool", "Codex"}}};
    doc["folderBrands"] = QJsonObject{{"~/.npm", "npm"}};
    doc["categoryRoots"] = QJsonObject{{"~/Movies", "media"}};

    const RulesFile file = RulesFile::decode(bytes(doc));
    QCOMPARE(file.schema, 2);
    QCOMPARE(file.version, 7);
    QCOMPARE(file.updated, QString("today"));
    QCOMPARE(file.locations.size(), 2);
    const RulesFile::LocationSpec& first = file.locations.first();
    QCOMPARE(first.id, QString("npm-cache"));
    QCOMPARE(first.paths, QStringList({"~/.npm/_cacache", "~/.npm/_npx"}));
    QCOMPARE(first.hint, QString("Downloaded packages"));
    QCOMPARE(first.command->tool, QString("npm"));
    // The document gives the command no fallback, and that must stay visible as absent rather than
    // turn into an empty text.
    QVERIFY(!first.command->fallback);
    QCOMPARE(first.contentsOnly, true);
    QVERIFY(!first.moveToTrash);
    QCOMPARE(first.breakdown, QString("children:2"));
    QCOMPARE(file.locations.at(1).id, QString("second"));
    QCOMPARE(file.brands->value("mine").bundleIDs, QStringList({"a.b"}));
    QVERIFY(!file.brands->value("mine").symbol);
    QCOMPARE(file.aiMarkers->first().file, QString("CLAUDE.md"));
    QCOMPARE(file.aiLocations->first().fragment, QString("/.codex/"));
    QCOMPARE(file.folderBrands->value("~/.npm"), QString("npm"));
    QCOMPARE(file.categoryRoots->value("~/Movies"), QString("media"));
}

void TestRulesFile::ignoresUnknownKeysAndNullOptionals() {
    QJsonObject loc = location("a");
    loc["somethingNew"] = QJsonArray{1, 2};
    // Null for an optional key counts as the key left out. For a required key it is an error, as
    // the row "null-required" below shows.
    loc["contentsOnly"] = QJsonValue::Null;
    loc["hint"] = QJsonValue::Null;
    QJsonObject doc = document({loc});
    doc["comment"] = "not part of the format";
    doc["brands"] = QJsonValue::Null;
    const RulesFile file = RulesFile::decode(bytes(doc));
    QVERIFY(!file.locations.first().contentsOnly);
    QVERIFY(!file.locations.first().hint);
    QVERIFY(!file.brands);
}

void TestRulesFile::versionHoldsSixtyFourBits_data() {
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<qint64>("version");
    // 2147483648 is 2^31, one more than a signed 32-bit number holds; the next row is one less
    // than the smallest.
    QTest::newRow("above-32-bits") << QByteArray("2147483648") << qint64(2147483648);
    QTest::newRow("below-32-bits") << QByteArray("-2147483649") << qint64(-2147483649);
    QTest::newRow("date-and-time") << QByteArray("202612171530") << qint64(202612171530);
    // This is 2^53 + 1, which a double rounds to 9007199254740992, so the version must not pass
    // through a double on its way.
    QTest::newRow("beyond-double-precision") << QByteArray("9007199254740993") << qint64(9007199254740993);
    // The largest accepted value, 2^63 - 1. One more is refused by the row
    // "version-beyond-64-bits" below.
    QTest::newRow("largest") << QByteArray("9223372036854775807") << std::numeric_limits<qint64>::max();
}

void TestRulesFile::versionHoldsSixtyFourBits() {
    QFETCH(QByteArray, number);
    QFETCH(qint64, version);
    // The digits are pasted into the text as they are, so nothing on the writing side can round
    // them before decode reads them.
    const RulesFile file =
        RulesFile::decode("{\"schema\": 1, \"version\": " + number + ", \"locations\": []}");
    QCOMPARE(file.version, version);
}

void TestRulesFile::refusesWholeDocument_data() {
    QTest::addColumn<QByteArray>("data");
    // A part of the message that must appear, mostly the key at fault, so that whoever wrote the
    // catalogue can find the place.
    QTest::addColumn<QString>("mentions");

    QJsonObject noNote = location("b");
    noNote.remove("note");
    // The first entry is sound, yet nothing is decoded: one broken entry refuses the document,
    // unlike the checks in Rules::parse, which drop single entries.
    QTest::newRow("missing-note-in-second") << bytes(document({location("a"), noNote})) << "note";

    QJsonObject nullTitle = location("a");
    nullTitle["title"] = QJsonValue::Null;
    QTest::newRow("null-required") << bytes(document({nullTitle})) << "title";

    QJsonObject numberPath = location("a");
    numberPath["paths"] = QJsonArray{"~/x", 3};
    // Positions count from 0, so the 3 behind "~/x" is reported as paths[1].
    QTest::newRow("number-in-paths") << bytes(document({numberPath})) << "paths[1]";

    QJsonObject stringPaths = location("a");
    stringPaths["paths"] = "~/x";
    QTest::newRow("string-for-array") << bytes(document({stringPaths})) << "paths";

    QJsonObject boolAsNumber = location("a");
    // A number is not taken for a boolean, not even 1 for true.
    boolAsNumber["moveToTrash"] = 1;
    QTest::newRow("number-for-boolean") << bytes(document({boolAsNumber})) << "moveToTrash";

    QJsonObject commandWithoutRun = location("a");
    // A command may leave out its tool but not what it runs.
    commandWithoutRun["command"] = QJsonObject{{"tool", "npm"}};
    QTest::newRow("command-without-run") << bytes(document({commandWithoutRun})) << "run";

    QJsonObject doc = document({location("a")});
    // Digits in quotes are a string and are not converted to a number.
    doc["version"] = "3";
    QTest::newRow("string-version") << bytes(doc) << "version";
    doc = document({location("a")});
    doc["version"] = 1.5;
    QTest::newRow("fractional-version") << bytes(doc) << "version";
    // 9223372036854775808 is 2^63, one past the largest version. It must be refused rather than
    // wrapped to a negative number or rounded.
    QTest::newRow("version-beyond-64-bits")
        << QByteArray("{\"schema\": 1, \"version\": 9223372036854775808, \"locations\": []}") << "version";
    doc = document({location("a")});
    // A key is text from the document: it is quoted as it stands, "%1" included.
    doc["brands"] = QJsonObject{
        {"a%1b",
         QJsonObject{{"name", "X"}, {"monogram", "X"}, {"color", "#000"}, {"bundleIDs", QJsonArray{3}}}}};
    // The whole message is given, because a message put together with QString::arg could mistake
    // the "%1" in the key for a place to fill.
    QTest::newRow("placeholder-in-key") << bytes(doc) << "brands.a%1b.bundleIDs[0]: expected a string";
    doc = document({location("a")});
    // The list may be empty, but the key must be there.
    doc.remove("locations");
    QTest::newRow("no-locations") << bytes(doc) << "locations";
    doc = document({location("a")});
    doc["brands"] = QJsonObject{{"x", QJsonObject{{"name", "X"}, {"monogram", "X"}}}};
    QTest::newRow("brand-without-color") << bytes(doc) << "color";
    doc = document({location("a")});
    doc["folderBrands"] = QJsonObject{{"~/x", 4}};
    QTest::newRow("number-folder-brand") << bytes(doc) << "folderBrands";
    doc = document({location("a")});
    doc["aiMarkers"] = QJsonArray{"CLAUDE.md"};
    QTest::newRow("string-marker") << bytes(doc) << "aiMarkers[0]";

    // JSON allows characters below U+0020 in a string only as escapes.
    const QByteArray plain = bytes(document({location("a")}));
    // Puts a raw control character into the finished bytes, since QJsonDocument would write it as
    // an escape. The offset expected is where the replaced text starts plus the place of the
    // control character in it: a tab after "Tool" is 4 further on.
    const auto rawAt = [&](const QByteArray& in, const QByteArray& text) {
        QByteArray data = plain;
        const qsizetype at = data.indexOf(in);
        data.replace(at, in.size(), text);
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without the cast.
        const auto control = std::find_if(text.begin(), text.end(), [](char c) { return uchar(c) < 0x20; });
        return std::pair{data, QString("unescaped control character in a string at offset %1")
                                   .arg(at + (control - text.begin()))};
    };
    // The row with the key damages the name "note" itself, and the error must still be about the
    // character, not about a missing note. The zero byte needs the length 11 given, as the text
    // would otherwise end at "Down".
    for (const auto& [name, in, text] :
         {std::tuple{"raw-tab-in-title", QByteArray("Tool cache"), QByteArray("Tool\tcache")},
          std::tuple{"raw-line-feed-in-path", QByteArray("~/Library"), QByteArray("~/Lib\nrary")},
          std::tuple{"raw-escape-in-key", QByteArray("\"note\""), QByteArray("\"no\x1bte\"")},
          std::tuple{"raw-nul-in-note", QByteArray("Downloaded"), QByteArray("Down\0loaded", 11)}}) {
        const auto [data, mentions] = rawAt(in, text);
        QTest::newRow(name) << data << mentions;
    }

    // Three ways to fail before any key is looked at: text cut short, no text, and good JSON whose
    // top level is no object.
    QTest::newRow("not-json") << QByteArray("{\"schema\": 1,") << "JSON";
    QTest::newRow("empty") << QByteArray() << "JSON";
    QTest::newRow("top-level-array") << QByteArray("[]") << "object";
}

void TestRulesFile::refusesWholeDocument() {
    QFETCH(QByteArray, data);
    QFETCH(QString, mentions);
    // Only RulesDecodeError counts as a refusal; an exception of another type is not caught here
    // and fails the test.
    try {
        RulesFile::decode(data);
        QFAIL("decoded a broken document");
    } catch (const RulesDecodeError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(mentions), error.what());
    }
}

// Escaped control characters are text like any other, and raw ones between
// the tokens are blanks.
void TestRulesFile::controlCharactersOnlyEscaped() {
    QByteArray data = bytes(document({location("a")}));
    data.replace("Tool cache", "Tool\\tcache\\u001b");
    // Done after the title is changed. No string in this document holds a comma, so the raw
    // characters land only between tokens.
    data.replace(",", ",\n\t\r");
    // value(0) gives an empty entry if the list is empty, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(RulesFile::decode(data).locations.value(0).title, QString("Tool\tcache\x1b"));
}

void TestRulesFile::sameCleanup_data() {
    QTest::addColumn<QJsonObject>("changed");
    QTest::addColumn<bool>("same");
    const QJsonObject base = location("a", {"~/x", "~/y"});
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject o = base;
        o[key] = value;
        return o;
    };
    // Paths are compared as a set: y, x, y holds the same two folders as x, y.
    QTest::newRow("paths-reordered-and-repeated") << with("paths", QJsonArray{"~/y", "~/x", "~/y"}) << true;
    QTest::newRow("one-more-path") << with("paths", QJsonArray{"~/x", "~/y", "~/z"}) << false;
    // A false flag means the same as one left out.
    QTest::newRow("move-to-trash-false") << with("moveToTrash", false) << true;
    QTest::newRow("contents-only-true") << with("contentsOnly", true) << false;
    QTest::newRow("exclude-children-true") << with("excludeKnownChildren", true) << false;
    // The written words are compared, so "none" and no word differ here, although
    // Rules::parseBreakdown makes the same value of both.
    QTest::newRow("breakdown-none-vs-absent") << with("breakdown", "none") << false;
    QJsonObject renamed = with("title", "Other");
    // Title, safety and brand describe an entry without changing what its cleanup removes, so they
    // do not count.
    renamed["safety"] = "review";
    renamed["brand"] = "yarn";
    QTest::newRow("other-title-safety-brand") << renamed << true;
    QTest::newRow("command-added") << with("command", QJsonObject{{"run", "yarn cache clean"}}) << false;
}

void TestRulesFile::sameCleanup() {
    QFETCH(QJsonObject, changed);
    QFETCH(bool, same);
    // Both entries have the id "a", which decode lets pass; repeated ids are dealt with in
    // Rules::parse.
    const RulesFile file = RulesFile::decode(bytes(document({location("a", {"~/x", "~/y"}), changed})));
    // Asked in both directions: a check that only looked for one entry's paths in the other would
    // accept an extra path one way round.
    QCOMPARE(file.locations.at(1).hasSameCleanup(file.locations.at(0)), same);
    QCOMPARE(file.locations.at(0).hasSameCleanup(file.locations.at(1)), same);
}

void TestRulesFile::commandEquality() {
    // The three values are tool, run and fallback, with the two optional ones absent.
    const RulesFile::CommandSpec plain{std::nullopt, "yarn cache clean", std::nullopt};
    RulesFile::CommandSpec withTool = plain;
    withTool.tool = "yarn";
    RulesFile::CommandSpec withFallback = plain;
    withFallback.fallback = "exit 0";
    QVERIFY(plain == plain);
    // An absent tool is not equal to a named one, even when the command line is the same.
    QVERIFY(!(plain == withTool));
    QVERIFY(!(plain == withFallback));
}

QTEST_GUILESS_MAIN(TestRulesFile)
#include "tst_rulesfile.moc"
