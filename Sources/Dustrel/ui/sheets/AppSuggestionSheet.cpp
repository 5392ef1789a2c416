/*
 * Builds the request form once and afterwards only shows, hides and enables its parts. The input
 * handlers and the outcome of a delivery change the form state, and refresh() then derives the
 * whole view from that state and the draft. Sending runs from submit() through the delivery's
 * callback to finish(), which leaves the sheet either confirmed or ready for another try. Closing
 * goes through the model: the sheet empties the model's draft and does not close itself.
 */
#include "ui/sheets/AppSuggestionSheet.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QLabel* caption(const QString& text, QWidget* parent, bool selectable = false) {
    QLabel* l = SheetParts::label(text, ViewTheme::font(10), ViewTheme::secondaryLabel(), true, parent);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
} // namespace

// The draft is copied here, or an empty one taken when the model has none, so the sheet keeps its
// contents after the model's draft is emptied.
AppSuggestionSheet::AppSuggestionSheet(AppModel* m, QWidget* parent)
    : QWidget(parent), model(m), draft(m->suggestionDraft().value_or(AppSuggestionDraft{})),
      delivery(SuggestionDelivery::live()) {
    SheetParts::paintAsSheet(this);
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    const QString title = translated(QStringLiteral("Request App Cleanup Support"));
    setWindowTitle(title);
    column->addWidget(
        SheetParts::label(title, ViewTheme::font(17, QFont::Bold), ViewTheme::primaryLabel(), true, this));

    confirmation = new QWidget(this);
    auto* confirmationRow = new QHBoxLayout(confirmation);
    confirmationRow->setContentsMargins(0, 0, 0, 0);
    confirmationRow->setSpacing(6);
    const QColor safe = SheetTone::color(Tone::safe);
    confirmationRow->addWidget(
        new SymbolView(QStringLiteral("checkmark.circle.fill"), 13, safe, confirmation));
    confirmationRow->addWidget(
        SheetParts::label(translated(QStringLiteral("Request sent. Thank you!")), ViewTheme::font(13), safe),
        1);
    column->addWidget(confirmation);

    prompt = SheetParts::label(
        translated(QStringLiteral(
            "Which app or tool should Dustrel support for cleaning up caches and other files?")),
        ViewTheme::font(13), ViewTheme::secondaryLabel(), true, this);
    column->addWidget(prompt);

    formBox = new QWidget(this);
    auto* fields = new QGridLayout(formBox);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setVerticalSpacing(10);
    fields->setHorizontalSpacing(10);
    fields->setColumnStretch(1, 1);
    name = new QLineEdit(formBox);
    name->setFont(ViewTheme::font(13));
    name->setPlaceholderText(translated(QStringLiteral("App name")));
    fields->addWidget(SheetParts::label(translated(QStringLiteral("App name")), ViewTheme::font(13),
                                        ViewTheme::primaryLabel()),
                      0, 0);
    fields->addWidget(name, 0, 1);
    systemValue = SheetParts::label({}, ViewTheme::font(13), ViewTheme::secondaryLabel());
    fields->addWidget(SheetParts::label(translated(QStringLiteral("Operating system")), ViewTheme::font(13),
                                        ViewTheme::primaryLabel()),
                      1, 0);
    fields->addWidget(systemValue, 1, 1);

    toggleRow = new QWidget(formBox);
    auto* toggleLayout = new QHBoxLayout(toggleRow);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    toggleLayout->setSpacing(8);
    toggle = new CheckBox(false, toggleRow);
    toggleLayout->addWidget(toggle);
    toggleLayout->addWidget(
        SheetParts::label(translated(QStringLiteral("Include folder path and estimated size")),
                          ViewTheme::font(13), ViewTheme::primaryLabel()),
        1);
    fields->addWidget(toggleRow, 2, 0, 1, 2);

    folderDetails = new QWidget(formBox);
    auto* details = new QVBoxLayout(folderDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(4);
    // These captions are made once, because the sheet's draft does not change later; refresh()
    // merely shows or hides the box around them. Without a folder just the note about the home
    // folder is built.
    if (draft.folder) {
        details->addWidget(caption(draft.folder->path, folderDetails, true));
        details->addWidget(caption(Bytes::format(draft.folder->bytes), folderDetails));
    }
    details->addWidget(
        caption(translated(QStringLiteral("~ replaces your home folder. Check the path before sending it.")),
                folderDetails));
    fields->addWidget(folderDetails, 3, 0, 1, 2);
    column->addWidget(formBox);

    failure = SheetParts::label(translated(QStringLiteral("Couldn’t send the request. Please try again.")),
                                ViewTheme::font(12), ViewTheme::systemRed(), true, this);
    column->addWidget(failure);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    spinner = new Spinner(14, this);
    buttons->addWidget(spinner);
    cancel = new StyledButton(translated(QStringLiteral("Cancel")), StyledButton::Style::outline, this);
    send = new StyledButton(translated(QStringLiteral("Send Request")), StyledButton::Style::primary, this);
    done = new StyledButton(translated(QStringLiteral("Done")), StyledButton::Style::primary, this);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    buttons->addWidget(done);
    column->addLayout(buttons);

    connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
        form.name = text;
        refresh();
    });
    // The form state, not the box, holds the choice: a click flips the state, and refresh() sets
    // the box from it.
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        form.includeFolder = !form.includeFolder;
        refresh();
    });
    connect(cancel, &QPushButton::clicked, this, &AppSuggestionSheet::dismiss);
    connect(done, &QPushButton::clicked, this, &AppSuggestionSheet::dismiss);
    connect(send, &QPushButton::clicked, this, &AppSuggestionSheet::submit);
    // Both callbacks read the sheet's current state when they are called, so the answer follows
    // the request as it starts and ends.
    new DismissGuard(
        this, [this] { return canDismiss(); }, [this] { return escape(); });
    // Must come after the last widget is created, since refresh() touches nearly all of them
    // through plain pointers that have no initial value.
    refresh();
}

void AppSuggestionSheet::setDelivery(SuggestionDelivery d) {
    delivery = std::move(d);
    // The system version shown in the form comes from the delivery, so replacing the delivery has
    // to update the text.
    refresh();
}

bool AppSuggestionSheet::canDismiss() const {
    // Once the model's draft is gone there is nothing left to protect, and the sheet may go
    // whatever state its own form is in.
    return !model->suggestionDraft() || SuggestionForm::shown(form, draft).canDismiss;
}

void AppSuggestionSheet::submit() {
    // Checked here too and not left to the button's enabled state: a request already in flight or
    // an unsuitable name ends the call before any state changes.
    if (!SuggestionForm::canSend(form.name, form.isSending)) return;
    // The previous attempt is handed in so that a retry can keep its id; the new one is stored for
    // the next retry.
    const SuggestionForm::Attempt attempt =
        SuggestionForm::nextAttempt(form.name, form.includeFolder, draft, form.lastAttempt);
    form.lastAttempt = attempt;
    form.failed = false;
    // Set before the delivery starts. If the callback ran at once, finish() would clear the flag
    // first, and setting it afterwards would leave the form sending forever.
    form.isSending = true;
    refresh();
    // The answer may arrive after the sheet has been deleted; the guarded pointer is then null and
    // the outcome is dropped.
    QPointer<AppSuggestionSheet> self(this);
    delivery.send(attempt, [self](bool ok) {
        if (self) self->finish(ok);
    });
}

// Ends the attempt begun by submit(). A failure keeps the name and the folder choice for a retry,
// and its message stays until the next submit() clears it.
void AppSuggestionSheet::finish(bool ok) {
    if (ok)
        form.sent = true;
    else
        form.failed = true;
    form.isSending = false;
    refresh();
}

void AppSuggestionSheet::dismiss() {
    if (!canDismiss()) return;
    // Emptying the draft is the request to close; whoever shows the sheet for that draft has to
    // take it away.
    model->setSuggestionDraft(std::nullopt);
}

// Safe to repeat after any change, as it sets each part from the state and keeps nothing of its
// own. The height is fitted last, when the visibility of the parts is settled.
void AppSuggestionSheet::refresh() {
    const SuggestionForm::Shown v = SuggestionForm::shown(form, draft);
    // The version source is a callable that may be unset; an empty text is passed on in that case.
    systemValue->setText(
        SuggestionForm::systemText(delivery.systemVersion ? delivery.systemVersion() : QString()));
    confirmation->setVisible(v.confirmation);
    prompt->setVisible(v.form);
    formBox->setVisible(v.form);
    formBox->setEnabled(v.formEnabled);
    toggleRow->setVisible(v.folderToggle);
    toggle->setOn(form.includeFolder);
    folderDetails->setVisible(v.folderDetails);
    failure->setVisible(v.failure);
    spinner->setVisible(v.spinner);
    cancel->setVisible(v.cancel);
    cancel->setEnabled(v.cancelEnabled);
    send->setVisible(v.send);
    send->setEnabled(v.sendEnabled);
    done->setVisible(v.done);
    // Return sends the request while the form shows, and is Done after success.
    send->setDefault(v.send);
    done->setDefault(v.done);
    // The form's own grid keeps the size of rows just hidden until it is laid
    // out again, which would otherwise come after the sheet took its height.
    formBox->layout()->activate();
    SheetParts::fitHeight(this);
}

// Visibility is asked relative to the sheet, so the answer is also right before the sheet itself
// is on screen. The buttons are no labels and are therefore added separately.
QStringList AppSuggestionSheet::visibleTexts() const {
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>())
        if (label->isVisibleTo(this)) texts << label->text();
    for (const StyledButton* b : {cancel, send, done})
        if (b->isVisibleTo(this)) texts << b->text();
    return texts;
}

void AppSuggestionSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After success the form is hidden, so the name field has no use for the focus.
    if (!form.sent) name->setFocus();
}

// Returns false when Cancel is not visible, as after a successful request. While Cancel is visible
// but disabled the key does nothing, yet true is still returned.
bool AppSuggestionSheet::escape() {
    if (!cancel->isVisible()) return false;
    if (cancel->isEnabled()) cancel->click();
    return true;
}
