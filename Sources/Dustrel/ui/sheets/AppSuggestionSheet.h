#pragma once

#include "app/AppModel.h"
#include "ui/sheets/SuggestionDelivery.h"
#include "ui/sheets/SuggestionForm.h"

#include <QWidget>

class CheckBox;
class QLabel;
class QLineEdit;
class Spinner;
class StyledButton;

// The sheet that sends a request for support of a new application: the name,
// the system version and optionally the draft's folder. A failed request can be
// sent again under the same id. It closes by emptying the model's draft.
class AppSuggestionSheet : public QWidget {
    Q_OBJECT
public:
    explicit AppSuggestionSheet(AppModel* model, QWidget* parent = nullptr);

    static constexpr int sheetWidth = 470;

    void setDelivery(SuggestionDelivery delivery);
    const SuggestionForm::State& state() const { return form; }
    // False while a request of the model's draft is in flight: the window keeps the sheet open.
    bool canDismiss() const;

    QLineEdit* nameField() const { return name; }
    CheckBox* folderToggle() const { return toggle; }
    StyledButton* sendButton() const { return send; }
    StyledButton* cancelButton() const { return cancel; }
    StyledButton* doneButton() const { return done; }
    // The visible texts, top to bottom (the name field excluded).
    QStringList visibleTexts() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    void finish(bool ok);
    void dismiss();
    // Escape is Cancel while the form shows (and does nothing while it sends).
    bool escape();
    void refresh();

    AppModel* model;
    AppSuggestionDraft draft;
    SuggestionDelivery delivery;
    SuggestionForm::State form;

    QWidget* confirmation;
    QLabel* prompt;
    QWidget* formBox;
    QLineEdit* name;
    QLabel* systemValue;
    QWidget* toggleRow;
    CheckBox* toggle;
    QWidget* folderDetails;
    QLabel* failure;
    Spinner* spinner;
    StyledButton* cancel;
    StyledButton* send;
    StyledButton* done;
};
