/*
 * Drives the host dialog through a real main window: a test puts a cleanup session, a suggestion
 * draft or a detail ID into the model, then asks the window's sheet presenter for the host that
 * came up and measures it against the sheet inside. Each test starts with a new model whose sample
 * result is already set, so items can be taken from it by index. The size arithmetic is checked on
 * its own as a static function, without a window or a screen.
 */
#include "ShellFixture.h"
#include "ui/kit/CheckBox.h"
#include "ui/sheets/AppSuggestionSheet.h"
#include "ui/sheets/CleanupSheet.h"
#include "ui/sheets/TaskRow.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

// The dialog that holds a sheet: its size follows the sheet, its title is the
// sheet's and its frame offers no minimise or maximise.
class TestSheetHost : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fittedSize_data();
    void fittedSize();
    void hostTakesTheSheetsWidth_data();
    void hostTakesTheSheetsWidth();
    void hostFollowsTheSheetsHeight();
    void expandedOutputWrapsInsideItsBox();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<ShellFixture::Services> state;
    std::unique_ptr<AppModel> model;
};

void TestSheetHost::init() {
    dir = std::make_unique<QTemporaryDir>();
    state = std::make_shared<ShellFixture::Services>();
    state->result = ShellFixture::sampleResult();
    model = std::make_unique<AppModel>(ShellFixture::services(*dir, state));
    model->setResult(state->result);
}

// Only the model goes here, because its services were built on the directory and the shared state.
// The next init replaces those two once nothing uses them.
void TestSheetHost::cleanup() {
    model.reset();
}

void TestSheetHost::fittedSize_data() {
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("fits-whole") << QSize(560, 400) << QSize(1600, 950) << QSize(560, 400);
    // Content exactly as tall as the room still fits: no bar is added, so the width stays 560.
    QTest::newRow("exactly-the-room") << QSize(560, 950) << QSize(1600, 950) << QSize(560, 950);
    // 1200 is over the 950 of room, so the height is cut to 950 and the 12 wide bar is added
    // beside: 560 + 12 = 572.
    QTest::newRow("too-tall-scrolls-with-a-bar-beside")
        << QSize(560, 1200) << QSize(1600, 950) << QSize(572, 950);
    // The mirror case: the width is cut to 700 and the bar lies below, 300 + 12 = 312.
    QTest::newRow("too-wide-scrolls-with-a-bar-below")
        << QSize(780, 300) << QSize(700, 950) << QSize(700, 312);
    // 780 alone would fit in 785, but the bar for the height makes it 792, so the width is cut as
    // well.
    QTest::newRow("too-tall-and-the-bar-makes-it-too-wide")
        << QSize(780, 1200) << QSize(785, 950) << QSize(785, 950);
}

void TestSheetHost::fittedSize() {
    QFETCH(QSize, content);
    QFETCH(QSize, room);
    QFETCH(QSize, fitted);
    QCOMPARE(SheetHost::fittedSize(content, room, 12), fitted);
}

void TestSheetHost::hostTakesTheSheetsWidth_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("width");
    QTest::newRow("cleanup") << "cleanup" << CleanupSheet::sheetWidth;
    QTest::newRow("support-request") << "support" << AppSuggestionSheet::sheetWidth;
    QTest::newRow("detail") << "detail" << 780;
}

void TestSheetHost::hostTakesTheSheetsWidth() {
    QFETCH(QString, sheet);
    QFETCH(int, width);
    // The window exists before the model changes, so each branch below also checks that a change
    // brings up its host at once, with no event loop run between.
    MainWindow window(model.get());
    SheetHost* host = nullptr;
    QString title;
    if (sheet == "cleanup") {
        CleanupSession session;
        session.tasks = {CleanupTask{state->result.items[0]}};
        model->setSession(session);
        host = window.sheets()->cleanupHost();
        title = "Free up 30 MB?";
    } else if (sheet == "support") {
        model->setSuggestionDraft(AppSuggestionDraft{});
        host = window.sheets()->suggestionHost();
        title = "Request App Cleanup Support";
    } else {
        model->setDetailID(QString("sdk"));
        host = window.sheets()->detailHost();
        title = "sdk";
    }
    QVERIFY(host);
    // The whole sheet, not the width its layout would like before it is shown.
    QCOMPARE(host->width(), width);
    // Equal heights mean the sheet is shown whole, with no room lost to a scroll bar.
    QCOMPARE(host->height(), host->sheet()->height());
    QCOMPARE(host->windowTitle(), title);
    const Qt::WindowFlags flags = host->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

void TestSheetHost::hostFollowsTheSheetsHeight() {
    AppSuggestionDraft draft;
    draft.folder = SuggestedFolder::make(QDir::homePath() + "/code/app", 5'000'000);
    QVERIFY(draft.folder);
    // Here the draft is in the model before the window is built, so the presenter must also pick
    // up what is already there.
    model->setSuggestionDraft(draft);
    MainWindow window(model.get());
    SheetHost* host = window.sheets()->suggestionHost();
    QVERIFY(host);
    auto* sheet = qobject_cast<AppSuggestionSheet*>(host->sheet());
    // Opening the folder part and closing it again must bring the host back to this exact height.
    // The heights are compared right after each click, so the host has to resize within the click
    // itself.
    const int closed = host->height();
    sheet->folderToggle()->click();
    QVERIFY(host->height() > closed);
    QCOMPARE(host->height(), sheet->height());
    sheet->folderToggle()->click();
    QCOMPARE(host->height(), sheet->height());
    QCOMPARE(host->height(), closed);
}

void TestSheetHost::expandedOutputWrapsInsideItsBox() {
    CleanupSession session;
    CleanupTask task{state->result.items[0], CleanupTask::Status::failed};
    // The 300 letters have no place to break at a space, so only a break inside the word keeps
    // them in the box.
    task.output = "rm: cannot remove '/home/u/" + QString(300, 'x') + "': Permission denied";
    session.tasks = {task};
    session.phase = CleanupSession::Phase::finished;
    model->setSession(session);
    MainWindow window(model.get());
    SheetHost* host = window.sheets()->cleanupHost();
    QVERIFY(host);
    // The dialog counts as visible and its layouts run, but no window appears on the screen.
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->show();
    auto* sheet = qobject_cast<CleanupSheet*>(host->sheet());
    TaskRow* row = sheet->rows()[0];
    QTest::mouseClick(row, Qt::LeftButton);
    QVERIFY(row->showsOutput());
    QTRY_VERIFY(row->outputView()->isVisible());
    QTextEdit* output = row->outputView();
    // The long word breaks inside the box: nothing reaches past its right edge,
    // and the box is as tall as its lines.
    const QRect box(output->mapTo(sheet, QPoint(0, 0)), output->size());
    QVERIFY(box.right() < sheet->width() - 22);
    // The height may settle only after further layout passes, so the comparison is retried while
    // events run.
    QTRY_COMPARE(output->height(), output->heightForWidth(output->width()));
    // Over two lines high proves that the text did wrap, and a sideways range of 0 proves that no
    // part is left to scroll to.
    QVERIFY(output->height() > 2 * output->fontMetrics().height());
    QCOMPARE(output->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestSheetHost)
#include "tst_sheethost.moc"
