/*
 * Checks the rules behind a form that sends an app suggestion: which names may be sent, when a
 * second attempt keeps the id of the first, and what the form shows in each state. The functions
 * under test take plain values and return plain values, so no widget is built. Each table-driven
 * test is a pair of slots: the one ending in `_data` fills named columns, and Qt then runs its
 * partner once per row. The columns are fetched by name and type, so a change to one slot has to
 * be made in the other as well.
 */
#include "ui/sheets/SuggestionForm.h"

#include <QtTest>

using namespace SuggestionForm;

namespace {
// Sets the folder alone; the rest of the draft keeps its default values.
AppSuggestionDraft draftWithFolder() {
    AppSuggestionDraft d;
    d.folder = SuggestedFolder{QStringLiteral("~/Library/Tool"), 4096};
    return d;
}
} // namespace

class SuggestionFormTest : public QObject {
    Q_OBJECT

private slots:
    // The limit is 120 UTF-16 code units, counted after trimming. White space at the ends is
    // dropped, but a control or format character between letters makes the name invalid.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Figma" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces only") << "   " << false;
        QTest::newRow("line breaks at the ends are trimmed") << "\n Figma \t\n" << true;
        QTest::newRow("tab inside") << "Fig\tma" << false;
        QTest::newRow("line feed inside") << "Fig\nma" << false;
        QTest::newRow("format character inside") << QString("Fig") + QChar(0x200B) + "ma" << false;
        QTest::newRow("bidi override inside") << QString("Fig") + QChar(0x202E) + "ma" << false;
        QTest::newRow("120 code units") << QString(120, QLatin1Char('a')) << true;
        QTest::newRow("121 code units") << QString(121, QLatin1Char('a')) << false;
        QTest::newRow("120 after trimming") << "  " + QString(120, QLatin1Char('a')) + "  " << true;
        // The emoji lies outside the 16-bit range and takes two code units, so 60 of them make
        // exactly 120 and 61 make 122.
        QTest::newRow("60 emoji are 120 code units") << QString("🧹").repeated(60) << true;
        QTest::newRow("61 emoji are 122 code units") << QString("🧹").repeated(61) << false;
        QTest::newRow("non-ASCII letters") << "Xcode — Größe" << true;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValidName(name), valid);
        QCOMPARE(canSend(name, false), valid);
        // With the second argument true nothing can be sent, however good the name is.
        QVERIFY(!canSend(name, true));
    }

    void retriesKeepTheirId_data() {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("firstFolder");
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<bool>("secondFolder");
        QTest::addColumn<bool>("sameId");
        QTest::newRow("unchanged") << "Figma" << false << "Figma" << false << true;
        QTest::newRow("unchanged with folder") << "Figma" << true << "Figma" << true << true;
        // Both names trim to "Figma", so this counts as the same request.
        QTest::newRow("only spaces differ") << "Figma" << false << " Figma  " << false << true;
        QTest::newRow("name changed") << "Figma" << false << "Sketch" << false << false;
        QTest::newRow("folder switched on") << "Figma" << false << "Figma" << true << false;
        QTest::newRow("folder switched off") << "Figma" << true << "Figma" << false << false;
    }
    void retriesKeepTheirId() {
        QFETCH(QString, firstName);
        QFETCH(bool, firstFolder);
        QFETCH(QString, secondName);
        QFETCH(bool, secondFolder);
        QFETCH(bool, sameId);
        const AppSuggestionDraft draft = draftWithFolder();
        const Attempt first = nextAttempt(firstName, firstFolder, draft, std::nullopt);
        // The first attempt is handed in as the previous one; its id is reused only if the trimmed
        // name and the folder still match.
        const Attempt second = nextAttempt(secondName, secondFolder, draft, first);
        // Comparing with `sameId` tests both directions: a changed request must also get a
        // different id.
        QCOMPARE(second.id == first.id, sameId);
        QCOMPARE(second.app, secondName.trimmed());
        QCOMPARE(second.folder.has_value(), secondFolder);
    }

    // Two attempts are the same request despite different ids and folder sizes (1 and 2 here); a
    // different folder path is enough to tell them apart.
    void sizesAreNotCompared() {
        Attempt a{QStringLiteral("id"), QStringLiteral("X"), SuggestedFolder{QStringLiteral("~/a"), 1}};
        Attempt b{QStringLiteral("other"), QStringLiteral("X"), SuggestedFolder{QStringLiteral("~/a"), 2}};
        QVERIFY(isSameRequest(a, b));
        b.folder->path = QStringLiteral("~/b");
        QVERIFY(!isSameRequest(a, b));
    }

    void newIdsAreLowerCaseUuids() {
        const Attempt a = nextAttempt(QStringLiteral("X"), false, {}, std::nullopt);
        // 32 hexadecimal digits and 4 hyphens, so without braces.
        QCOMPARE(a.id.size(), 36);
        QCOMPARE(a.id, a.id.toLower());
        // `fromString` gives a null UUID for malformed text. It accepts upper case too, hence the
        // separate check above.
        QVERIFY(!QUuid::fromString(a.id).isNull());
        QVERIFY(nextAttempt(QStringLiteral("X"), false, {}, std::nullopt).id != a.id);
    }

    // An attempt carries a folder only if the toggle is on and the draft has one; either alone
    // gives none.
    void noFolderWithoutTheToggleOrTheDraftsFolder() {
        QVERIFY(!nextAttempt(QStringLiteral("X"), false, draftWithFolder(), std::nullopt).folder);
        QVERIFY(!nextAttempt(QStringLiteral("X"), true, AppSuggestionDraft{}, std::nullopt).folder);
        QCOMPARE(nextAttempt(QStringLiteral("X"), true, draftWithFolder(), std::nullopt).folder,
                 draftWithFolder().folder);
    }

    void whatShows_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("include");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("failed");
        // form, enabled, toggle, details, failure, done, spinner, cancel enabled, send enabled, dismiss
        QTest::addColumn<QString>("shown");
        QTest::newRow("editing, no folder")
            << false << false << false << false << false << QStringLiteral("1100000111");
        QTest::newRow("editing, folder off")
            << true << false << false << false << false << QStringLiteral("1110000111");
        QTest::newRow("editing, folder on")
            << true << true << false << false << false << QStringLiteral("1111000111");
        // Read by position: form, toggle, details and spinner show, while the form is disabled and
        // cancel, send and dismiss are all off.
        QTest::newRow("sending") << true << true << true << false << false << QStringLiteral("1011001000");
        QTest::newRow("failed") << false << false << false << false << true << QStringLiteral("1100100111");
        QTest::newRow("sent") << true << true << false << true << false << QStringLiteral("0000010001");
    }
    void whatShows() {
        QFETCH(bool, folder);
        QFETCH(bool, include);
        QFETCH(bool, sending);
        QFETCH(bool, sent);
        QFETCH(bool, failed);
        QFETCH(QString, shown);
        State s;
        s.name = QStringLiteral("Figma");
        s.includeFolder = include;
        s.isSending = sending;
        s.sent = sent;
        s.failed = failed;
        // The qualified name is needed: the fetched string `shown` hides the function of that
        // name.
        const Shown v = SuggestionForm::shown(s, folder ? draftWithFolder() : AppSuggestionDraft{});
        QString got;
        // The order of this list must stay that of the digits in the table.
        for (const bool b : {v.form, v.formEnabled, v.folderToggle, v.folderDetails, v.failure, v.done,
                             v.spinner, v.cancelEnabled, v.sendEnabled, v.canDismiss})
            got += b ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, shown);
        // These three are not among the digits, because they depend on `sent` alone.
        QCOMPARE(v.confirmation, sent);
        QCOMPARE(v.send, !sent);
        QCOMPARE(v.cancel, !sent);
    }

    void systemLine() { QCOMPARE(systemText(QStringLiteral("14.5.0")), QStringLiteral("Linux 14.5.0")); }
};

QTEST_MAIN(SuggestionFormTest)
#include "tst_suggestionform.moc"
