/*
 * Tests the steps that decide whether a catalogue is accepted, each by itself and without a
 * server: reading a signature file, decoding an envelope, the size limits and the search through a
 * list of keys. cachedRules then puts them together on real files, where a bad envelope gives way
 * to the legacy pair and a bad pair to nothing. Two key pairs run through all of it: keys signs
 * what should pass, and stranger signs correctly but with a key that is not on the list.
 */
#include "CatalogFixture.h"
#include "model/RulesUpdater.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSignedCatalog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void decodeSignature_data();
    void decodeSignature();
    void envelopeDecoding_data();
    void envelopeDecoding();
    void envelopeRoundTrip();
    void limits_data();
    void limits();
    void keyList_data();
    void keyList();
    void cachedRules_data();
    void cachedRules();
    void builtInKeyAndFolder();

private:
    TestKeyPair keys;
    TestKeyPair stranger;
};

// QtTest calls this before any data function, and it has to, because several of them sign their
// rows with these keys.
void TestSignedCatalog::initTestCase() {
    keys = TestKeyPair::make();
    stranger = TestKeyPair::make();
}

void TestSignedCatalog::decodeSignature_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    // 64 bytes make 88 characters of base64, the last two being padding; the rows below vary this
    // one text.
    const QByteArray text = QByteArray(64, 'x').toBase64();
    QTest::newRow("plain") << text << true;
    QTest::newRow("trailing-line-break") << text + "\n" << true;
    QTest::newRow("surrounding-blanks") << " \t" + text + "\r\n " << true;
    // Blanks and line breaks are tolerated around the text but not within it.
    QTest::newRow("broken-over-two-lines") << text.left(40) + "\n" + text.mid(40) << false;
    // Leaves 87 characters. The decoding is strict and does not make up for the missing one.
    QTest::newRow("missing-padding") << text.chopped(1) << false;
    // The letter replaced does occur in the encoded text, so the row really contains characters of
    // the other alphabet.
    QTest::newRow("url-safe-alphabet") << text.left(40).replace('e', '-') + text.mid(40) << false;
    QTest::newRow("not-utf8") << QByteArray("\xff\xfe") + text << false;
}

void TestSignedCatalog::decodeSignature() {
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    const auto signature = RulesUpdater::decodeSignature(file);
    QCOMPARE(signature.has_value(), accepted);
    if (accepted) QCOMPARE(*signature, QByteArray(64, 'x'));
}

void TestSignedCatalog::envelopeDecoding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    // Decoding looks at the form alone: four characters give a signature of only three bytes,
    // whose length is left to withinLimits().
    QTest::newRow("both-members") << QByteArray(R"({"rules":"e30=","signature":"AAAA"})") << true;
    QTest::newRow("other-members-ignored")
        << QByteArray(R"({"rules":"e30=","signature":"AAAA","by":1})") << true;
    QTest::newRow("no-signature") << QByteArray(R"({"rules":"e30="})") << false;
    QTest::newRow("signature-not-text") << QByteArray(R"({"rules":"e30=","signature":7})") << false;
    // In a raw string the backslash and the n reach the JSON parser, which turns them into a line
    // break. The JSON is therefore valid, and it is the base64 within that gets refused.
    QTest::newRow("line-break-in-base64") << QByteArray(R"({"rules":"e3\n0=","signature":"AAAA"})") << false;
    // Valid JSON, but without the two members, so it is not taken for an envelope.
    QTest::newRow("bare-catalogue") << cleanCatalog(3) << false;
    QTest::newRow("not-json") << QByteArray("rules") << false;
}

void TestSignedCatalog::envelopeDecoding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    QCOMPARE(SignedRulesCatalog::decode(json).has_value(), accepted);
}

void TestSignedCatalog::envelopeRoundTrip() {
    const SignedRulesCatalog catalog = keys.signedCatalog(cleanCatalog(4));
    const QByteArray json = catalog.encode();
    // The envelope is written as a single line; equality after decoding then covers the rules'
    // bytes and the signature.
    QVERIFY(!json.contains('\n'));
    QCOMPARE(SignedRulesCatalog::decode(json), catalog);
}

// The limit on the rules is inclusive, while the signature must have exactly 64 bytes: 63 is as
// wrong as 65.
void TestSignedCatalog::limits_data() {
    QTest::addColumn<qsizetype>("rulesBytes");
    QTest::addColumn<qsizetype>("signatureBytes");
    QTest::addColumn<bool>("within");
    QTest::newRow("largest-catalogue") << qsizetype(2'000'000) << qsizetype(64) << true;
    QTest::newRow("one-byte-over") << qsizetype(2'000'001) << qsizetype(64) << false;
    QTest::newRow("short-signature") << qsizetype(10) << qsizetype(63) << false;
    QTest::newRow("long-signature") << qsizetype(10) << qsizetype(65) << false;
}

void TestSignedCatalog::limits() {
    QFETCH(qsizetype, rulesBytes);
    QFETCH(qsizetype, signatureBytes);
    QFETCH(bool, within);
    // The filler is neither a catalogue nor a signature, so the sizes alone decide. The extra
    // parentheses keep the commas within the braces from splitting the macro's arguments.
    QCOMPARE(
        (SignedRulesCatalog{QByteArray(rulesBytes, ' '), QByteArray(signatureBytes, 's')}.withinLimits()),
        within);
}

// A length from 0 up takes that many bytes of our own key, and -1 stands for the stranger's whole
// key. 31 is one byte short of a usable key.
void TestSignedCatalog::keyList_data() {
    QTest::addColumn<int>("firstKeyBytes");
    QTest::addColumn<bool>("withGoodKeyAfter");
    QTest::addColumn<bool>("verifies");
    QTest::newRow("short-key-skipped") << 31 << true << true;
    QTest::newRow("empty-key-skipped") << 0 << true << true;
    QTest::newRow("other-signer-only") << -1 << false << false;
    QTest::newRow("other-signer-then-ours") << -1 << true << true;
}

void TestSignedCatalog::keyList() {
    QFETCH(int, firstKeyBytes);
    QFETCH(bool, withGoodKeyAfter);
    QFETCH(bool, verifies);
    QList<QByteArray> list{firstKeyBytes < 0 ? stranger.publicKey : keys.publicKey.left(firstKeyBytes)};
    if (withGoodKeyAfter) list.append(keys.publicKey);
    // An unusable or foreign key must be passed over and not end the search, or a good key after
    // it would never be tried.
    QCOMPARE(keys.signedCatalog(cleanCatalog(2)).isSignedByAnyOf(list), verifies);
}

// The cache folder's files for one case: what the envelope holds and what the
// legacy pair holds ("" leaves a file out).
void TestSignedCatalog::cachedRules_data() {
    // The version tells where the result came from: 7 is the envelope, 5 the legacy pair.
    QTest::addColumn<QByteArray>("envelope");
    QTest::addColumn<QByteArray>("legacyRules");
    QTest::addColumn<QByteArray>("legacySignature");
    QTest::addColumn<int>("expectedVersion"); // -1: nothing

    const QByteArray good = keys.signedCatalog(cleanCatalog(7)).encode();
    const QByteArray legacy = cleanCatalog(5);
    const QByteArray legacySig = keys.sign(legacy).toBase64() + "\n";
    SignedRulesCatalog shortSig = keys.signedCatalog(cleanCatalog(7));
    shortSig.signature.chop(1);
    SignedRulesCatalog tampered = keys.signedCatalog(cleanCatalog(7));
    // Were the exchange to go unnoticed, the row would give 8, which is neither the envelope's
    // version nor the legacy one.
    tampered.rules = cleanCatalog(8);

    QTest::newRow("envelope") << good << QByteArray() << QByteArray() << 7;
    QTest::newRow("envelope-before-legacy") << good << legacy << legacySig << 7;
    QTest::newRow("no-files") << QByteArray() << QByteArray() << QByteArray() << -1;
    QTest::newRow("short-signature-falls-back") << shortSig.encode() << legacy << legacySig << 5;
    QTest::newRow("tampered-falls-back") << tampered.encode() << legacy << legacySig << 5;
    QTest::newRow("not-an-envelope-falls-back") << QByteArray("{}") << legacy << legacySig << 5;
    // With no legacy pair to fall back on, a refused envelope leaves nothing; the next two rows
    // are of the same kind.
    QTest::newRow("other-signer") << stranger.signedCatalog(cleanCatalog(7)).encode() << QByteArray()
                                  << QByteArray() << -1;
    QTest::newRow("warning-no-legacy")
        << keys.signedCatalog(catalogWithOneWarning(7)).encode() << QByteArray() << QByteArray() << -1;
    // Here the catalogue cannot be read at all, and the caller gets an empty result where a check
    // would report an error.
    QTest::newRow("schema-too-new")
        << keys.signedCatalog(R"({"schema":2,"version":9,"locations":[]})").encode() << QByteArray()
        << QByteArray() << -1;
    QTest::newRow("legacy-without-signature") << QByteArray() << legacy << QByteArray() << -1;
    // The same break within the text that decodeSignature refuses; the signature is otherwise
    // correct.
    QTest::newRow("legacy-signature-broken-line")
        << QByteArray() << legacy << keys.sign(legacy).toBase64().insert(20, '\n') << -1;
    QTest::newRow("legacy-signed-by-other")
        << QByteArray() << legacy << stranger.sign(legacy).toBase64() << -1;
}

void TestSignedCatalog::cachedRules() {
    QFETCH(QByteArray, envelope);
    QFETCH(QByteArray, legacyRules);
    QFETCH(QByteArray, legacySignature);
    QFETCH(int, expectedVersion);

    QTemporaryDir folder;
    if (!envelope.isEmpty()) writeFile(folder.filePath("rules-catalog.json"), envelope);
    if (!legacyRules.isEmpty()) writeFile(folder.filePath("rules.json"), legacyRules);
    if (!legacySignature.isEmpty()) writeFile(folder.filePath("rules.json.sig"), legacySignature);

    // The list starts with a key that is too short, so every accepted row also shows that it gets
    // skipped.
    const auto rules =
        RulesUpdater::cachedRules(folder.path(), {stranger.publicKey.left(31), keys.publicKey});
    QCOMPARE(rules ? rules->version : -1, expectedVersion);
    if (rules) {
        // Holds for both places: rules from the legacy pair count as downloaded too.
        QCOMPARE(rules->source, Rules::Source::of(Rules::Source::downloaded));
        QVERIFY(rules->warnings.isEmpty());
    }
}

void TestSignedCatalog::builtInKeyAndFolder() {
    const QList<QByteArray> builtIn = RulesUpdater::publicKeys();
    // Pins the number of built-in keys, so adding or replacing one by a list of two needs a change
    // here.
    QCOMPARE(builtIn.size(), 1);
    QCOMPARE(builtIn.first().size(), 32);
    // The folder follows XDG_DATA_HOME, so the variable has to be set for the process running this
    // test.
    QCOMPARE(RulesUpdater::cacheDirectory(), qEnvironmentVariable("XDG_DATA_HOME") + "/Dustrel");
    // A catalogue signed with a key of our own never passes for a published one.
    QVERIFY(!keys.signedCatalog(cleanCatalog(1)).isSignedByAnyOf(builtIn));
}

QTEST_GUILESS_MAIN(TestSignedCatalog)
#include "tst_signedcatalog.moc"
