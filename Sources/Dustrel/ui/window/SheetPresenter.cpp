#include "ui/window/SheetPresenter.h"

#include "ui/sheets/AppSuggestionSheet.h"
#include "ui/sheets/CleanupSheet.h"
#include "ui/detail/DetailSheet.h"
#include "ui/kit/ViewTheme.h"

#include <QCloseEvent>
#include <QVBoxLayout>

SheetHost::SheetHost(QWidget* sheet, std::function<bool()> mayDismiss, std::function<void()> dismiss,
                     QWidget* parent)
    : QDialog(parent), content(sheet), mayDismiss(std::move(mayDismiss)), dismiss(std::move(dismiss)) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setPalette(ViewTheme::palette());
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    sheet->setParent(this);
    const QSize wanted = sheet->sizeHint();
    if (wanted.isValid() && !wanted.isEmpty()) setFixedSize(wanted);
}

void SheetHost::finish() {
    finishing = true;
    QDialog::reject();
}

void SheetHost::reject() {
    if (finishing) return QDialog::reject();
    // The model decides: clearing the property makes the presenter finish us.
    if (mayDismiss && !mayDismiss()) return;
    if (dismiss) dismiss();
}

void SheetHost::closeEvent(QCloseEvent* event) {
    // Closing asks the model; the dialog goes only when the model let it finish.
    if (!finishing) reject();
    if (!finishing) return event->ignore();
    QDialog::closeEvent(event);
}

SheetPresenter::SheetPresenter(AppModel* model, QWidget* window)
    : QObject(window), model(model), window(window) {
    connect(model, &AppModel::sessionChanged, this, &SheetPresenter::syncCleanup);
    connect(model, &AppModel::detailIDChanged, this, &SheetPresenter::syncDetail);
    connect(model, &AppModel::resultChanged, this, &SheetPresenter::syncDetail);
    connect(model, &AppModel::suggestionDraftChanged, this, &SheetPresenter::syncSuggestion);
    syncCleanup();
    syncDetail();
    syncSuggestion();
}

SheetHost* SheetPresenter::open(QWidget* sheet, std::function<bool()> mayDismiss,
                                std::function<void()> dismiss) {
    auto* host = new SheetHost(sheet, std::move(mayDismiss), std::move(dismiss), window);
    host->open();
    return host;
}

void SheetPresenter::close(QPointer<SheetHost>& host) {
    if (host) host->finish();
    host = nullptr;
}

void SheetPresenter::syncCleanup() {
    const OptSession& session = model->session();
    if (!session) return close(cleanup);
    if (cleanup && session->id == cleanupID) return;
    close(cleanup);
    cleanupID = session->id;
    cleanup = open(
        new CleanupSheet(model),
        [m = model] { return !m->session() || m->session()->phase != CleanupSession::Phase::running; },
        [m = model] { m->setSession(std::nullopt); });
}

void SheetPresenter::syncDetail() {
    const OptItem item = model->detailItem();
    if (!item) return close(detail);
    // A later result keeps the sheet of the same item open.
    if (detail && item->id == detailItemID) return;
    close(detail);
    detailItemID = item->id;
    detail = open(new DetailSheet(model, *item), {}, [m = model] { m->setDetailID(std::nullopt); });
}

void SheetPresenter::syncSuggestion() {
    const OptDraft& draft = model->suggestionDraft();
    if (!draft) return close(suggestion);
    if (suggestion && draft->id == draftID) return;
    close(suggestion);
    draftID = draft->id;
    suggestion =
        open(new AppSuggestionSheet(model), {}, [m = model] { m->setSuggestionDraft(std::nullopt); });
}
