/*
 * Tests the small helpers that the model leans on: path text, file-name encoding, guarded file
 * reading, byte formatting, free space, theme colours and translation. A slot whose name ends in
 * _data fills a table, and the slot of the same name without the suffix then runs once per row,
 * fetching its columns by name. Three slots replace process-wide state: the reveal handler, the
 * default locale or the installed translator. They collect results first, put the state back and
 * compare last, because a failed QCOMPARE leaves the slot at once and would carry the change into
 * later slots.
 */
#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "model/Shell.h"
#include "model/Theme.h"
#include "model/Volume.h"
#include "platform/FileManagerReveal.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <sys/stat.h>

// Qt Test calls the private slots in declaration order. Slots that need real files build them in
// their own QTemporaryDir, which is deleted when the slot returns, so no slot relies on files left
// by another.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void home();
    void abbreviate_data();
    void abbreviate();
    void commonAncestor_data();
    void commonAncestor();
    void nearestExisting_data();
    void nearestExisting();
    void revealShowsNearestExistingPath();
    void namesRoundTrip_data();
    void namesRoundTrip();
    void textNamesEncodeAsUtf8();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void format_data();
    void format();
    void formatIgnoresLocale();
    void split_data();
    void split();
    void partsOfZero();
    void volumeFree();
    void themeResolves();
    void translatedFormat_data();
    void translatedFormat();
    void translationTable();
    void preferredLocalization_data();
    void preferredLocalization();
};

void TestHelpers::home() {
    // cleanPath drops a trailing slash, so HOME=/home/u/ must give /home/u. The next check
    // presumes that HOME is not the root itself, whose slash cleanPath keeps.
    QCOMPARE(PathUtil::home(), QDir::cleanPath(qEnvironmentVariable("HOME")));
    QVERIFY(!PathUtil::home().endsWith('/'));
}

void TestHelpers::abbreviate_data() {
    const QString h = PathUtil::home();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("home") << h << "~";
    QTest::newRow("below-home") << h + "/Library"
                                << "~/Library";
    QTest::newRow("outside") << "/tmp"
                             << "/tmp";
    // The match must end at a component boundary: with home /home/u, the path /home/ux starts with
    // the same text but lies outside it and stays as it is.
    QTest::newRow("home-sibling") << h + "x" << h + "x";
    QTest::newRow("home-with-trailing-slash") << h + "/"
                                              << "~/";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHelpers::abbreviate() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(PathUtil::abbreviate(path), expected);
}

void TestHelpers::commonAncestor_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");
    // With no paths to compare the answer is the root, the same as for paths that share nothing.
    QTest::newRow("empty-list") << QStringList{} << "/";
    QTest::newRow("one-with-trailing-slash") << QStringList{"/a/b/"} << "/a/b";
    QTest::newRow("siblings") << QStringList{"/a/b/c", "/a/b/d"} << "/a/b";
    QTest::newRow("nothing-shared") << QStringList{"/a", "/b"} << "/";
    // Whole components are compared, not characters. The two texts share "/a/b", but the
    // components are a, b and a, bc, so just a is common.
    QTest::newRow("prefix-not-component") << QStringList{"/a/b", "/a/bc"} << "/a";
    QTest::newRow("one-holds-the-other") << QStringList{"/a/b/c/d", "/a/b"} << "/a/b";
    // Each further path can shorten the result: the first two agree on /a/b, then /a/x cuts that
    // down to /a.
    QTest::newRow("three-narrowing") << QStringList{"/a/b/c", "/a/b/c/d", "/a/x"} << "/a";
    QTest::newRow("case-sensitive") << QStringList{"/A/b", "/a/b"} << "/";
    // Empty components count for nothing, so //a//b compares as a, b.
    QTest::newRow("doubled-slashes") << QStringList{"//a//b", "/a/b/c"} << "/a/b";
    // The result is built with a leading slash even when the inputs have none.
    QTest::newRow("relative") << QStringList{"a/b", "a/c"} << "/a";
}

void TestHelpers::commonAncestor() {
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    QCOMPARE(PathUtil::commonAncestor(paths), expected);
}

void TestHelpers::nearestExisting_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exists") << "/home/u/a"
                            << "/home/u/a";
    QTest::newRow("walks-up") << "/home/u/a/gone/deeper"
                              << "/home/u/a";
    // The root is the answer here although the set of existing paths in nearestExisting() does not
    // list it, so the walk accepts "/" without the predicate's word.
    QTest::newRow("up-to-root") << "/nowhere/at/all"
                                << "/";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("empty") << ""
                           << "";
    // A relative path runs out of parents without reaching a root. The empty result means that
    // nothing was found.
    QTest::newRow("relative-ends-empty") << "rel/path"
                                         << "";
    // There is no slash to walk up by, so an entry that is not a path ends empty too instead of
    // landing on some folder.
    QTest::newRow("synthetic-entry") << "docker:image:abc"
                                     << "";
}

void TestHelpers::nearestExisting() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The predicate stands in for the disk, which makes the rows independent of the machine. For
    // /home/u/a/gone/deeper it refuses the path and then /home/u/a/gone, and accepts /home/u/a.
    const QSet<QString> existing{"/home/u/a", "/home/u", "/home"};
    QCOMPARE(PathUtil::nearestExisting(path, [&](const QString& p) { return existing.contains(p); }),
             expected);
}

void TestHelpers::revealShowsNearestExistingPath() {
    QTemporaryDir dir;
    QFile file(dir.filePath("kept.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("data");
    file.close();
    QStringList shown;
    // The handler records each path instead of opening a file manager. It holds a reference to the
    // local list, so it has to be cleared before this slot returns.
    FileManagerReveal::setHandlerForTesting([&](const QString& p) { shown << p; });
    PathUtil::reveal(dir.filePath("kept.txt"));
    // None of the last three components exists, so the walk ends at the temporary folder itself.
    PathUtil::reveal(dir.filePath("gone/deeper/still"));
    // A null path must not reach the handler, which is why three calls leave two entries in the
    // list.
    PathUtil::reveal(QString());
    FileManagerReveal::setHandlerForTesting({});
    QCOMPARE(shown, (QStringList{dir.filePath("kept.txt"), dir.path()}));
}

void TestHelpers::namesRoundTrip_data() {
    QTest::addColumn<QByteArray>("name");
    // True when the name is not valid UTF-8, so that some bytes have to be kept in a special form
    // to survive the round trip.
    QTest::addColumn<bool>("raw");
    QTest::newRow("ascii") << QByteArray("plain name.txt") << false;
    // Holds sequences of two, three and four bytes. The last one lies beyond U+FFFF and takes a
    // surrogate pair in a QString.
    QTest::newRow("utf8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") << false;
    QTest::newRow("latin1-byte") << QByteArray("film\xe9.mkv") << true;
    QTest::newRow("ff-fe") << QByteArray("\xff\xfe") << true;
    // 0xE2 announces three bytes but the name ends after two.
    QTest::newRow("cut-sequence") << QByteArray("a\xe2\x82") << true;
    // These two bytes would decode to 0x2F, a slash, if the longer form were accepted. A file name
    // must never gain a separator that way.
    QTest::newRow("overlong-slash") << QByteArray("\xc0\xaf") << true;
    // The bytes spell U+D800 and U+DC80 one by one. UTF-8 forbids encoded surrogates, and joining
    // them into one character would lose the original six bytes.
    QTest::newRow("encoded-surrogate") << QByteArray("\xed\xa0\x80\xed\xb2\x80") << true;
    // Decodes to 0x110000, one past the last code point U+10FFFF.
    QTest::newRow("past-last-code-point") << QByteArray("\xf4\x90\x80\x80") << true;
    // The first four bytes are valid and give U+10080, whose low surrogate is 0xDC80. The 0xFF
    // after it is raw, so decoding and encoding must tell a real pair from a kept byte in the same
    // name.
    QTest::newRow("pair-then-raw") << QByteArray("\xf0\x90\x82\x80\xff") << true;
    QTest::newRow("lone-continuation") << QByteArray("x\x80y") << true;
}

// A name read from the file system comes back as the same bytes, and valid
// UTF-8 reads as ordinary text.
void TestHelpers::namesRoundTrip() {
    QFETCH(QByteArray, name);
    QFETCH(bool, raw);
    const QString text = PathUtil::decodeName(name);
    QCOMPARE(PathUtil::encodeName(text), name);
    QCOMPARE(PathUtil::hasRawBytes(text), raw);
    if (!raw) QCOMPARE(text, QString::fromUtf8(name));
    // Two names that differ only in such bytes stay two texts.
    if (raw) QVERIFY(PathUtil::decodeName(name + "\xfe") != PathUtil::decodeName(name + "\xfd"));
}

// Goes the other way from namesRoundTrip(): it starts with ordinary text and checks that no part
// of it is mistaken for a kept byte.
void TestHelpers::textNamesEncodeAsUtf8() {
    // U+10080 is written with the low surrogate 0xDC80, which is no kept byte here.
    const QString pair = QString::fromUcs4(U"a\U00010080b");
    QCOMPARE(PathUtil::encodeName(pair), pair.toUtf8());
    QVERIFY(!PathUtil::hasRawBytes(pair));
    QCOMPARE(PathUtil::decodeName(pair.toUtf8()), pair);
}

void TestHelpers::readsOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes"); // what is read; empty when refused
    QTest::addColumn<QString>("error");
    QTest::newRow("regular") << "regular" << QByteArray("{\"a\": 1}") << "";
    QTest::newRow("link-to-regular") << "link" << QByteArray("{\"a\": 1}") << "";
    // An empty file is a successful read of zero bytes, which differs from a refusal: the optional
    // holds a value and the error is empty.
    QTest::newRow("empty") << "empty" << QByteArray("") << "";
    QTest::newRow("fifo") << "fifo" << QByteArray() << "Not a regular file";
    // Links are followed and the target decides: a link to a regular file is read, a link to a
    // device is refused.
    QTest::newRow("link-to-device") << "device" << QByteArray() << "Not a regular file";
    QTest::newRow("folder") << "folder" << QByteArray() << "Not a regular file";
    QTest::newRow("over-the-limit") << "large" << QByteArray() << "File too large";
    QTest::newRow("missing") << "missing" << QByteArray() << "No such file or directory";
}

// Only regular files are read, never waiting on a FIFO or reading a device without end.
void TestHelpers::readsOnlyRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString regular = dir.filePath("regular.json");
    QFile file(regular);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The regular file is written for every kind, also for those that point path elsewhere below.
    // The large one has 2000 bytes, twice the limit passed to read(); the normal one has 8.
    file.write(kind == "large"   ? QByteArray(2000, 'x')
               : kind == "empty" ? QByteArray()
                                 : QByteArray("{\"a\": 1}"));
    file.close();
    QString path = regular;
    if (kind == "link") {
        path = dir.filePath("link");
        QVERIFY(QFile::link(regular, path));
    } else if (kind == "fifo") {
        path = dir.filePath("fifo");
        // mkfifo takes bytes, so the path goes through QFile::encodeName first. The test creates
        // no writer, so a plain blocking open for reading would hang here.
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (kind == "device") {
        path = dir.filePath("zero");
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "folder") {
        path = dir.path();
    } else if (kind == "missing") {
        path = dir.filePath("gone");
    }
    const RegularFile::Read read = RegularFile::read(path, 1000);
    QCOMPARE(read.error, error);
    // Exactly one outcome is reported: bytes with an empty error, or an error without bytes.
    QCOMPARE(read.bytes.has_value(), error.isEmpty());
    if (read.bytes) QCOMPARE(*read.bytes, bytes);
}

void TestHelpers::format_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0 bytes";
    QTest::newRow("one") << qint64(1) << "1 byte";
    QTest::newRow("below-kilo") << qint64(999) << "999 bytes";
    QTest::newRow("kilo") << qint64(1000) << "1 KB";
    // Kilobytes carry no decimals: 1.499 rounds to 1.
    QTest::newRow("kilo-whole") << qint64(1499) << "1 KB";
    // The unit is settled after rounding. 999.999 KB would round to "1000 KB", so it moves up to 1
    // MB, while 999.499 in the next row rounds to 999 and stays.
    QTest::newRow("kilo-rounds-to-mega") << qint64(999999) << "1 MB";
    QTest::newRow("kilo-stays") << qint64(999499) << "999 KB";
    // Megabytes carry at most one decimal, gigabytes and above at most two, and trailing zeros go:
    // 1.50 GB becomes 1.5 GB and 1.00 GB becomes 1 GB.
    QTest::newRow("mega-one-digit") << qint64(1234567) << "1.2 MB";
    QTest::newRow("giga-exact") << qint64(1000000000) << "1 GB";
    QTest::newRow("giga-two-digits") << qint64(1234567890) << "1.23 GB";
    QTest::newRow("giga-trailing-zero-dropped") << qint64(1500000000) << "1.5 GB";
    QTest::newRow("tera") << qint64(2750000000000) << "2.75 TB";
    QTest::newRow("negative") << qint64(-1234567) << "-1.2 MB";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9.22 EB";
    // The smallest qint64 has no positive counterpart, so simply negating it to format the
    // magnitude would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9.22 EB";
}

void TestHelpers::format() {
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(Bytes::format(bytes), expected);
}

void TestHelpers::formatIgnoresLocale() {
    const QLocale before;
    // German writes a decimal comma, so a formatter that followed the default locale would give
    // "1,23 GB".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = Bytes::format(1234567890);
    QLocale::setDefault(before);
    QCOMPARE(text, QStringLiteral("1.23 GB"));
}

void TestHelpers::split_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::newRow("plain") << "1.2 GB"
                           << "1.2"
                           << "GB";
    QTest::newRow("leading-space") << "  5 bytes"
                                   << "5"
                                   << "bytes";
    // A non-breaking space separates like a plain one. The number is not parsed, so its decimal
    // comma comes through unchanged.
    QTest::newRow("non-breaking-space") << QStringLiteral("1,2\u00A0Go") << "1,2"
                                        << "Go";
    QTest::newRow("no-space") << "12"
                              << "12"
                              << "";
    QTest::newRow("space-at-end") << "5 "
                                  << "5"
                                  << "";
    // The cut is made at the first space after the value; later spaces belong to the unit.
    QTest::newRow("unit-keeps-rest") << "1 2 3"
                                     << "1"
                                     << "2 3";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("only-space") << QStringLiteral(" \u00A0 ") << ""
                                << "";
}

void TestHelpers::split() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    const Bytes::Parts parts = Bytes::split(text);
    QCOMPARE(parts.value, value);
    QCOMPARE(parts.unit, unit);
}

// parts() must agree with format() followed by split(): 1234567 formats as "1.2 MB" and so falls
// into "1.2" and "MB".
void TestHelpers::partsOfZero() {
    QCOMPARE(Bytes::parts(0).value, QStringLiteral("0"));
    QCOMPARE(Bytes::parts(0).unit, QStringLiteral("bytes"));
    QCOMPARE(Bytes::parts(1234567).value, QStringLiteral("1.2"));
    QCOMPARE(Bytes::parts(1234567).unit, QStringLiteral("MB"));
}

void TestHelpers::volumeFree() {
    QTemporaryDir dir;
    QVERIFY(Volume::free(dir.path()) > 0);
    // A missing folder gives 0 and is not replaced by its existing parent. Callers therefore can't
    // tell an unknown volume from a full one by this value.
    QCOMPARE(Volume::free(dir.filePath("missing/folder")), qint64(0));
    QCOMPARE(Volume::free(QString()), qint64(0));
}

void TestHelpers::themeResolves() {
    QCOMPARE(Theme::card().resolve(Appearance::light), Color{0xFFFFFF});
    QCOMPARE(Theme::card().resolve(Appearance::dark), Color{0x1F1F22});
    // An appearance that is neither light nor dark takes the light colour.
    QCOMPARE(Theme::card().resolve(Appearance::other), Color{0xFFFFFF});
    QCOMPARE(Theme::window().resolve(Appearance::dark), Color{0x141416});
    QCOMPARE(Theme::ink().resolve(Appearance::light), Color{0x111111});
    QCOMPARE(Theme::inkInverse().resolve(Appearance::dark), Color{0x111111});
    QCOMPARE(Theme::safe().resolve(Appearance::light), Theme::safe().resolve(Appearance::dark));
    const Color safe = Theme::safe().resolve(Appearance::dark);
    // Channels are fractions of 255: a red byte of 22 gives about 0.086.
    QCOMPARE(safe.red(), 22 / 255.0);
    QCOMPARE(safe.green(), 163 / 255.0);
    QCOMPARE(safe.blue(), 74 / 255.0);
    QCOMPARE(Theme::review().resolve(Appearance::light), Color{0xE58A0C});
    QCOMPARE(Theme::border().opacity, 0.09);
    QCOMPARE(Theme::card().opacity, 1.0);
    // Bits above the low 24 are dropped, so 0xFF123456 is stored as 0x123456. Opacity is a
    // separate field.
    QCOMPARE(Color::dynamic(0xFF123456, 0x654321).light, Color{0x123456});
}

void TestHelpers::translatedFormat_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer-then-text") << "%lld item%@ failed." << QVariantList{3, "s"} << "3 items failed.";
    QTest::newRow("empty-insert") << "%lld item%@ failed." << QVariantList{1, ""} << "1 item failed.";
    QTest::newRow("large-integer") << "%lld" << QVariantList{qint64(9000000000)} << "9000000000";
    // Slots are filled from left to right in one pass. Inserted text is not searched again, or the
    // "%@" put in first would swallow the "x".
    QTest::newRow("inserted-slot-not-rescanned") << "a %@ b %@" << QVariantList{"%@", "x"} << "a %@ b x";
    // A slot without a value stays in the text as written.
    QTest::newRow("too-few-values") << "%@ and %@" << QVariantList{"one"} << "one and %@";
    QTest::newRow("lone-percent") << "100% of %@" << QVariantList{"disk"} << "100% of disk";
    QTest::newRow("empty-key") << "" << QVariantList{"x"} << "";
}

void TestHelpers::translatedFormat() {
    QFETCH(QString, key);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    // The leading :: is needed because this slot has the same name and would hide the global
    // function.
    QCOMPARE(::translatedFormat(key, values), expected);
}

// A string table made at test time: the English text is the key.
void TestHelpers::translationTable() {
    QCOMPARE(translated(QString()), QString());
    // With no translator installed, a key comes back as its own text.
    QCOMPARE(translated("Keep"), QStringLiteral("Keep"));
    const QString lrelease = "/usr/lib/qt6/bin/lrelease";
    // The skip ends the slot here; the two checks above need no tool and have already run.
    if (!QFile::exists(lrelease)) QSKIP("lrelease is not installed");
    QTemporaryDir dir;
    QFile ts(dir.filePath("de.ts"));
    QVERIFY(ts.open(QIODevice::WriteOnly));
    // QTranslator looks texts up by context as well as by source, so the context name written here
    // must match the one translated() uses.
    ts.write(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\">\n"
        "<context><name>Dustrel</name>\n"
        "<message><source>Keep</source><translation>Behalten</translation></message>\n"
        "<message><source>%lld item%@ failed.</source>"
        "<translation>%lld Eintr\xc3\xa4ge fehlgeschlagen%@.</translation></message>\n"
        "</context>\n</TS>\n");
    ts.close();
    // QTranslator loads the compiled .qm form, so the table has to pass through lrelease first.
    QVERIFY(Shell::run(lrelease, {ts.fileName(), "-qm", dir.filePath("de.qm")}, 60).ok);
    QTranslator translator;
    QVERIFY(translator.load(dir.filePath("de.qm")));
    QCoreApplication::installTranslator(&translator);
    const QString keep = translated("Keep");
    // The German text moves %@ to the end. The result "fehlgeschlagen!." shows that values are
    // filled in after the lookup, in the slots of the translated text.
    const QString failed = ::translatedFormat("%lld item%@ failed.", {2, "!"});
    const QString missing = translated("Nothing to show.");
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(keep, QStringLiteral("Behalten"));
    QCOMPARE(failed, QStringLiteral("2 Eintr\u00e4ge fehlgeschlagen!."));
    QCOMPARE(missing, QStringLiteral("Nothing to show."));
}

void TestHelpers::preferredLocalization_data() {
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("preferences");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english-only") << QStringList{"en"} << QStringList{"de-DE", "de"} << "en";
    // The order of preferences outranks the order of the available list. fr-FR has no exact match
    // but falls back to fr before de is considered.
    QTest::newRow("first-preference-wins")
        << QStringList{"en", "de", "fr"} << QStringList{"fr-FR", "de"} << "fr";
    // A preference with a dash matches a name with an underscore, and the exact region beats the
    // bare language. The result keeps the spelling of the available list.
    QTest::newRow("exact-region") << QStringList{"en", "pt", "pt_BR"} << QStringList{"pt-BR"} << "pt_BR";
    QTest::newRow("language-of-region") << QStringList{"en", "de"} << QStringList{"de-AT"} << "de";
    QTest::newRow("later-preference") << QStringList{"en", "ja"} << QStringList{"ko", "ja-JP"} << "ja";
    QTest::newRow("no-preferences") << QStringList{"en", "de"} << QStringList{} << "en";
    QTest::newRow("c-locale") << QStringList{"en", "de"} << QStringList{"C"} << "en";
}

void TestHelpers::preferredLocalization() {
    QFETCH(QStringList, available);
    QFETCH(QStringList, preferences);
    QFETCH(QString, expected);
    QCOMPARE(AppLocalization::preferredLocalization(available, preferences), expected);
    // Choosing from lists must not switch the running language, so it is still English, written
    // left to right, after every row.
    QCOMPARE(AppLocalization::language(), QStringLiteral("en"));
    QCOMPARE(AppLocalization::direction(), Qt::LeftToRight);
}

// The macro creates a QCoreApplication, which installing a translator relies on, and needs no
// display. The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
