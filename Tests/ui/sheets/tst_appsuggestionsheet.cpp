/*
 * Drives the suggestion form the way a user does, with key presses and clicks, and checks what is
 * sent and what becomes of the draft in the model. FakeService records each attempt and keeps the
 * callback, so a test decides when the reply comes and whether it succeeds. Cancelling the form or
 * finishing it clears the draft, while a failed reply leaves it for another try. The model and the
 * service are created before the sheet and outlive it, because the sheet's delivery points back
 * into the service.
 */
#include "ui/kit/CheckBox.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"
#include "ui/sheets/AppSuggestionSheet.h"

#include "SheetFixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace SheetFixture;

namespace {
// A delivery that records each attempt and answers when the test says so.
struct FakeService {
    QList<SuggestionForm::Attempt> attempts;
    std::function<void(bool)> pending;

    SuggestionDelivery delivery() {
        SuggestionDelivery d;
        d.systemVersion = [] { return QStringLiteral("14.5.0"); };
        // The lambda captures this, so the service must neither move nor die while a sheet can
        // still send.
        d.send = [this](const SuggestionForm::Attempt& attempt, std::function<void(bool)> done) {
            attempts << attempt;
            pending = std::move(done);
        };
        return d;
    }
    void answer(bool ok) {
        // Needs a send still waiting, since calling an empty std::function throws. The callback is
        // moved out and the field cleared before the call, so a send started from within the
        // callback would keep its own entry.
        auto done = std::move(pending);
        pending = nullptr;
        done(ok);
    }
};

AppSuggestionDraft draft(bool withFolder) {
    AppSuggestionDraft d;
    if (withFolder) d.folder = SuggestedFolder{QStringLiteral("~/.cache/figma"), 2'000'000};
    return d;
}

struct Host {
    Host(AppModel& model, FakeService& service) {
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        // The dialog is the parent and deletes the sheet, so the pointer is valid only as long as
        // the Host.
        sheet = new AppSuggestionSheet(&model, &dialog);
        sheet->setDelivery(service.delivery());
        layout->addWidget(sheet);
        // Escape or closing the window rejects the dialog, which drops the draft. The model is the
        // context object, so the connection ends with it.
        QObject::connect(&dialog, &QDialog::rejected, &model,
                         [&model] { model.setSuggestionDraft(std::nullopt); });
        dialog.show();
    }
    QDialog dialog;
    AppSuggestionSheet* sheet;
};
} // namespace

class AppSuggestionSheetTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ViewTheme::setAppearance(Appearance::light); }

    void sendFailRetrySucceed() {
        AppModel model(quietServices());
        model.setSuggestionDraft(draft(true));
        FakeService service;
        Host host(model, service);
        AppSuggestionSheet* sheet = host.sheet;
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        QCOMPARE(QApplication::focusWidget(), sheet->nameField());
        QVERIFY(sheet->visibleTexts().contains(QStringLiteral("Linux 14.5.0")));
        QVERIFY(!sheet->visibleTexts().contains(QStringLiteral("~/.cache/figma")));
        QVERIFY(!sheet->sendButton()->isEnabled());

        QTest::keyClicks(sheet->nameField(), QStringLiteral("  Figma "));
        QVERIFY(sheet->sendButton()->isEnabled());
        QTest::mouseClick(sheet->folderToggle(), Qt::LeftButton);
        QVERIFY(sheet->visibleTexts().contains(QStringLiteral("~/.cache/figma")));
        QVERIFY(sheet->visibleTexts().contains(QStringLiteral("2 MB")));
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QCOMPARE(service.attempts.size(), 1);
        // Blanks around the name are cut in the attempt, while the field keeps what was typed, as
        // the check after the failure shows.
        QCOMPARE(service.attempts[0].app, QStringLiteral("Figma"));
        QCOMPARE(service.attempts[0].folder->path, QStringLiteral("~/.cache/figma"));

        // In flight: nothing can be sent twice and nothing closes.
        QVERIFY(!sheet->sendButton()->isEnabled());
        QVERIFY(!sheet->cancelButton()->isEnabled());
        QVERIFY(!sheet->nameField()->isEnabled());
        QVERIFY(!sheet->canDismiss());
        // A click, Escape on the sheet and on the dialog, and close() each try another way to send
        // or leave; none may add an attempt or drop the draft.
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTest::keyClick(&host.dialog, Qt::Key_Escape);
        host.dialog.close();
        QVERIFY(host.dialog.isVisible());
        QCOMPARE(service.attempts.size(), 1);
        QVERIFY(model.suggestionDraft());

        service.answer(false);
        const QString failure = QStringLiteral("Couldn’t send the request. Please try again.");
        QVERIFY(sheet->visibleTexts().contains(failure));
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("  Figma "));
        QVERIFY(sheet->sendButton()->isEnabled());

        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QVERIFY(!sheet->visibleTexts().contains(failure));
        QCOMPARE(service.attempts.size(), 2);
        // Nothing was edited between the two sends, so the retry carries the same ID and can be
        // recognised as the same request.
        QCOMPARE(service.attempts[1].id, service.attempts[0].id);
        service.answer(true);

        // Compares the whole list, so any leftover of the form, such as the failure text or a
        // label, would show.
        QCOMPARE(sheet->visibleTexts(),
                 (QStringList{QStringLiteral("Request App Cleanup Support"),
                              QStringLiteral("Request sent. Thank you!"), QStringLiteral("Done")}));
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        QVERIFY(!model.suggestionDraft());
    }

    void aChangedRequestGetsANewId() {
        AppModel model(quietServices());
        model.setSuggestionDraft(draft(true));
        FakeService service;
        AppSuggestionSheet sheet(&model);
        sheet.setDelivery(service.delivery());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.nameField()->setText(QStringLiteral("Figma"));
        QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
        service.answer(false);
        // Three sends with an edit before the second and the third: first the folder is added,
        // then the name changes. Each edit must give a new ID, unlike a plain retry.
        QTest::mouseClick(sheet.folderToggle(), Qt::LeftButton);
        QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
        service.answer(false);
        sheet.nameField()->setText(QStringLiteral("Figma Desktop"));
        QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
        QCOMPARE(service.attempts.size(), 3);
        QVERIFY(service.attempts[1].id != service.attempts[0].id);
        QVERIFY(service.attempts[2].id != service.attempts[1].id);
        QVERIFY(!service.attempts[0].folder && service.attempts[1].folder && service.attempts[2].folder);
    }

    void withoutAFolderThereIsNoToggle() {
        AppModel model(quietServices());
        model.setSuggestionDraft(draft(false));
        FakeService service;
        AppSuggestionSheet sheet(&model);
        sheet.setDelivery(service.delivery());
        // The sheet is never shown here, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the toggle itself is hidden.
        QVERIFY(!sheet.folderToggle()->isVisibleTo(&sheet));
        QVERIFY(!sheet.visibleTexts().contains(QStringLiteral("Include folder path and estimated size")));
        sheet.nameField()->setText(QStringLiteral("Figma"));
        QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
        QVERIFY(!service.attempts.first().folder);
    }

    // Return in the name field sends the request (the bound default) and never
    // closes the form; Escape is Cancel, and so is Return on a focused Cancel.
    void keys() {
        AppModel model(quietServices());
        model.setSuggestionDraft(draft(true));
        FakeService service;
        Host host(model, service);
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        QLineEdit* field = host.sheet->nameField();
        // In a QDialog push buttons are auto-default unless told otherwise and may take over the
        // default role when focused. Cancel is kept out of that, so Send stays the bound default.
        QVERIFY(!host.sheet->cancelButton()->autoDefault() && !host.sheet->cancelButton()->isDefault());
        QVERIFY(host.sheet->sendButton()->isDefault());

        // With the name still empty Return neither sends nor closes the dialog.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(service.attempts.isEmpty());
        QVERIFY(model.suggestionDraft());

        QTest::keyClicks(field, QStringLiteral("Figma"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(service.attempts.size(), 1);
        // The first request is still unanswered, so a second Return must not send.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(service.attempts.size(), 1);
        service.answer(false);

        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!model.suggestionDraft());

        // Return on the Cancel a user tabbed to is Cancel: nothing is sent.
        model.setSuggestionDraft(draft(true));
        // A second form on the same model and service: the count stays at the 1 attempt of the
        // first form.
        Host again(model, service);
        QVERIFY(QTest::qWaitForWindowExposed(&again.dialog));
        QTest::keyClicks(again.sheet->nameField(), QStringLiteral("Figma"));
        again.sheet->cancelButton()->setFocus();
        QTest::keyClick(again.sheet->cancelButton(), Qt::Key_Return);
        QCOMPARE(service.attempts.size(), 1);
        QVERIFY(!model.suggestionDraft());
    }

    void closingWhileSendingIsSafe() {
        AppModel model(quietServices());
        model.setSuggestionDraft(draft(false));
        FakeService service;
        // On the heap so that it can be deleted between the send and the reply. The service still
        // holds the callback then, so the callback must notice that its sheet is gone.
        auto* sheet = new AppSuggestionSheet(&model);
        sheet->setDelivery(service.delivery());
        sheet->nameField()->setText(QStringLiteral("Figma"));
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        delete sheet;
        service.answer(true); // the reply finds the sheet gone and touches nothing
        QVERIFY(model.suggestionDraft());
    }

    void renders_data() {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<bool>("sent");
        QTest::newRow("form light") << int(Appearance::light) << false;
        QTest::newRow("form dark") << int(Appearance::dark) << false;
        QTest::newRow("sent light") << int(Appearance::light) << true;
        QTest::newRow("sent dark") << int(Appearance::dark) << true;
    }
    void renders() {
        QFETCH(int, appearance);
        QFETCH(bool, sent);
        ViewTheme::setAppearance(Appearance(appearance));
        AppModel model(quietServices());
        model.setSuggestionDraft(draft(true));
        FakeService service;
        AppSuggestionSheet sheet(&model);
        sheet.setDelivery(service.delivery());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.nameField()->setText(QStringLiteral("Figma"));
        QTest::mouseClick(sheet.folderToggle(), Qt::LeftButton);
        QVERIFY(sheet.state().includeFolder);
        if (sent) {
            QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
            service.answer(true);
        }
        // The content has changed since show(), so the size is taken anew before the grab.
        sheet.resize(sheet.sizeHint());
        const QImage picture = sheet.grab().toImage();
        QCOMPARE(picture.width(), AppSuggestionSheet::sheetWidth);
        QVERIFY(picture.height() > (sent ? 80 : 200));
        QVERIFY(isInked(picture, sent ? 800 : 2000));
        // "form light" becomes suggestion-form-light.png in the temporary folder; the next run
        // overwrites it.
        const QString tag =
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(picture.save(QDir::temp().filePath(QStringLiteral("suggestion-%1.png").arg(tag))));
        // A pixel near the corner shows bare background, which must be dark exactly in the dark
        // appearance.
        QCOMPARE(picture.pixelColor(2, 2).lightness() < 128, Appearance(appearance) == Appearance::dark);
    }
};

QTEST_MAIN(AppSuggestionSheetTest)
#include "tst_appsuggestionsheet.moc"
