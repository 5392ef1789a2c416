#include "SheetFixture.h"
#include "ui/detail/DetailSheet.h"
#include "ui/detail/DetailToolbar.h"
#include "ui/detail/EntryList.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

// The detail sheet's check boxes from the keyboard: Tab reaches each pickable
// entry in turn, Space flips its pick, and Tab leaves the list after the last.
class TestEntryKeys : public QObject {
    Q_OBJECT
private slots:
    void tabReachesEveryCheckBoxAndSpacePicks();
    void listWithoutCheckBoxesIsNoTabStop();
};

namespace {
CleanupItem item(bool blockSecond) {
    CleanupItem i;
    i.id = "tool";
    i.title = "Tool";
    for (int n = 0; n < 3; ++n) {
        CleanupEntry e;
        e.path = QStringLiteral("/tmp/tool/%1").arg(n);
        e.size = 1000 * (3 - n); // the size order keeps them in this order
        if (blockSecond && n == 1) e.blocked = QStringLiteral("In use");
        i.entries << e;
        i.size += e.size;
    }
    return i;
}
} // namespace

void TestEntryKeys::tabReachesEveryCheckBoxAndSpacePicks() {
    AppModel model(SheetFixture::quietServices());
    QWidget window;
    DetailSheet sheet(&model, item(true), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    EntryList* list = sheet.entryList();
    QCOMPARE(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    // Tab from wherever until the list has focus: on its first pickable line.
    for (int i = 0; i < 20 && !list->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &sheet, Qt::Key_Tab);
    QVERIFY(list->hasFocus());
    const int first = list->currentLine();
    QVERIFY(first >= 0);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(sheet.state().picked.size(), 1);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(sheet.state().picked.size(), 0);

    // The blocked entry is skipped; the next Tab picks up the third entry.
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(list->hasFocus());
    const int third = list->currentLine();
    QVERIFY(third > first + 1);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(sheet.state().picked, QSet<QString>{DetailSheetState::pickKey(sheet.state().item.entries[2])});

    // Past the last check box Tab leaves the list.
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
}

void TestEntryKeys::listWithoutCheckBoxesIsNoTabStop() {
    AppModel model(SheetFixture::quietServices());
    CleanupItem whole = item(false);
    whole.entries.resize(1); // one entry: cleaned as a whole, no check boxes
    DetailSheet sheet(&model, whole);
    QCOMPARE(sheet.entryList()->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(TestEntryKeys)
#include "tst_entrykeys.moc"
