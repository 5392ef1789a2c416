#include "ShellFixture.h"
#include "model/PathUtil.h"
#include "ui/detail/DetailSheet.h"
#include "ui/kit/StyledButton.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"
#include "ui/window/WindowServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Questions asked from a sheet, answered through the real message box while the
// model goes on underneath it.
class TestAlerts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void questionOutlivesTheSheetThatAskedIt();
    void alertsBelongToTheWindowUnderTheSheets();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<ShellFixture::Services> state;
};

namespace {

CleanupItem projectItem() {
    CleanupItem project = ShellFixture::item("app", Safety::review, 40'000'000);
    project.isProject = true;
    project.projectRoot = PathUtil::home() + "/code/app";
    project.projectSize = 50'000'000;
    project.project = ProjectInfo{};
    return project;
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
    QStringList trashed;
    services.moveToTrash = [&trashed](const QString& path) {
        trashed << path;
        return Shell::RunResult{true, QString()};
    };
    QPointer<SheetHost> host;
    QPointer<QWidget> questionOwner;
    QStringList asked;
    AppModel* modelSeen = nullptr;
    services.alert = [&](const AlertSpec& alert) {
        asked << alert.message;
        if (!host) return 0; // later questions: yes
        const auto answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            questionOwner = box->parentWidget();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Move to Trash") button->click();
        };
        // The answer comes once the sheet that asked is gone.
        connect(host, &QObject::destroyed, modelSeen, [answer] { QTimer::singleShot(0, answer); });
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
    QCOMPARE(QApplication::activeWindow(), host.data());

    auto* sheet = qobject_cast<DetailSheet*>(host->sheet());
    QVERIFY(sheet);
    StyledButton* trash = sheet->footerButton(DetailSheet::ButtonKind::projectTrash);
    QVERIFY(trash->isVisible());
    QTest::mouseClick(trash, Qt::LeftButton);

    QTRY_VERIFY(!trashed.isEmpty());
    QVERIFY(!host);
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
    QCOMPARE(WindowServices::runAlert(question), 1);
    QVERIFY(!window.findChild<QMessageBox*>());
}

QTEST_MAIN(TestAlerts)
#include "tst_alerts.moc"
