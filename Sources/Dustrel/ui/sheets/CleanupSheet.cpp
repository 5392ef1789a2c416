/*
 * Shows a cleanup session from its confirmation to its result, as a header, a scrolling list of
 * tasks and a row of buttons. Each session change in the model leads to refresh(), which copies
 * the session, updates or rebuilds the rows, derives header and footer from the session's counts
 * and fits the height last. Button clicks go back to the model through act(), whose changes return
 * by the same signal. The sheet works on its own copy, so it can still draw after the model has
 * dropped the session.
 */
#include "ui/sheets/CleanupSheet.h"

#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"
#include "ui/sheets/TaskRow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace CleanupSheetText;
using Action = Button::Action;

namespace {
constexpr int listMinHeight = 160;
constexpr int listMaxHeight = 360;
constexpr int padding = 22;

StyledButton::Style styleOf(Button::Style style) {
    switch (style) {
    case Button::Style::primary:
        return StyledButton::Style::primary;
    case Button::Style::destructive:
        return StyledButton::Style::destructive;
    // Leaves the switch for the shared return below, which also gives any value outside the list
    // the outline look.
    case Button::Style::outline:
        break;
    }
    return StyledButton::Style::outline;
}

// A header line: the text alone, or after its symbol.
QWidget* lineWidget(const Line& line, qreal points, QWidget* parent, bool monospaced = false) {
    const QFont font = monospaced ? ViewTheme::monospacedFont(points) : ViewTheme::font(points);
    QLabel* text = SheetParts::label(line.text, font, SheetTone::color(line.tone), true);
    // The label was made without a parent. Alone it gets one here; in a row the layout gives it
    // one.
    if (line.symbol.isEmpty()) {
        text->setParent(parent);
        return text;
    }
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(line.symbol, points, SheetTone::color(line.symbolTone), row), 0,
                      Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}
// Parts added to a shown sheet would appear only on the next turn of the event
// loop, and until then its height is measured without them: they show at once.
void showLaidOut(QLayout* layout) {
    // Stretches are layout items without a widget and are passed over.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* part = layout->itemAt(i)->widget()) part->show();
}
} // namespace

CleanupSheet::CleanupSheet(AppModel* m, QWidget* parent) : QWidget(parent), model(m) {
    SheetParts::paintAsSheet(this);
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);

    header = new QWidget(this);
    headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    column->addWidget(header);

    list = new QScrollArea(this);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the width left for the rows is the same whether or not they overflow;
    // fitList() subtracts the bar's width on that basis.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->viewport()->setAutoFillBackground(false);
    listContent = new QWidget(list);
    rowsLayout = new QVBoxLayout(listContent);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    rowsLayout->addStretch(1);
    list->setWidget(listContent);
    column->addWidget(list);

    footer = new QWidget(this);
    footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(8);
    // This stretch pushes the buttons to the right and stays at index 0 for good; rebuildFooter()
    // clears from index 1 on.
    footerLayout->addStretch(1);
    column->addWidget(footer);

    connect(model, &AppModel::sessionChanged, this, &CleanupSheet::refresh);
    new DismissGuard(
        this, [this] { return canDismiss(); }, [this] { return escape(); });
    refresh();
}

bool CleanupSheet::canDismiss() const {
    // Once the model has let the session go, nothing holds the window.
    return !model->session() || CleanupSheetText::canDismiss(session.phase);
}

// Finds the button now in the footer for an action, or null when the current phase offers none, so
// callers must check.
StyledButton* CleanupSheet::button(Action action) const {
    for (const auto& [a, b] : buttons)
        if (a == action) return b;
    return nullptr;
}

bool CleanupSheet::showsSpinner() const {
    return footerSpinner != nullptr;
}

QStringList CleanupSheet::headerTexts() const {
    QStringList texts;
    // Replaced labels stay children until the event loop deletes them, but they were hidden first,
    // so this test leaves them out.
    for (const QLabel* label : header->findChildren<QLabel*>())
        if (label->isVisibleTo(header)) texts << label->text();
    return texts;
}

void CleanupSheet::refresh() {
    // After the session ends the sheet keeps showing the last one until the
    // window takes it away.
    if (const OptSession& current = model->session()) {
        // Compared before the copy below overwrites the old session. With the same id and number
        // of tasks the row widgets are kept and just given new data; otherwise the indexes of rows
        // and tasks could not be matched.
        const bool sameSession = current->id == session.id && current->tasks.size() == session.tasks.size();
        session = *current;
        if (!sameSession || taskRows.isEmpty())
            rebuildRows();
        else
            for (qsizetype i = 0; i < taskRows.size(); ++i)
                taskRows[i]->setTask(session.tasks[i]);
    } else if (taskRows.isEmpty()) {
        // With neither a session nor rows the list is still laid out, holding nothing but its
        // stretch.
        rebuildRows();
    }
    const Counts counts = countsOf(session);
    rebuildHeader(CleanupSheetText::header(counts));
    rebuildFooter(CleanupSheetText::footer(counts));
    fitList();
}

void CleanupSheet::rebuildHeader(const Header& h) {
    // Old parts go later: a button's click may be what changed the session.
    for (QWidget* old : header->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    // Deleting a layout item does not delete its widget; the widgets were dealt with above.
    while (QLayoutItem* item = headerLayout->takeAt(0))
        delete item;
    // The old bar is about to be deleted, and a header without progress creates no new one.
    progress = nullptr;
    setWindowTitle(h.title);

    QLabel* title =
        SheetParts::label(h.title, ViewTheme::font(20, QFont::DemiBold), ViewTheme::primaryLabel());
    if (h.titleSymbol.isEmpty()) {
        title->setParent(header);
        headerLayout->addWidget(title);
    } else {
        auto* row = new QWidget(header);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(new SymbolView(h.titleSymbol, 26, SheetTone::color(h.titleSymbolTone), row));
        layout->addWidget(title, 1);
        headerLayout->addWidget(row);
    }
    if (h.summary) headerLayout->addWidget(lineWidget(*h.summary, 13, header));
    if (h.review) headerLayout->addWidget(lineWidget(*h.review, 12.5, header));
    if (h.quitTip) headerLayout->addWidget(lineWidget(*h.quitTip, 12, header));
    if (h.progress) {
        progress = new QProgressBar(header);
        progress->setRange(0, h.progressTotal);
        progress->setValue(*h.progress);
        progress->setTextVisible(false);
        progress->setFixedHeight(6);
        headerLayout->addWidget(progress);
    }
    if (h.freedSoFar) headerLayout->addWidget(lineWidget(*h.freedSoFar, 12, header, true));
    if (h.freeSpace) headerLayout->addWidget(lineWidget(*h.freeSpace, 12.5, header, true));
    if (h.movedToTrash) headerLayout->addWidget(lineWidget(*h.movedToTrash, 12.5, header, true));
    if (h.delayedNote) headerLayout->addWidget(lineWidget(*h.delayedNote, 12, header));
    if (h.failedNote) headerLayout->addWidget(lineWidget(*h.failedNote, 12.5, header));
    showLaidOut(headerLayout);
}

void CleanupSheet::rebuildRows() {
    // Rows are hidden at once and deleted later, since the rebuild may have been started from
    // inside one of their own signals.
    for (TaskRow* row : taskRows) {
        row->hide();
        row->deleteLater();
    }
    taskRows.clear();
    while (rowsLayout->count() > 0)
        if (QLayoutItem* item = rowsLayout->takeAt(0)) {
            // What remains here are the dividers. The rows were handled above and still exist,
            // because their deletion is deferred, so the cast can tell them apart.
            if (item->widget() && !qobject_cast<TaskRow*>(item->widget())) {
                item->widget()->hide();
                item->widget()->deleteLater();
            }
            delete item;
        }
    for (const CleanupTask& task : session.tasks) {
        auto* row = new TaskRow(task, listContent);
        // Opening or closing a row's output changes the content height, so the list and the sheet
        // are measured again.
        connect(row, &TaskRow::expandedChanged, this, &CleanupSheet::fitList);
        taskRows << row;
        rowsLayout->addWidget(row);
        rowsLayout->addWidget(SheetParts::divider(listContent));
    }
    rowsLayout->addStretch(1);
    showLaidOut(rowsLayout);
}

void CleanupSheet::rebuildFooter(const QList<Button>& wanted) {
    // The same buttons stay, so that keyboard focus stays where it is.
    if (shownButtons == wanted && bool(footerSpinner) == footerSpins(session.phase)) return;
    shownButtons = wanted;
    for (const auto& [action, b] : buttons) {
        b->hide();
        // Deferred because this may run inside the button's own click: act() changes the model,
        // and the model's signal leads back here.
        b->deleteLater();
    }
    buttons.clear();
    if (footerSpinner) {
        footerSpinner->deleteLater();
        footerSpinner = nullptr;
    }
    // Counting down to one item keeps the leading stretch, which is added once in the constructor.
    while (footerLayout->count() > 1)
        delete footerLayout->takeAt(1);

    if (footerSpins(session.phase)) {
        footerSpinner = new Spinner(16, footer);
        footerLayout->addWidget(footerSpinner);
    }
    for (const Button& look : wanted) {
        auto* b = new StyledButton(look.text, styleOf(look.style), footer);
        if (!look.symbol.isEmpty()) b->setSymbol(look.symbol);
        b->setToolTip(look.tooltip);
        b->setEnabled(look.enabled);
        // Only the bound button answers Return; nothing else is a default.
        b->setDefault(look.role == Button::Role::defaultKey);
        // Copied by value: the loop's reference would no longer be valid when the click arrives.
        const Action action = look.action;
        connect(b, &QPushButton::clicked, this, [this, action] { act(action); });
        footerLayout->addWidget(b);
        buttons << qMakePair(action, b);
    }
    showLaidOut(footerLayout);
}

void CleanupSheet::fitList() {
    // The rows' height at the width they get (an open output box wraps to it),
    // not at whatever width the list had before the sheet was shown.
    const int width = sheetWidth - 2 * padding - list->verticalScrollBar()->sizeHint().width();
    QLayout* rows = listContent->layout();
    // Drops the sizes the layout has cached, which may date from before a row changed.
    rows->invalidate();
    const int content =
        rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : rows->totalSizeHint().height();
    // Short lists are padded and long ones scroll: content 90 high gives 160, 250 stays 250, and
    // 700 gives 360. The sheet is fitted afterwards because its height includes this one.
    list->setFixedHeight(std::clamp(content, listMinHeight, listMaxHeight));
    SheetParts::fitHeight(this);
}

// Turns a footer button into a change of the model and leaves the view alone; the sheet follows
// when the session changes.
void CleanupSheet::act(Action action) {
    switch (action) {
    case Action::cancel:
    case Action::done:
        // Cancel and Done both just end the session, and the owner of the sheet reacts to that.
        model->setSession(std::nullopt);
        break;
    case Action::remove:
        model->runCleanup();
        break;
    case Action::rescan:
        model->setSession(std::nullopt);
        model->scan();
        break;
    }
}

void CleanupSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Keyboard focus starts on the harmless button, never on Delete.
    for (const Action a : {Action::cancel, Action::done})
        if (StyledButton* b = button(a)) {
            b->setFocus();
            return;
        }
}

// Looks up which button carries the cancel key in the current phase and clicks it, so Escape does
// exactly what that button does. If it is disabled, nothing is clicked but true is still returned;
// false means the phase has no such button.
bool CleanupSheet::escape() {
    for (const Button& look : CleanupSheetText::footer(countsOf(session)))
        if (look.role == Button::Role::cancelKey) {
            if (StyledButton* b = button(look.action); b && b->isEnabled()) b->click();
            return true;
        }
    return false;
}
