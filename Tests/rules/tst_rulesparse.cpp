/*
 * Checks Rules::parse, which judges the entries of a decoded catalogue: a bad location, brand or
 * marker is dropped and the others stay, while a schema that is too new refuses the whole
 * document. Warnings are compared as complete lists, so their wording and order are fixed here as
 * well. Besides the document, parse takes its source, a trust flag and the shipped catalogue,
 * which together decide what an entry may keep; the trust table goes through these combinations,
 * and most other tests use the trusted helper. The last tests cover the words for breakdowns and
 * the search for the bundled catalogue on disk.
 */
#include "RulesFixture.h"
#include "model/BundledCatalogue.h"
#include "model/Catalog.h"
#include "model/Models.h"
#include "model/RulesFile.h"

#include <QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace RulesFixture;

// Lets the type be stored in a QVariant, as the columns of a test table require. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<Breakdown>)

class TestRulesParse : public QObject {
    Q_OBJECT
private slots:
    void schema_data();
    void schema();
    void brandColor_data();
    void brandColor();
    void badColorKeepsBuiltInBrand();
    void monogramCountsUserPerceivedCharacters();
    void locationWarnings();
    void duplicateAfterDroppedEntry();
    void downloadedCredentialFoldersAreRefused_data();
    void downloadedCredentialFoldersAreRefused();
    void pathsAfterLoginName();
    void trust_data();
    void trust();
    void markersAndFragments();
    void folderBrandsAndCategoryRoots();
    void parseBreakdown_data();
    void parseBreakdown();
    void bundledCatalogueWalksUp();
};

namespace {

// Trust is given, so safety, commands and removal stay as the document has them, and a test sees
// only the rule it is about.
Rules parseTrusted(const QJsonObject& doc) {
    return Rules::parse(bytes(doc), Rules::Source::of(Rules::Source::bundled), true, QByteArray());
}

QString userName() {
    // The name comes from the user database by user id, not from the environment, where $USER may
    // be unset or changed.
    return QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
}

} // namespace

void TestRulesParse::schema_data() {
    QTest::addColumn<int>("schema");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("current") << 1 << true;
    // Only a number above the one understood is refused; lower ones pass, even a negative one.
    QTest::newRow("older") << 0 << true;
    QTest::newRow("negative") << -3 << true;
    QTest::newRow("newer") << 2 << false;
}

void TestRulesParse::schema() {
    QFETCH(int, schema);
    QFETCH(bool, accepted);
    QJsonObject doc = document({location("a")}, 5);
    doc["schema"] = schema;
    try {
        const Rules rules = parseTrusted(doc);
        // Reached only if parse did not throw, so a row that should be refused fails here, and one
        // that should pass fails in the handler.
        QVERIFY(accepted);
        QCOMPARE(rules.version, 5);
        QCOMPARE(rules.locations.size(), 1);
    } catch (const Rules::ParseError& error) {
        QVERIFY(!accepted);
        QCOMPARE(error.schema, schema);
        // The text can name schema 2 outright because the row "newer" is the only one expected to
        // get here.
        QCOMPARE(QString::fromUtf8(error.what()), QString("schema 2 is newer than this app understands (1)"));
        QCOMPARE(error.description(), QString::fromUtf8(error.what()));
    }
}

void TestRulesParse::brandColor_data() {
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("rgb"); // -1: bad colour
    QTest::newRow("six-digits") << "#1a2B3c" << 0x1A2B3C;
    QTest::newRow("no-hash") << "FF8800" << 0xFF8800;
    // The digits are read as one hexadecimal number. "#FFF" is 0xFFF, a blue-green, and not the
    // white that the short form means in CSS.
    QTest::newRow("three-digits-not-expanded") << "#FFF" << 0x000FFF;
    QTest::newRow("hashes-at-both-ends") << "##123456##" << 0x123456;
    // The value fits into 32 bits and its low 24 are kept: 0xAB123456 becomes 0x123456.
    QTest::newRow("eight-digits-drop-first-two") << "#AB123456" << 0x123456;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("only-hashes") << "###" << -1;
    // 0x123456789 needs 33 bits and is refused, not cut.
    QTest::newRow("nine-digits") << "#123456789" << -1;
    // The limit is on the value, not on the count of digits: 0x012345678 fits into 32 bits, and
    // its low 24 are 0x345678.
    QTest::newRow("nine-digits-one-leading-zero") << "#012345678" << 0x345678;
    QTest::newRow("leading-zeros-beyond-eight") << "000000000FFF" << 0x000FFF;
    QTest::newRow("letter-after-f") << "#12345G" << -1;
    // Hashes are taken off the ends only; one in the middle is no hexadecimal digit.
    QTest::newRow("hash-inside") << "#12#34" << -1;
}

void TestRulesParse::brandColor() {
    QFETCH(QString, color);
    QFETCH(int, rgb);
    QJsonObject loc = location("a");
    loc["brand"] = "mine";
    QJsonObject doc = document({loc});
    doc["brands"] =
        QJsonObject{{"mine", QJsonObject{{"name", "Mine"}, {"monogram", "Mi"}, {"color", color}}}};
    const Rules rules = parseTrusted(doc);
    // A bad colour costs more than the brand. The location that names it then finds no such brand
    // and is dropped too, which gives the second warning.
    if (rgb < 0) {
        QCOMPARE(rules.warnings,
                 QStringList({"brand mine: bad color " + color, "location a: unknown brand mine"}));
        QVERIFY(rules.locations.isEmpty());
    } else {
        QVERIFY(rules.warnings.isEmpty());
        QCOMPARE(rules.locations.first().brand.color, Color{quint32(rgb)});
        QCOMPARE(rules.locations.first().brand.name, QString("Mine"));
    }
}

void TestRulesParse::badColorKeepsBuiltInBrand() {
    QJsonObject doc = document({location("a")}); // brand "npm"
    doc["brands"] =
        QJsonObject{{"npm", QJsonObject{{"name", "Not npm"}, {"monogram", "X"}, {"color", "nope"}}}};
    const Rules rules = parseTrusted(doc);
    QCOMPARE(rules.warnings, QStringList({"brand npm: bad color nope"}));
    // The document's own "npm" is refused for its colour and the built-in one stays in force, so
    // the location is kept and there is just one warning.
    QCOMPARE(rules.locations.first().brand, Brands::npm());
}

void TestRulesParse::monogramCountsUserPerceivedCharacters() {
    QJsonObject loc = location("a");
    loc["brand"] = "mine";
    QJsonObject doc = document({loc});
    // The flag is two code points and four UTF-16 units but one character to the reader.
    const QString flagAndText = QString::fromUtf8("\U0001F1E9\U0001F1EAab\u00e9x"); // flag, a, b, é, x
    doc["brands"] = QJsonObject{
        {"mine",
         QJsonObject{{"name", "Mine"}, {"monogram", flagAndText}, {"color", "#000000"}, {"symbol", "star"}}}};
    // Copied out of the list, because the Rules object is a temporary that is gone after this
    // line.
    const Brand brand = parseTrusted(doc).locations.first().brand;
    // Cut after three visible characters: flag, a, b. A cut after three UTF-16 units would have
    // split the flag.
    QCOMPARE(brand.monogram, QString::fromUtf8("\U0001F1E9\U0001F1EAab"));
    QCOMPARE(brand.symbol, QString("star"));
    QVERIFY(brand.bundleIDs.isEmpty());
}

void TestRulesParse::locationWarnings() {
    auto with = [](const char* id, const char* key, const QJsonValue& value) {
        QJsonObject o = location(id);
        o[key] = value;
        return o;
    };
    // A refused command costs the location only its command. The entry stays, and its hint with
    // it.
    QJsonObject refusedCommand =
        with("cmd", "command", QJsonObject{{"tool", "rm"}, {"run", "rm -rf \"$HOME/x\""}});
    refusedCommand["hint"] = "stays";
    // Fourteen entries, most breaking a single rule. The first "ok" and "depth" are sound, the
    // latter at the greatest depth allowed.
    const QJsonArray locations{
        location("ok"),
        location(""),
        location("ok"),
        with("brand", "brand", "nobody"),
        with("category", "category", "Media"),
        with("safety", "safety", "keep"),
        with("breakdown", "breakdown", "children:5"),
        with("depth", "breakdown", "children:4"),
        with("nopaths", "paths", QJsonArray()),
        with("twopaths", "paths", QJsonArray{"~/Documents", "~/Library/Caches/x", "/tmp/y"}),
        refusedCommand,
        with("nulpath", "paths", QJsonArray{QString("~/.ssh") + QChar(0) + "x"}),
        with("nulcommand", "command", QJsonObject{{"run", QString("rm -rf \"$HOME/") + QChar(0) + "\""}}),
        with("orcommand", "command", QJsonObject{{"run", "rm -rf \"$HOME/.cache/x\" || echo 'done'"}}),
    };
    const Rules rules = parseTrusted(document(locations));
    QCOMPARE(
        rules.warnings,
        QStringList({
            "location : duplicate or empty id",
            "location ok: duplicate or empty id",
            "location brand: unknown brand nobody",
            "location category: unknown category Media",
            "location safety: unknown safety keep",
            "location breakdown: unknown breakdown children:5",
            "location nopaths: rejected (no paths)",
            "location twopaths: rejected (~/Documents: protected folder; /tmp/y: outside the "
            "home folder and allowed system folders)",
            "location cmd: command dropped (tool rm not allowed)",
            "location nulpath: rejected (~/.ssh\\u0000x: control character)",
            "location nulcommand: command dropped (control character in: rm -rf "
            "\"$HOME/\\u0000\")",
            "location orcommand: command dropped (unsupported shell syntax in: rm -rf \"$HOME/.cache/x\" "
            "|| echo 'done')",
        }));
    // Of the fourteen, nine are dropped. Left are "ok", "depth" and the three that lost only their
    // command: "cmd", "nulcommand" and "orcommand".
    QCOMPARE(rules.locations.size(), 5);
    QCOMPARE(rules.locations.at(0).id, QString("ok"));
    // Dropped entries leave no gap, so index 1 is "depth", the eighth in the document.
    QCOMPARE(rules.locations.at(1).breakdown, Breakdown::makeChildren(4));
    const KnownLocation& cmd = rules.locations.at(2);
    QCOMPARE(cmd.id, QString("cmd"));
    QVERIFY(!cmd.command);
    QCOMPARE(cmd.hint, QString("stays"));
}

void TestRulesParse::duplicateAfterDroppedEntry() {
    // An id is used up by the first entry that has it, even if that entry is then dropped. The
    // second is sound by itself but is refused as a duplicate, and no location is left.
    QJsonObject first = location("same");
    first["brand"] = "nobody";
    const Rules rules = parseTrusted(document({first, location("same")}));
    QCOMPARE(rules.warnings,
             QStringList({"location same: unknown brand nobody", "location same: duplicate or empty id"}));
    QVERIFY(rules.locations.isEmpty());
}

// A downloaded location naming the folder that holds a token is refused, and
// so is a command removing it; the caches beside it stay.
void TestRulesParse::downloadedCredentialFoldersAreRefused_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("warnings");
    // Each folder is named in two ways, as a path with "~/" and in a command with "$HOME/"; mid(2)
    // cuts the "~/" off, so "~/.docker" becomes ".docker". The first way rejects location x, the
    // second only drops the command of y.
    for (const char* holder :
         {"~/.docker", "~/.config/gh", "~/.config/git", "~/.cargo", "~/.terraform.d", "~/.kube"})
        QTest::newRow(holder) << holder
                              << QStringList{QStringLiteral("location x: rejected (") + holder +
                                                 ": private folder)",
                                             QStringLiteral("location y: command dropped ($HOME/") +
                                                 QString(holder).mid(2) + ": private folder)"};
    // A folder further down in ~/.cargo is no holder of a token, so neither the path nor the
    // command gives a warning.
    QTest::newRow("beside") << "~/.cargo/registry/cache" << QStringList();
}

void TestRulesParse::downloadedCredentialFoldersAreRefused() {
    QFETCH(QString, path);
    QFETCH(QStringList, warnings);
    // x names the folder as its path, while y has an ordinary path and a command that removes the
    // folder.
    QJsonObject named = location("x", {path});
    QJsonObject removed = location("y");
    removed["command"] = QJsonObject{{"run", "rm -rf \"$HOME/" + path.mid(2) + "\""}};
    const Rules rules = Rules::parse(bytes(document({named, removed})),
                                     Rules::Source::of(Rules::Source::downloaded), false, QByteArray());
    // The warnings are what tells the rows apart. A downloaded entry with a new id loses its
    // command without a warning in any case, as the trust table shows, so looking at the command
    // itself would prove nothing.
    QCOMPARE(rules.warnings, warnings);
    // With warnings x is gone and only y is left, so y is the last entry either way.
    QCOMPARE(rules.locations.size(), warnings.isEmpty() ? 2 : 1);
    QCOMPARE(rules.locations.last().id, QString("y"));
}

void TestRulesParse::pathsAfterLoginName() {
    // $USER is replaced wherever it stands, twice in the second path, while "~" is left in place.
    QJsonObject loc = location("bazel", {"/private/var/tmp/_bazel_$USER", "~/.cache/$USER-$USER"});
    loc["command"] = QJsonObject{{"tool", "npm"}, {"run", "npm cache clean --force"}, {"fallback", "exit 0"}};
    loc["excludeKnownChildren"] = true;
    // Taken by value, since the Rules it comes from does not outlive this line.
    const KnownLocation l = parseTrusted(document({loc})).locations.first();
    const QString user = userName();
    QCOMPARE(l.paths, QStringList({"/private/var/tmp/_bazel_" + user, "~/.cache/" + user + "-" + user}));
    QCOMPARE(l.command, (ToolCommand{QString("npm"), "npm cache clean --force", QString("exit 0")}));
    QVERIFY(l.excludeKnownChildren);
    // A flag the document leaves out ends up as false.
    QVERIFY(!l.contentsOnly);
    QCOMPARE(l.category, Category::packages);
    QCOMPARE(l.note, QString("Downloaded again when needed."));
}

// The candidate always calls itself safe and brings a command. A trusted source keeps both. A file
// keeps its command but stays safe only if the shipped catalogue has the same id with the same
// cleanup and calls it safe too. A downloaded one without such a match also loses its command and
// is set to move to the trash.
void TestRulesParse::trust_data() {
    QTest::addColumn<int>("source"); // Rules::Source::Kind
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("extraPath");
    QTest::addColumn<bool>("expectSafe");
    QTest::addColumn<bool>("expectCommand");
    QTest::addColumn<bool>("expectTrash");

    // The column is declared as int, and a row only takes values of exactly the column's type, so
    // the enumerators are converted first.
    const int file = Rules::Source::file;
    const int downloaded = Rules::Source::downloaded;
    const int bundled = Rules::Source::bundled;
    QTest::newRow("trusted-new-id") << bundled << true << "fresh" << false << true << true << false;
    QTest::newRow("file-same-as-shipped-safe") << file << false << "known" << false << true << true << false;
    // The cleanup matches, but the shipped entry says "review", and a file cannot raise that to
    // safe.
    QTest::newRow("file-same-as-shipped-review")
        << file << false << "reviewed" << false << false << true << false;
    QTest::newRow("file-new-id") << file << false << "fresh" << false << false << true << false;
    QTest::newRow("file-other-cleanup") << file << false << "known" << true << false << true << false;
    QTest::newRow("downloaded-same-as-shipped")
        << downloaded << false << "known" << false << true << true << false;
    // The id is known, but one path more makes it another cleanup, so it is treated like a new
    // entry.
    QTest::newRow("downloaded-other-cleanup")
        << downloaded << false << "known" << true << false << false << true;
    QTest::newRow("downloaded-new-id") << downloaded << false << "fresh" << false << false << false << true;
}

void TestRulesParse::trust() {
    QFETCH(int, source);
    QFETCH(bool, trusted);
    QFETCH(QString, id);
    QFETCH(bool, extraPath);
    QFETCH(bool, expectSafe);
    QFETCH(bool, expectCommand);
    QFETCH(bool, expectTrash);

    const QJsonObject command{{"tool", "yarn"}, {"run", "yarn cache clean"}};
    // Shipped entries and candidate share the command and the default path, so that they match
    // unless a row asks for the extra path.
    auto entry = [&](const QString& entryId, const QString& safety) {
        QJsonObject o = location(entryId);
        o["safety"] = safety;
        o["command"] = command;
        return o;
    };
    const QByteArray shipped = bytes(document({entry("known", "safe"), entry("reviewed", "review")}));
    QJsonObject candidate = entry(id, "safe");
    if (extraPath) candidate["paths"] = QJsonArray{"~/Library/Caches/tool", "~/Library/Caches/more"};

    Rules::Source origin;
    origin.kind = Rules::Source::Kind(source);
    if (origin.kind == Rules::Source::file) origin.path = "my-rules.json";
    const Rules rules = Rules::parse(bytes(document({candidate})), origin, trusted, shipped);
    // Losing the safe mark or the command for lack of trust is no fault of the document, so it
    // happens without a warning.
    QVERIFY(rules.warnings.isEmpty());
    // The source comes back as it was given, with the path in the case of a file.
    QCOMPARE(rules.source, origin);
    const KnownLocation& l = rules.locations.first();
    QCOMPARE(l.safety, expectSafe ? Safety::safe : Safety::review);
    QCOMPARE(l.command.has_value(), expectCommand);
    QCOMPARE(l.moveToTrash, expectTrash);
}

void TestRulesParse::markersAndFragments() {
    QJsonObject doc = document({});
    // Five markers, of which the empty name, the absolute path and the one with ".." are rejected.
    // The two equal ones both stay: repeats are not merged.
    doc["aiMarkers"] = QJsonArray{
        QJsonObject{{"file", "CLAUDE.md"}, {"tool", "Claude Code"}},
        QJsonObject{{"file", ""}, {"tool", "x"}},
        QJsonObject{{"file", "/etc/passwd"}, {"tool", "x"}},
        QJsonObject{{"file", "a/../b"}, {"tool", "x"}},
        QJsonObject{{"file", "CLAUDE.md"}, {"tool", "Claude Code"}},
    };
    // An empty fragment is dropped too, but without a warning, unlike an empty marker; the list
    // expected below has no line for it.
    doc["aiLocations"] = QJsonArray{QJsonObject{{"fragment", ""}, {"tool", "x"}},
                                    QJsonObject{{"fragment", "/.codex/worktrees/"}, {"tool", "Codex"}}};
    const Rules rules = parseTrusted(doc);
    QCOMPARE(rules.warnings, QStringList({"aiMarker : rejected", "aiMarker /etc/passwd: rejected",
                                          "aiMarker a/../b: rejected"}));
    QCOMPARE(rules.aiMarkers, QList<AIMarker>({{"CLAUDE.md", "Claude Code"}, {"CLAUDE.md", "Claude Code"}}));
    QCOMPARE(rules.aiLocations, QList<AILocation>({{"/.codex/worktrees/", "Codex"}}));
}

void TestRulesParse::folderBrandsAndCategoryRoots() {
    QJsonObject doc = document({});
    doc["brands"] =
        QJsonObject{{"mine", QJsonObject{{"name", "Mine"}, {"monogram", "Mi"}, {"color", "#010203"}}}};
    // A folder may use a built-in brand or one the same document defines. An unknown one drops
    // only its own line.
    doc["folderBrands"] = QJsonObject{{"~/.npm", "npm"}, {"~/.mine", "mine"}, {"~/.other", "nobody"}};
    doc["categoryRoots"] = QJsonObject{{"~/Movies", "media"}, {"~/Stuff", "films"}};
    const Rules rules = parseTrusted(doc);
    // Folder brands are reported before category roots.
    QCOMPARE(rules.warnings, QStringList({"folderBrands ~/.other: unknown brand nobody",
                                          "categoryRoots ~/Stuff: unknown category films"}));
    QCOMPARE(rules.folderBrands.size(), 2);
    QCOMPARE(rules.folderBrands.value("~/.npm"), Brands::npm());
    QCOMPARE(rules.folderBrands.value("~/.mine").color, Color{0x010203});
    // The whole table is compared, so the root with the unknown category must be missing and not
    // stored under some default.
    QCOMPARE(rules.categoryRoots, (QHash<QString, Category>{{"~/Movies", Category::media}}));
}

void TestRulesParse::parseBreakdown_data() {
    QTest::addColumn<std::optional<QString>>("word");
    QTest::addColumn<std::optional<Breakdown>>("expected");
    // No value means that the word is unknown. That differs from Breakdown::none, which is the
    // result for a missing or empty word.
    const std::optional<Breakdown> unknown;
    auto of = [](Breakdown::Kind k) { return std::optional<Breakdown>(Breakdown::of(k)); };
    auto children = [](int d) { return std::optional<Breakdown>(Breakdown::makeChildren(d)); };
    QTest::newRow("absent") << std::optional<QString>() << of(Breakdown::none);
    QTest::newRow("empty") << std::optional<QString>("") << of(Breakdown::none);
    QTest::newRow("none") << std::optional<QString>("none") << of(Breakdown::none);
    QTest::newRow("simulators") << std::optional<QString>("simulators") << of(Breakdown::simulators);
    QTest::newRow("docker") << std::optional<QString>("docker") << of(Breakdown::docker);
    QTest::newRow("androidAVDs") << std::optional<QString>("androidAVDs") << of(Breakdown::androidAVDs);
    QTest::newRow("androidSDK") << std::optional<QString>("androidSDK") << of(Breakdown::androidSDK);
    QTest::newRow("children-1") << std::optional<QString>("children:1") << children(1);
    QTest::newRow("children-4") << std::optional<QString>("children:4") << children(4);
    // The part after the colon is read as a number, so a plus sign is allowed, but a blank in
    // front, as in "children: 2", is not.
    QTest::newRow("children-plus-2") << std::optional<QString>("children:+2") << children(2);
    QTest::newRow("children-alone") << std::optional<QString>("children:") << unknown;
    // Depths run from 1 to 4; 0 and 5 are the first values outside on either side.
    QTest::newRow("children-0") << std::optional<QString>("children:0") << unknown;
    QTest::newRow("children-5") << std::optional<QString>("children:5") << unknown;
    QTest::newRow("children-minus-1") << std::optional<QString>("children:-1") << unknown;
    QTest::newRow("children-blank") << std::optional<QString>("children: 2") << unknown;
    QTest::newRow("children-word") << std::optional<QString>("children:two") << unknown;
    // Words must match in case as well.
    QTest::newRow("capitalised") << std::optional<QString>("Docker") << unknown;
    QTest::newRow("scanner-only-case") << std::optional<QString>("largeFiles") << unknown;
}

void TestRulesParse::parseBreakdown() {
    QFETCH(std::optional<QString>, word);
    QFETCH(std::optional<Breakdown>, expected);
    QCOMPARE(Rules::parseBreakdown(word), expected);
}

void TestRulesParse::bundledCatalogueWalksUp() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("app/Resources") && QDir(dir.path()).mkpath("app/bin/a/b/c/d/e"));
    QFile rules(dir.filePath("app/Resources/rules.json"));
    // "{}" would not decode as a catalogue, as it has no locations; the search goes by the file
    // being there, not by what it holds.
    QVERIFY(rules.open(QIODevice::WriteOnly) && rules.write("{}") == 2);
    rules.close();
    const QString missingResource = dir.filePath("no-resource.json");

    // The executable's own folder is tested first, then its parent.
    QCOMPARE(BundledCatalogue::find(missingResource, dir.filePath("app/bin/dustrel")), rules.fileName());
    // Six folders are tested at most: from bin/a/b/c/d the sixth is app.
    QCOMPARE(BundledCatalogue::find(missingResource, dir.filePath("app/bin/a/b/c/d/dustrel")),
             rules.fileName());
    // One level deeper, the six folders are e, d, c, b, a and bin. app would be the seventh, so
    // nothing is found.
    QCOMPARE(BundledCatalogue::find(missingResource, dir.filePath("app/bin/a/b/c/d/e/dustrel")),
             std::nullopt);
    // A resource that exists wins.
    QCOMPARE(BundledCatalogue::find(rules.fileName(), QString()), rules.fileName());
    // The compiled-in copy is what the program itself finds.
    QCOMPARE(Rules::bundledURL(), QString(":/rules.json"));
}

QTEST_GUILESS_MAIN(TestRulesParse)
#include "tst_rulesparse.moc"
