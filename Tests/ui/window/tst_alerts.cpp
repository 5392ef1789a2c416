/*
 * Drives real message boxes through `WindowServices::runAlert`, over a main window on an in-memory
 * model or over a bare widget. `runAlert` returns only once its box is answered, so each test
 * queues a zero timer beforehand; it fires inside the box's own event loop, finds the box as the
 * active modal widget and presses a button or key. What the timer sees goes into locals of the
 * test, which are checked after `runAlert` has returned.
 */
#include "ShellFixture.h"
#include "model/PathUtil.h"
#include "ui/detail/DetailSheet.h"
#include "ui/kit/StyledButton.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"
#include "ui/window/WindowServices.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Questions asked from a sheet, answered through the real message box while the
// model goes on underneath it.
class TestAlerts : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this and `cleanup` around each test function and each data row, so no row sees
    // another's settings or scan result.
    void init();
    void cleanup();

    void questionOutlivesTheSheetThatAskedIt();
    void alertsBelongToTheWindowUnderTheSheets();
    void returnAnswersTheFocusedButton_data();
    void returnAnswersTheFocusedButton();
    void aFailedRemovalShowsItsPathOnOneLine();

private:
    // Holds the settings files that the services write to, so it has to outlive the models, which
    // are locals of the test functions.
    std::unique_ptr<QTemporaryDir> dir;
    // Shared with the lambdas in the services: changing `result` here changes what the next scan
    // returns.
    std::shared_ptr<ShellFixture::Services> state;
};

namespace {

// The project's root differs from the hint "~/app" that `item` fills in, so a test can tell which
// path was sent to the Trash.
CleanupItem projectItem() {
    CleanupItem project = ShellFixture::item("app", Safety::review, 40'000'000);
    project.isProject = true;
    project.projectRoot = PathUtil::home() + "/code/app";
    project.projectSize = 50'000'000;
    project.project = ProjectInfo{};
    return project;
}

// The window an alert is asked over.
bool showActive(QWidget& owner) {
    owner.show();
    owner.activateWindow();
    return QTest::qWaitForWindowActive(&owner);
}

} // namespace

void TestAlerts::init() {
    dir = std::make_unique<QTemporaryDir>();
    state = std::make_shared<ShellFixture::Services>();
    state->result = ShellFixture::sampleResult();
    state->result.items.append(projectItem());
}

void TestAlerts::cleanup() {
    state.reset();
    dir.reset();
}

void TestAlerts::questionOutlivesTheSheetThatAskedIt() {
    // While "Move to Trash?" is up, a rescan finishes without the project (it was
    // moved away meanwhile): the detail sheet closes under the question.
    AppServices services = ShellFixture::services(*dir, state);
    // Declared before the model, as are the locals below: the service lambdas hold references to
    // them.
    QStringList trashed;
    services.moveToTrash = [&trashed](const QString& path) {
        trashed << path;
        return Shell::RunResult{true, QString()};
    };
    // Turns null when the sheet is destroyed, which also tells the alert lambda below that no
    // sheet is left to wait for.
    QPointer<SheetHost> host;
    QPointer<QWidget> questionOwner;
    QStringList asked;
    // The services must be complete before the model is built, yet the alert needs the model. The
    // lambda captures this pointer by reference and so sees the value set later.
    AppModel* modelSeen = nullptr;
    services.alert = [&](const AlertSpec& alert) {
        asked << alert.message;
        if (!host) return 0; // later questions: yes
        const auto answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            questionOwner = box->parentWidget();
            // Found by its text, so the order of the buttons in the box doesn't matter.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Move to Trash") button->click();
        };
        // The answer comes once the sheet that asked is gone.
        connect(host, &QObject::destroyed, modelSeen, [answer] { QTimer::singleShot(0, answer); });
        // Queued before `runAlert` blocks, so the rescan starts with the question already up. The
        // chain is then: scan without "app", sheet destroyed, `answer` clicks, `runAlert` returns.
        QTimer::singleShot(0, modelSeen, [this, modelSeen] {
            state->result.items.removeIf([](const CleanupItem& i) { return i.id == "app"; });
            modelSeen->scan();
        });
        return WindowServices::runAlert(alert);
    };
    AppModel model(services);
    modelSeen = &model;
    model.setResult(state->result);
    MainWindow window(&model);
    window.show();
    model.setDetailID(QString("app"));
    host = window.sheets()->detailHost();
    QVERIFY(host);
    host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host));
    // With the sheet as the active window, a box parented to the active window would be deleted
    // along with it. The parent check below rules that out.
    QCOMPARE(QApplication::activeWindow(), host.data());

    auto* sheet = qobject_cast<DetailSheet*>(host->sheet());
    QVERIFY(sheet);
    StyledButton* trash = sheet->footerButton(DetailSheet::ButtonKind::projectTrash);
    QVERIFY(trash->isVisible());
    QTest::mouseClick(trash, Qt::LeftButton);

    // Polled, as the removal may come after the click has returned.
    QTRY_VERIFY(!trashed.isEmpty());
    QVERIFY(!host);
    // Later alerts are recorded too, so a size of 1 also means that no second question or error
    // message followed.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first(), QString("Move “app” to the Trash?"));
    QCOMPARE(questionOwner.data(), static_cast<QWidget*>(&window));
    // The answer still applies to the project asked about.
    QCOMPARE(trashed, QStringList{PathUtil::home() + "/code/app"});
    QVERIFY(!model.detailID());
    QVERIFY(!window.sheets()->detailHost());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAlerts::alertsBelongToTheWindowUnderTheSheets() {
    AppModel model(ShellFixture::services(*dir, state));
    model.setResult(state->result);
    MainWindow window(&model);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Asked once without a sheet and once with an active one: the owner must be the same.
    QCOMPARE(WindowServices::alertOwner(), static_cast<QWidget*>(&window));
    model.setDetailID(QString("app"));
    SheetHost* host = window.sheets()->detailHost();
    QVERIFY(host);
    host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host));
    QCOMPARE(WindowServices::alertOwner(), static_cast<QWidget*>(&window));

    // Answered by Escape: the cancelling button's index.
    AlertSpec question;
    question.message = "Remove?";
    question.buttons = {"Remove", "Cancel"};
    question.firstIsDestructive = true;
    QTimer::singleShot(0, &window, [] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Index 1 is "Cancel" in `buttons`.
    QCOMPARE(WindowServices::runAlert(question), 1);
    QVERIFY(!window.findChild<QMessageBox*>());
}

void TestAlerts::returnAnswersTheFocusedButton_data() {
    // `focused` and `answer` are indexes into the question's buttons: 0 removes, 1 is Cancel.
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("answer"); // -2: Return presses nothing, the box stays
    QTest::newRow("trash question, Cancel focused") << false << 1 << 1;
    QTest::newRow("trash question, Move to Trash focused") << false << 0 << 0;
    QTest::newRow("delete question, Cancel focused") << true << 1 << 1;
    QTest::newRow("delete question, Delete focused: no key deletes") << true << 0 << -2;
}

// Return answers with the button a user tabbed to, never with the default
// behind it; on a button that deletes it answers nothing.
void TestAlerts::returnAnswersTheFocusedButton() {
    QFETCH(bool, destructive);
    QFETCH(int, focused);
    QFETCH(int, answer);
    QWidget owner;
    QVERIFY(showActive(owner));
    AlertSpec question;
    question.message = "Move “x” to the Trash?";
    question.buttons = {destructive ? "Delete" : "Move to Trash", "Cancel"};
    question.firstIsDestructive = destructive;
    bool stayed = false;
    QTimer::singleShot(0, &owner, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QAbstractButton* button = box->buttons().value(0);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == question.buttons[focused]) button = b;
        button->setFocus();
        // Sent straight to the button. The box can be looked at afterwards even if this closes it,
        // since `runAlert` can't return before this lambda does.
        QTest::keyClick(button, Qt::Key_Return);
        stayed = box->isVisible();
        // Without this the box would stay open and `runAlert` would never return.
        if (stayed) QTest::keyClick(box, Qt::Key_Escape);
    });
    const int got = WindowServices::runAlert(question);
    QCOMPARE(stayed, answer == -2);
    // For the -2 row the result comes from the Escape above, which gives Cancel's index, 1.
    QCOMPARE(got, answer == -2 ? 1 : answer);
}

// A failed removal's reason names a path: the box is wide enough for its line.
void TestAlerts::aFailedRemovalShowsItsPathOnOneLine() {
    QWidget owner;
    QVERIFY(showActive(owner));
    AlertSpec failed;
    failed.message = "Couldn't delete “x”";
    const QString path = PathUtil::home() + "/.cache/tool/versions/1.2/lib";
    failed.informative = "rm: cannot remove '" + path + "': Operation not permitted";
    int width = 0;
    int needed = 0;
    bool onScreen = false;
    QTimer::singleShot(0, &owner, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The name Qt itself gives to the label with the informative text.
        auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        QVERIFY(label);
        width = label->width();
        // Only the path is measured, not the whole reason: the text may wrap at the spaces around
        // it, but the path has to fit on one line.
        needed = label->fontMetrics().horizontalAdvance(path);
        // Widening the box must not push it off the screen; the frame geometry counts the window's
        // border as well.
        onScreen = box->screen()->availableGeometry().contains(box->frameGeometry());
        box->buttons().first()->click();
    });
    WindowServices::runAlert(failed);
    // Guards the test itself: with a short path even a narrow box would pass the width check
    // below.
    QVERIFY2(needed > 300, qPrintable(QString::number(needed)));
    QVERIFY(onScreen);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 wide for a line of %2").arg(width).arg(needed)));
}

QTEST_MAIN(TestAlerts)
#include "tst_alerts.moc"
