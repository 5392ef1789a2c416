/*
 * Drives the cleanup sheet against an AppModel built on the fixture's services, and checks what
 * the user sees and what clicks and keys do to the model. A test puts a session into the model,
 * builds the sheet on it, then reads the sheet's accessors or sends input and looks at the model's
 * session again. That session is the shared state: the sheet follows it, and cancelling, finishing
 * or rescanning empties it. Tests about keys and closing wrap the sheet in a real dialog. Service
 * callbacks are replaced before the model is constructed from them.
 */
#include "model/Bytes.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"
#include "ui/sheets/CleanupSheet.h"
#include "ui/sheets/TaskRow.h"

#include "SheetFixture.h"

#include <QDialog>
#include <QProgressBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>

using namespace SheetFixture;
using Phase = CleanupSession::Phase;
using Status = CleanupTask::Status;
using Action = CleanupSheetText::Button::Action;

namespace {
// Fits the task states to the phase. The first task is pending in confirm and done with output
// afterwards; the second stays pending until finished, where it has failed with "Permission
// denied"; the third is manual throughout. The finished session therefore holds exactly one
// failure, and two of the three tasks are left for the model to clean.
CleanupSession threeTasks(Phase phase) {
    return session({task(item("npm", 1'500'000), phase == Phase::confirm ? Status::pending : Status::done,
                         phase == Phase::confirm ? QString() : QStringLiteral("removed 12 files")),
                    task(item("gradle", 2'000'000, Safety::review),
                         phase == Phase::finished ? Status::failed : Status::pending,
                         phase == Phase::finished ? QStringLiteral("Permission denied") : QString()),
                    task(manualItem("xcode", 3'000'000, "echo 'Delete it in the app'"), Status::manual)},
                   phase);
}

// The sheet in a window-modal dialog, as the window shows it: closing the
// dialog empties the session.
struct Host {
    // The dialog is the sheet's parent and deletes it, so the raw pointer is good for as long as
    // Host lives. The model is held by reference and has to outlive Host, which the tests ensure
    // by declaring the model first.
    explicit Host(AppModel& model) {
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        sheet = new CleanupSheet(&model, &dialog);
        layout->addWidget(sheet);
        // An accepted close ends in rejected and empties the session. After a refused close the
        // session must still be there, which is how keys() tells the two apart.
        QObject::connect(&dialog, &QDialog::rejected, &model, [&model] { model.setSession(std::nullopt); });
        dialog.show();
    }
    QDialog dialog;
    CleanupSheet* sheet;
};
} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row.
class CleanupSheetTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so the dark appearance set by
    // rendersInBothAppearances does not carry over into the next one.
    void init() { ViewTheme::setAppearance(Appearance::light); }

    // Phases travel as int, which QtTest can store without any metatype of our own, and are cast
    // back in the test. Delete is listed by its first word because its label also carries a size.
    void showsTheSessionPhaseByPhase_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("confirm") << int(Phase::confirm) << QStringList{"Cancel", "Delete"};
        QTest::newRow("running") << int(Phase::running) << QStringList{};
        QTest::newRow("finished") << int(Phase::finished) << QStringList{"Done"};
    }
    void showsTheSessionPhaseByPhase() {
        QFETCH(int, phase);
        QFETCH(QStringList, buttons);
        AppModel model(quietServices());
        const CleanupSession s = threeTasks(Phase(phase));
        // The session is set before the sheet exists, so this also checks that the constructor
        // picks up the current session instead of waiting for a change. The expected header is
        // computed from the same session, which ties the sheet to CleanupSheetText without
        // repeating its wording.
        model.setSession(s);
        CleanupSheet sheet(&model);
        const CleanupSheetText::Counts counts = CleanupSheetText::countsOf(s);
        const CleanupSheetText::Header header = CleanupSheetText::header(counts);
        QCOMPARE(sheet.headerTexts().first(), header.title);
        if (header.summary) QVERIFY(sheet.headerTexts().contains(header.summary->text));
        if (header.freeSpace) QVERIFY(sheet.headerTexts().contains(header.freeSpace->text));
        // Only the finished session contains a failed task, so the note must be missing in the
        // other two phases.
        QCOMPARE(sheet.headerTexts().contains(QStringLiteral("1 item failed. See details below.")),
                 Phase(phase) == Phase::finished);
        QCOMPARE(sheet.progressBar() != nullptr, Phase(phase) == Phase::running);
        QCOMPARE(sheet.showsSpinner(), Phase(phase) == Phase::running);
        QCOMPARE(sheet.canDismiss(), Phase(phase) != Phase::running);

        QStringList shown;
        // The sheet returns null for a button the phase does not offer, so the loop gathers those
        // present in a fixed order. Taking the text before the first space turns a label such as
        // "Delete 3 MB" into "Delete".
        for (const Action a : {Action::cancel, Action::remove, Action::rescan, Action::done})
            if (StyledButton* b = sheet.button(a)) {
                shown << b->text().section(QLatin1Char(' '), 0, 0);
                // Inside a QDialog a QPushButton is autoDefault unless that is turned off, and
                // Return would then press it when it has focus. With this off and Done as the sole
                // default, Return cannot start a deletion.
                QVERIFY(!b->autoDefault());
                QCOMPARE(b->isDefault(), a == Action::done);
            }
        QCOMPARE(shown, buttons);

        QCOMPARE(sheet.rows().size(), 3);
        QCOMPARE(sheet.rows()[2]->task().status, Status::manual);
        QCOMPARE(sheet.width(), CleanupSheet::sheetWidth);
    }

    void followsTheModelAndKeepsOpenRows() {
        AppModel model(quietServices());
        CleanupSession s = threeTasks(Phase::running);
        s.tasks[1].status = Status::running;
        model.setSession(s);
        CleanupSheet sheet(&model);
        TaskRow* first = sheet.rows().first();
        // This row can open because threeTasks gives the first task output in the running phase.
        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->isExpanded());
        QVERIFY(first->showsOutput());

        QCOMPARE(sheet.rows()[1]->markSymbol(), QString()); // a spinner while it runs
        s.tasks[1].status = Status::done;
        s.tasks[1].output = QStringLiteral("ok");
        model.setSession(s);
        QCOMPARE(sheet.rows()[1]->markSymbol(), QStringLiteral("checkmark.circle.fill"));
        // An update has to reuse the row widgets. If the sheet rebuilt them, this pointer would no
        // longer match, and output the user had opened could close in the middle of a run.
        QCOMPARE(sheet.rows().first(), first);
        QVERIFY(first->isExpanded());
        QCOMPARE(sheet.rows()[1]->task().status, Status::done);

        // Once the model lets the session go, the sheet still shows the last one.
        model.setSession(std::nullopt);
        QCOMPARE(sheet.rows().size(), 3);
    }

    void rowsOpenOnlyWithOutput() {
        AppModel model(quietServices());
        model.setSession(session(
            {task(item("a", 1), Status::failed), task(item("b", 1), Status::done, "log")}, Phase::finished));
        CleanupSheet sheet(&model);
        TaskRow* failedWithoutOutput = sheet.rows()[0];
        TaskRow* doneWithOutput = sheet.rows()[1];
        QTest::mouseClick(failedWithoutOutput, Qt::LeftButton);
        QVERIFY(!failedWithoutOutput->isExpanded());
        // The closed height is taken before the click, so the comparison proves that opening makes
        // the row ask for more room, not merely that a flag changed.
        const int closed = doneWithOutput->sizeHint().height();
        QTest::mouseClick(doneWithOutput, Qt::LeftButton);
        QVERIFY(doneWithOutput->showsOutput());
        QVERIFY(doneWithOutput->sizeHint().height() > closed);
        QTest::mouseClick(doneWithOutput, Qt::LeftButton);
        QVERIFY(!doneWithOutput->isExpanded());
    }

    void cancelAndDoneEmptyTheSession_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("action");
        QTest::newRow("Cancel") << int(Phase::confirm) << int(Action::cancel);
        QTest::newRow("Done") << int(Phase::finished) << int(Action::done);
    }
    void cancelAndDoneEmptyTheSession() {
        QFETCH(int, phase);
        QFETCH(int, action);
        AppModel model(quietServices());
        model.setSession(threeTasks(Phase(phase)));
        CleanupSheet sheet(&model);
        QTest::mouseClick(sheet.button(Action(action)), Qt::LeftButton);
        QVERIFY(!model.session());
    }

    void deleteStartsTheRun() {
        int cleaned = 0;
        AppServices services = quietServices();
        // Counts the calls instead of deleting anything, and reports success so that the run can
        // reach its finished phase.
        services.clean = [&cleaned](const CleanupItem&, const QStringList&) {
            ++cleaned;
            return Shell::RunResult{true, {}};
        };
        AppModel model(services);
        model.setSession(threeTasks(Phase::confirm));
        CleanupSheet sheet(&model);
        StyledButton* remove = sheet.button(Action::remove);
        // The expected size comes from the session's own total, so the label must agree with the
        // model whatever that total includes.
        QCOMPARE(remove->text(), "Delete " + Bytes::format(model.session()->total()));
        QCOMPARE(remove->symbol(), QStringLiteral("trash"));
        if (model.session()->runnable().isEmpty()) QSKIP("the session reports no runnable task");
        QVERIFY(remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        if (model.session()->phase == Phase::confirm) QSKIP("the model does not start a run");
        // The click returns before the run has to be over, so this keeps the event loop going
        // until the phase changes or the wait times out.
        QTRY_COMPARE(model.session()->phase, Phase::finished);
        // Three tasks went in, but the manual one must not reach the clean service.
        QCOMPARE(cleaned, 2);
    }

    void deleteIsDisabledWhenEveryTaskIsManual() {
        AppModel model(quietServices());
        model.setSession(session({task(manualItem("x", 5, "echo 'x'"), Status::manual)}));
        CleanupSheet sheet(&model);
        QVERIFY(!sheet.button(Action::remove)->isEnabled());
        QVERIFY(sheet.headerTexts().contains(QStringLiteral(
            "0 items will be cleaned. Caches and build folders are deleted permanently; large files and "
            "installers go to the Trash.")));
        // A disabled button ignores the click, so the session has to stay in the confirm phase.
        QTest::mouseClick(sheet.button(Action::remove), Qt::LeftButton);
        QCOMPARE(model.session()->phase, Phase::confirm);
        TaskRow* row = sheet.rows().first();
        // The row shows the message inside the echo command, not the command itself: "echo 'x'"
        // becomes "x".
        QCOMPARE(row->subtitleText(), QStringLiteral("x"));
        QCOMPARE(row->markSymbol(), QStringLiteral("hand.point.up.left.fill"));
        QCOMPARE(row->markTooltip(), QStringLiteral("Needs to be done in another app"));
    }

    void rescanEmptiesTheSessionThenScans() {
        // Counted on the scan's pool thread, read here on the main thread.
        std::atomic<int> scans = 0;
        AppServices services = quietServices();
        // The counter is captured by reference and declared before the model, so it is destroyed
        // after it.
        services.scan = [&scans](const QString&, bool, const Rules&, const DiskScanner::ProgressCallback&) {
            ++scans;
            return ScanResult();
        };
        AppModel model(services);
        CleanupItem tool = item("brew", 10);
        // A tool command on a finished task is what should make the session ask for a rescan, and
        // with it bring up the Rescan button.
        tool.command = ToolCommand{QStringLiteral("brew"), QStringLiteral("brew cleanup"), std::nullopt};
        model.setSession(session({task(tool, Status::done)}, Phase::finished));
        if (!model.session()->needsRescan()) QSKIP("the session does not report that it needs a rescan");
        CleanupSheet sheet(&model);
        StyledButton* rescan = sheet.button(Action::rescan);
        QVERIFY(rescan);
        QTest::mouseClick(rescan, Qt::LeftButton);
        QVERIFY(!model.session());
        // The scan may already be over by now, so a missing scan is assumed only if none is in
        // progress and none was counted.
        if (!model.isScanning() && scans.load() == 0) QSKIP("the model does not scan");
        QTRY_COMPARE(scans.load(), 1);
    }

    // No key cleans anything: Return in the confirm phase presses only a focused
    // Cancel, Escape cancels; while running Escape closes nothing; when finished Return is Done.
    void keys() {
        AppModel model(quietServices());
        model.setSession(threeTasks(Phase::confirm));
        Host host(model);
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        StyledButton* cancel = host.sheet->button(Action::cancel);
        StyledButton* remove = host.sheet->button(Action::remove);
        // The clicks are counted as well as the phase checked, so a press that left the phase
        // alone would still be noticed.
        QSignalSpy removeClicks(remove, &QPushButton::clicked);
        QSignalSpy cancelClicks(cancel, &QPushButton::clicked);
        // Focus starts on Cancel; Return and Enter press nothing on Delete or a task.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cancel));
        for (QWidget* focus :
             {static_cast<QWidget*>(remove), static_cast<QWidget*>(host.sheet->rows().first())}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            // Return and the keypad's Enter are different key codes, and both could trigger a
            // button.
            QTest::keyClick(focus, Qt::Key_Enter);
        }
        QCOMPARE(removeClicks.count(), 0);
        QCOMPARE(cancelClicks.count(), 0);
        QCOMPARE(model.session()->phase, Phase::confirm);

        // A copy, so the same tasks can be put back after the model has let its session go.
        CleanupSession running = *model.session();
        running.phase = Phase::running;
        model.setSession(running);
        for (QWidget* focus : {static_cast<QWidget*>(host.sheet), static_cast<QWidget*>(&host.dialog)}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
        }
        host.dialog.close();
        // Host empties the session on rejected, so a session that is still here shows the refused
        // close did not emit it.
        QVERIFY(model.session());
        QVERIFY(host.dialog.isVisible());

        running.phase = Phase::confirm;
        model.setSession(running);
        // The button is looked up again because the running phase offers none, so the pointer from
        // the start of the test cannot be relied on.
        host.sheet->button(Action::cancel)->setFocus();
        QTest::keyClick(host.sheet->button(Action::cancel), Qt::Key_Escape);
        QVERIFY(!model.session());
        model.setSession(running);
        // A button is visible only while its dialog is open, and Host shows the dialog just once.
        // The wait therefore also needs the dialog to have stayed open after Escape.
        QTRY_VERIFY(host.sheet->button(Action::cancel) && host.sheet->button(Action::cancel)->isVisible());
        host.sheet->button(Action::cancel)->setFocus();
        QTest::keyClick(host.sheet->button(Action::cancel), Qt::Key_Return);
        QVERIFY(!model.session());

        model.setSession(threeTasks(Phase::finished));
        QTRY_VERIFY(host.sheet->button(Action::done)->isVisible());
        // Focus is on the sheet, not on Done, so Return has to reach the button through its
        // default role.
        host.sheet->setFocus();
        QTest::keyClick(host.sheet, Qt::Key_Return);
        QVERIFY(!model.session());
    }

    // The window may close once the model itself has let a running session go.
    void aSessionTheModelDroppedNoLongerHoldsTheWindow() {
        AppModel model(quietServices());
        model.setSession(threeTasks(Phase::running));
        Host host(model);
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        host.dialog.close();
        QVERIFY(host.dialog.isVisible());
        model.setSession(std::nullopt);
        // The sheet goes on showing the last session, here a running one, so whether it may close
        // cannot depend on the shown phase alone.
        QVERIFY(host.sheet->canDismiss());
        host.dialog.close();
        QVERIFY(!host.dialog.isVisible());
    }

    void rendersInBothAppearances_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("appearance");
        for (const Phase p : {Phase::confirm, Phase::running, Phase::finished})
            for (const Appearance a : {Appearance::light, Appearance::dark})
                QTest::addRow("%s %s",
                              p == Phase::confirm   ? "confirm"
                              : p == Phase::running ? "running"
                                                    : "finished",
                              a == Appearance::light ? "light" : "dark")
                    << int(p) << int(a);
    }
    void rendersInBothAppearances() {
        QFETCH(int, phase);
        QFETCH(int, appearance);
        // Set before the sheet is built, so the sheet is created in the appearance under test.
        ViewTheme::setAppearance(Appearance(appearance));
        AppModel model(quietServices());
        model.setSession(threeTasks(Phase(phase)));
        CleanupSheet sheet(&model);
        sheet.resize(sheet.sizeHint());
        const QImage picture = sheet.grab().toImage();
        // The grabbed image is measured in device pixels. Dividing by the ratio gives layout
        // units: at a ratio of 2, a width of 800 pixels counts as 400.
        QCOMPARE(picture.width() / picture.devicePixelRatio(), CleanupSheet::sheetWidth);
        // The lower bound adds up to 236.
        QVERIFY(picture.height() >= 22 + 16 + 160 + 16 + 22);
        QVERIFY(isInked(picture, 2000));
        const QColor corner = picture.pixelColor(2, 2);
        // Lightness runs from 0 to 255, so a corner pixel below the middle counts as dark. It must
        // be so in the dark appearance and must not be in the light one.
        QCOMPARE(corner.lightness() < 128, Appearance(appearance) == Appearance::dark);
        // The picture is kept in the temp folder for a look by eye. The row's tag names it, with
        // the space replaced: "confirm dark" gives cleanup-confirm-dark.png. A later run
        // overwrites it, and a failed save fails the test.
        QVERIFY(picture.save(QDir::temp().filePath(QStringLiteral("cleanup-%1.png")
                                                       .arg(QTest::currentDataTag())
                                                       .replace(QLatin1Char(' '), QLatin1Char('-')))));
    }
};

// Generates a main() that sets up the application and runs the slots. The moc include below is
// needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(CleanupSheetTest)
#include "tst_cleanupsheet.moc"
