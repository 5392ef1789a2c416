// Names that are not UTF-8 keep their exact bytes from the text of a path to
// the shell word that removes it.

#include "model/PathUtil.h"
#include "model/Shell.h"
#include "platform/ProcessRunner.h"

#include <QTest>

// Checks the path text both ways: raw bytes are decoded and encoded back, then quoted and printed
// by a real zsh, and both results must equal the original bytes. Each byte that is not valid UTF-8
// must occupy one lone low surrogate in the text, so the rows also state how many are expected.
class PathBytesTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("escapedBytes"); // bytes held as U+DC80..U+DCFF
        QTest::newRow("ASCII") << QByteArray("/a b/c") << 0;
        QTest::newRow("valid two, three and four bytes")
            << QByteArray("/\xc3\xa9\xe2\x9c\x93\xf0\x9f\xa7\xb9") << 0;
        // The literal is split because b is a hex digit and would otherwise be read as part of the
        // escape.
        QTest::newRow("a lone high byte") << QByteArray("/a\xff"
                                                        "b")
                                          << 1;
        QTest::newRow("a truncated sequence") << QByteArray("/\xe2\x9c") << 2;
        QTest::newRow("an overlong slash") << QByteArray("/\xc0\xaf") << 2;
        QTest::newRow("an encoded surrogate") << QByteArray("/\xed\xa0\x80") << 3;
        QTest::newRow("above U+10FFFF") << QByteArray("/\xf4\x90\x80\x80") << 4;
        QTest::newRow("invalid right after a four-byte character")
            << QByteArray("/\xf0\x9f\xa7\xb9\xb9") << 1;
        QTest::newRow("the replacement character itself is valid") << QByteArray("/\xef\xbf\xbd") << 0;
    }
    void roundTrip() {
        QFETCH(QByteArray, name);
        QFETCH(int, escapedBytes);
        const QString text = PathUtil::decodeName(name);
        QCOMPARE(PathUtil::encodeName(text), name);
        int escaped = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            // A low surrogate after a high one belongs to a real character: U+1F480 is D83D DC80
            // and must not count. In the row with a stray B9 after a four-byte character, the text
            // ends D83E DDF9 DCB9; DCB9 follows a low surrogate, so it counts.
            escaped += c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && text.at(i - 1).isHighSurrogate());
        }
        QCOMPARE(escaped, escapedBytes);

        // The quoted word gives zsh exactly these bytes.
        const QString word = Shell::quote(text);
        // %s without a newline keeps the output comparable byte for byte.
        const ProcessRunner::Outcome printed =
            ProcessRunner::run("/bin/zsh", {"-c", "printf %s " + word}, 20);
        QVERIFY(printed.exitedWithZero);
        QCOMPARE(printed.output, name);
    }

    void aLossyNameNeverMatchesTheRealOne() {
        // Decoded with replacement, two different names would read the same.
        QVERIFY(PathUtil::decodeName("/\xff") != PathUtil::decodeName("/\xef\xbf\xbd"));
        QCOMPARE(Shell::quote(PathUtil::decodeName("/x\xff"
                                                  "y")),
                 QString("\"/x\"$'\\xff'\"y\""));
    }
};

QTEST_GUILESS_MAIN(PathBytesTest)
#include "tst_pathbytes.moc"
