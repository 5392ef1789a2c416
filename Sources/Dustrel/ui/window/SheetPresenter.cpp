/*
 * Shows the model's cleanup session, detail item and suggestion draft as window-modal sheets, at
 * most one for each. The model's state decides what is open: its signals run the sync methods,
 * which open, keep or close a host by comparing ids. A user's attempt to close takes the opposite
 * way, as the host asks the model to clear the state and the resulting signal brings the presenter
 * to call finish. The host also sizes itself to its content within the screen and adds scroll bars
 * where the content doesn't fit.
 */
#include "ui/window/SheetPresenter.h"

#include "ui/detail/DetailSheet.h"
#include "ui/kit/ViewTheme.h"
#include "ui/sheets/AppSuggestionSheet.h"
#include "ui/sheets/CleanupSheet.h"

#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

SheetHost::SheetHost(QWidget* sheet, std::function<bool()> mayDismiss, std::function<void()> dismiss,
                     QWidget* parent)
    : QDialog(parent), content(sheet), mayDismiss(std::move(mayDismiss)), dismiss(std::move(dismiss)) {
    // A dialog's frame: a title and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setPalette(ViewTheme::palette());
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    // The content keeps the size that fit gives it, instead of being stretched or squeezed to the
    // viewport.
    scroller->setWidgetResizable(false);
    scroller->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the sheet, so the sheet is deleted together with the
    // host.
    scroller->setWidget(sheet);
    layout->addWidget(scroller);
    sheet->installEventFilter(this);
    setWindowTitle(sheet->windowTitle());
    fit();
}

// Gives the dialog's size for the wanted content, cut to the room. With 600 x 900 wanted, a room
// of 800 x 700 and a bar of 15, the height is cut to 700 and the width grows to 615, so the
// vertical bar covers no content.
QSize SheetHost::fittedSize(QSize wanted, QSize room, int scrollBar) {
    QSize size = wanted.boundedTo(room);
    // A bar across one side takes room from the other, which may then need one too.
    const bool tall = wanted.height() > size.height();
    const bool wide = wanted.width() > size.width();
    if (tall) size.setWidth(std::min(wanted.width() + scrollBar, room.width()));
    if (wide || (tall && wanted.width() + scrollBar > room.width()))
        size.setHeight(std::min(wanted.height() + scrollBar, room.height()));
    return size;
}

QSize SheetHost::contentSize(const QWidget* sheet) {
    // A fixed size changes one bound at a time: while it grows, the new least
    // size already lies above the old most size, and the least one holds.
    const QSize least = sheet->minimumSize();
    // Going from a fixed 500 to 600, least may be 600 while the maximum is still 500. Raising most
    // to 600 keeps the bounds in order, which std::clamp requires.
    const QSize most = sheet->maximumSize().expandedTo(least);
    const QSize hint = sheet->sizeHint().expandedTo(sheet->minimumSizeHint());
    const int width = least.width() == most.width() ? least.width() : std::max(hint.width(), least.width());
    int height = hint.height();
    if (sheet->hasHeightForWidth()) height = sheet->heightForWidth(width);
    // A fixed height wins over both the hint and the height for the width.
    if (least.height() == most.height()) height = least.height();
    return QSize(width, std::clamp(height, least.height(), most.height()));
}

// Prefers the screen of the parent's window, where the sheet belongs, to the host's own. With no
// screen known, the size is left practically unlimited.
QSize SheetHost::room() const {
    const QScreen* shown = screen();
    if (parentWidget() && parentWidget()->window()->screen()) shown = parentWidget()->window()->screen();
    if (!shown) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window manager's frame comes off the screen too; before the first
    // frame is known, room is kept for a title bar.
    QSize frame = frameGeometry().size() - geometry().size();
    // A host not yet shown on an available area of 1920 x 1080 gets 1920 x 1032.
    if (!isVisible() || frame.isEmpty()) frame = frame.expandedTo(QSize(0, 48));
    return shown->availableGeometry().size() - frame;
}

void SheetHost::fit() {
    // Resizing the content and moving the host send events that lead back here; the flag stops
    // that recursion. Each way out below must clear it, or later fits would do nothing.
    if (fitting) return;
    fitting = true;
    const QSize wanted = contentSize(content);
    if (content->size() != wanted) content->resize(wanted);
    const QSize size = fittedSize(wanted, room(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    scroller->setVerticalScrollBarPolicy(size.height() < wanted.height() ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(size.width() < wanted.width() ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
    // Both bounds are compared too, since the size alone could match before it has been fixed.
    if (this->size() == size && minimumSize() == size && maximumSize() == size) {
        fitting = false;
        return;
    }
    setFixedSize(size);
    // A sheet that grew while shown stays whole on its screen, title bar included.
    if (isVisible() && screen()) {
        const QRect area = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        QPoint shift(0, 0);
        if (frame.bottom() > area.bottom()) shift.ry() = area.bottom() - frame.bottom();
        if (frame.right() > area.right()) shift.rx() = area.right() - frame.right();
        // Top and left are checked last, with the shift so far included, so they win when the
        // frame is larger than the area: the title bar stays reachable and the bottom runs over.
        if (frame.top() + shift.y() < area.top()) shift.ry() = area.top() - frame.top();
        if (frame.left() + shift.x() < area.left()) shift.rx() = area.left() - frame.left();
        if (!shift.isNull()) move(pos() + shift);
    }
    fitting = false;
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // The content may change its size or its hints while shown, and the host follows.
            fit();
            break;
        case QEvent::WindowTitleChange:
            setWindowTitle(content->windowTitle());
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SheetHost::showEvent(QShowEvent* event) {
    fit();
    QDialog::showEvent(event);
}

void SheetHost::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    fit();
}

// The flag goes first, because reject and closeEvent let the dialog go only when it is set.
// Calling the base directly skips the question to the model.
void SheetHost::finish() {
    finishing = true;
    QDialog::reject();
}

// Reached by Escape and through closeEvent. An empty mayDismiss counts as permission.
void SheetHost::reject() {
    if (finishing) return QDialog::reject();
    // The model decides: clearing the property makes the presenter finish us.
    if (mayDismiss && !mayDismiss()) return;
    if (dismiss) dismiss();
}

void SheetHost::closeEvent(QCloseEvent* event) {
    // Closing asks the model; the dialog goes only when the model let it finish.
    if (!finishing) reject();
    // Checked again because reject may have led through the model's signal to finish before it
    // returned.
    if (!finishing) return event->ignore();
    QDialog::closeEvent(event);
}

SheetPresenter::SheetPresenter(AppModel* model, QWidget* window)
    : QObject(window), model(model), window(window) {
    connect(model, &AppModel::sessionChanged, this, &SheetPresenter::syncCleanup);
    connect(model, &AppModel::detailIDChanged, this, &SheetPresenter::syncDetail);
    // A new result may change or remove the item behind the current detail id, so it runs the same
    // check as a new id.
    connect(model, &AppModel::resultChanged, this, &SheetPresenter::syncDetail);
    connect(model, &AppModel::suggestionDraftChanged, this, &SheetPresenter::syncSuggestion);
    // Opens sheets for state that was set before the presenter existed.
    syncCleanup();
    syncDetail();
    syncSuggestion();
}

SheetHost* SheetPresenter::open(QWidget* sheet, std::function<bool()> mayDismiss,
                                std::function<void()> dismiss) {
    auto* host = new SheetHost(sheet, std::move(mayDismiss), std::move(dismiss), window);
    host->addActions(shared);
    // Shows the sheet without blocking, so the caller gets the host back at once.
    host->open();
    return host;
}

void SheetPresenter::close(QPointer<SheetHost>& host) {
    if (host) host->finish();
    // Cleared at once, whenever the host itself is deleted, so the sync methods no longer take it
    // for an open sheet.
    host = nullptr;
}

void SheetPresenter::syncCleanup() {
    const OptSession& session = model->session();
    if (!session) return close(cleanup);
    // Other changes within one session, such as its phase, leave the sheet alone; a new id
    // replaces it.
    if (cleanup && session->id == cleanupID) return;
    close(cleanup);
    cleanupID = session->id;
    // The first function refuses dismissal while the cleanup is running; the second clears the
    // session, which comes back here and closes the host.
    cleanup = open(
        new CleanupSheet(model),
        [m = model] { return !m->session() || m->session()->phase != CleanupSession::Phase::running; },
        [m = model] { m->setSession(std::nullopt); });
}

void SheetPresenter::syncDetail() {
    const OptItem item = model->detailItem();
    // Also closes the sheet when the model no longer finds an item for the id.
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
    // Edits that keep the draft's id don't rebuild the sheet, which would lose its focus and
    // cursor.
    if (suggestion && draft->id == draftID) return;
    close(suggestion);
    draftID = draft->id;
    suggestion =
        open(new AppSuggestionSheet(model), {}, [m = model] { m->setSuggestionDraft(std::nullopt); });
}
