/*
 * Builds the sheet's widgets once and from then on only updates them from two sources, the
 * presentation state in `current` and the model. Model signals lead to reload(), refresh() or
 * refreshFooter(), depending on how much can have changed, while user input changes `current`
 * first and then refreshes the parts that show it. Costly parts are guarded by keys that remember
 * what they were last computed from. Clean actions take a copy of what to clean, clear the model's
 * detail ID and only then launch, because the sheet may be gone by that point.
 */
#include "ui/detail/DetailSheet.h"

#include "model/Localization.h"
#include "platform/Clock.h"
#include "ui/detail/AdviceSummary.h"
#include "ui/detail/DetailHeader.h"
#include "ui/detail/DetailOrder.h"
#include "ui/detail/DetailSelectMenu.h"
#include "ui/detail/DetailTexts.h"
#include "ui/detail/DetailToolbar.h"
#include "ui/detail/DockerOffline.h"
#include "ui/detail/EntryList.h"
#include "ui/detail/ProjectPanel.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

namespace {
constexpr int cleanupDelayMs = 350;

// The static inside the function is constructed on first use. An empty function means that no
// override is set.
DetailSheet::Launch& launchOverride() {
    static DetailSheet::Launch launch;
    return launch;
}

// An override is called at once, without the delay, and replaces the call to the model entirely.
void launchCleanup(AppModel* model, const QList<CleanupItem>& items) {
    if (launchOverride()) {
        launchOverride()(model, items);
        return;
    }
    // The model outlives the sheet; the call is dropped if the model goes first.
    QTimer::singleShot(cleanupDelayMs, model, [model, items] { model->beginCleanup(items); });
}

// A fixed square that paints one symbol, sized from the symbol's point size so that a layout
// cannot stretch it.
class SymbolMark : public QWidget {
public:
    SymbolMark(QString name, QColor color, qreal points, QWidget* parent)
        : QWidget(parent), name(std::move(name)), color(std::move(color)), points(points) {
        const int side = int(Symbols::side(points));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Symbols::paint(painter, QRectF(rect()), name, color, points);
    }

private:
    QString name;
    QColor color;
    qreal points;
};

// What the project panel shows; it is built again only when this changes.
QString projectKey(const CleanupItem& item) {
    // The empty key equals the initial panelKey, so a sheet opened on an item that is no project
    // builds no panel. If a project stops being one, the key turns empty and the old panel is
    // removed.
    if (!item.isProject) return {};
    QStringList parts{item.id,
                      item.hint,
                      item.projectRoot.value_or(QString()),
                      QString::number(item.projectSize.value_or(-1)),
                      QString::number(item.size),
                      item.created ? item.created->toString(Qt::ISODateWithMs) : QString(),
                      item.lastTouched ? item.lastTouched->toString(Qt::ISODateWithMs) : QString()};
    // Absent values get markers of their own, so a change between absent and present alters the
    // key: -1 stands for no commit count, and \x01 keeps a missing remote apart from an empty one.
    // A field the panel starts to show must be added here, or the panel will not follow its
    // changes.
    if (const auto& p = item.project) {
        parts << p->aiTools.join(QLatin1Char(',')) << QString::number(p->isGit)
              << QString::number(int(p->gitFacts)) << QString::number(p->commits.value_or(-1))
              << QString::number(p->aiCommits) << p->remote.value_or(QStringLiteral("\x01"))
              << QString::number(p->uncommitted) << QString::number(p->unpushed.value_or(-1))
              << (p->firstCommit ? p->firstCommit->toString(Qt::ISODateWithMs) : QString())
              << (p->lastCommit ? p->lastCommit->toString(Qt::ISODateWithMs) : QString());
    } else {
        parts << QStringLiteral("\x02");
    }
    // The NUL separator keeps neighbouring fields apart: "ab" and "c" give a different key from
    // "a" and "bc".
    return parts.join(QChar(0));
}
} // namespace

void DetailSheet::setLaunchForTesting(Launch launch) {
    launchOverride() = std::move(launch);
}

// The widgets come first, then the connections, and reload() last, since it writes to nearly all
// of the widgets. The buttons and the failure text start empty and get their content from the
// refresh functions.
DetailSheet::DetailSheet(AppModel* m, const CleanupItem& item, QWidget* parent) : QWidget(parent), model(m) {
    current.item = item;
    setFixedSize(sizeHint());
    setPalette(ViewTheme::palette());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    head = new DetailHeader(this);
    root->addWidget(head);
    root->addWidget(SheetParts::divider(this));

    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar shows only when the list is longer than the sheet.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);

    // Three of the four breakdown areas are built here and shown or hidden by refresh(); the
    // fourth, for Docker being offline, is created on demand.
    looking = new QWidget(content);
    looking->setMinimumHeight(120);
    {
        auto* row = new QHBoxLayout(looking);
        row->setSpacing(10);
        row->addStretch(1);
        row->addWidget(new Spinner(16, looking));
        row->addWidget(SheetParts::label(translated(QStringLiteral("Looking inside…")), ViewTheme::font(13),
                                         ViewTheme::secondaryLabel(), looking));
        row->addStretch(1);
    }
    column->addWidget(looking);

    listBlock = new QWidget(content);
    {
        auto* block = new QVBoxLayout(listBlock);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(10);
        summary = new AdviceSummary(listBlock);
        block->addWidget(summary);
        tools = new DetailToolbar(listBlock);
        block->addWidget(tools);
        list = new EntryList(listBlock);
        block->addWidget(list);
    }
    column->addWidget(listBlock);

    failed = new QWidget(content);
    {
        auto* row = new QHBoxLayout(failed);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const QColor review = ViewTheme::color(Theme::review());
        row->addWidget(new SymbolMark(QStringLiteral("exclamationmark.triangle"), review, 13, failed), 0,
                       Qt::AlignTop);
        failedText = SheetParts::label(QString(), ViewTheme::font(13), review, failed);
        failedText->setWordWrap(true);
        row->addWidget(failedText, 1);
    }
    column->addWidget(failed);
    column->addStretch(1);
    scroll->setWidget(content);
    // The list's width is the sheet's width less both side margins and room for the scroll bar,
    // reserved even while the bar is hidden. With a bar 14 wide that is 780 - 44 - 14 = 722.
    list->setExpectedWidth(sizeHint().width() - 2 * 22 - scroll->verticalScrollBar()->sizeHint().width());
    root->addWidget(scroll, 1);
    root->addWidget(SheetParts::divider(this));

    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(22, 14, 22, 14);
    row->setSpacing(10);
    // Makes one button per kind and files it under that kind for refreshFooter(). The order of the
    // calls below fixes the positions: the first two sit left of the stretch, the other three
    // right of it.
    const auto addButton = [&](ButtonKind kind, StyledButton::Style style) {
        auto* button = new StyledButton(QString(), style, footer);
        buttons.insert(kind, button);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, kind] { press(kind); });
        return button;
    };
    addButton(ButtonKind::cleanupList, StyledButton::Style::outline);
    addButton(ButtonKind::projectTrash, StyledButton::Style::outline)->setTextColor(ViewTheme::systemRed());
    row->addStretch(1);
    addButton(ButtonKind::close, StyledButton::Style::outline);
    addButton(ButtonKind::cleanWhole, StyledButton::Style::destructive);
    addButton(ButtonKind::cleanPicked, StyledButton::Style::destructive);
    root->addWidget(footer);

    // Escape is the sheet's cancel action; Return is bound to no default, so
    // no key press starts a cleanup.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works while the focus is on the sheet or on a widget inside it, such as the
    // filter field.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &DetailSheet::closeSheet);

    connect(tools, &DetailToolbar::queryEdited, this, [this](const QString& query) {
        current.query = query;
        refresh();
    });
    connect(tools, &DetailToolbar::sortChosen, this, [this](DetailSort sort) {
        current.sort = sort;
        refresh();
    });
    connect(tools, &DetailToolbar::picksChosen, this, &DetailSheet::pick);
    connect(summary, &AdviceSummary::selectSafeClicked, this,
            [this] { pick(DetailSelectMenu::safePicks(current)); });
    // A toggle changes neither the lines nor the summary, so only the marks and the footer are
    // updated. The index refers to the item's entries, not to visible rows, and is checked before
    // use.
    connect(list, &EntryList::toggled, this, [this](int index) {
        if (index < 0 || index >= current.item.entries.size()) return;
        current.toggle(current.item.entries[index]);
        list->setPicked(current.picked);
        refreshFooter();
    });

    // The first two signals can mean that the item itself was replaced, so it is looked up again.
    // The others leave the item as it is and need only a refresh, or just the footer when the
    // selection changed.
    connect(model, &AppModel::resultChanged, this, &DetailSheet::reload);
    connect(model, &AppModel::modelChanged, this, &DetailSheet::reload);
    connect(model, &AppModel::inspectionsChanged, this, &DetailSheet::refresh);
    connect(model, &AppModel::idleDaysChanged, this, &DetailSheet::refresh);
    connect(model, &AppModel::selectionChanged, this, &DetailSheet::refreshFooter);
    reload();
}

// Picks, order and query stay as they are, so replacing the item does not reset what the user
// chose.
void DetailSheet::setItem(const CleanupItem& item) {
    current.item = item;
    refresh();
}

// Finds the item again by its ID. If there is no result, or it no longer holds that ID, the sheet
// keeps showing the last value it had.
void DetailSheet::reload() {
    if (const auto& result = model->result())
        for (const auto& item : result->items)
            if (item.id == current.item.id) {
                current.item = item;
                break;
            }
    refresh();
}

void DetailSheet::refresh() {
    const CleanupItem& item = current.item;
    const auto found = model->inspections().constFind(item.id);
    // The inspection state is copied into `current` before anything below runs, because area() and
    // isLoading() read it. No record for the item becomes nullopt, which area() treats as the
    // plain list.
    current.inspection =
        found == model->inspections().constEnd() ? std::nullopt : std::make_optional(found->state);

    setWindowTitle(item.title);
    head->setItem(item, model->idleBytes(item), model->idleDays());
    refreshProjectPanel();

    const DetailSheetState::Area area = current.area();
    looking->setVisible(area == DetailSheetState::Area::lookingInside);
    listBlock->setVisible(area == DetailSheetState::Area::list);
    failed->setVisible(area == DetailSheetState::Area::failed);
    // The inspection has a value here, since area() returns failed only for an inspection that
    // exists.
    if (area == DetailSheetState::Area::failed) failedText->setText(current.inspection->message);
    // The Docker panel is created on entering its area and deleted on leaving it, so refreshes in
    // between keep the same widget. It goes just before the failure row, and needs show() because
    // a child added to a visible parent starts hidden.
    if (area == DetailSheetState::Area::dockerOffline && !docker) {
        docker = new DockerOffline(model, item, scroll->widget());
        column->insertWidget(column->indexOf(failed), docker);
        docker->show();
    } else if (area != DetailSheetState::Area::dockerOffline && docker) {
        delete docker;
        docker = nullptr;
    }
    // A hidden list is not updated. Its keys stay old meanwhile, so the next call compares against
    // what the widgets really hold.
    if (area == DetailSheetState::Area::list) refreshList();
    refreshFooter();
}

void DetailSheet::refreshProjectPanel() {
    const QString key = projectKey(current.item);
    if (key == panelKey) return;
    panelKey = key;
    // Deleting a widget also takes it out of its layout. The pointer is cleared at once because
    // the function may return without making a new panel, and projectPanel() hands the pointer
    // out.
    delete panel;
    panel = nullptr;
    if (!current.item.isProject) return;
    panel = new ProjectPanel(model, current.item, scroll->widget());
    // Index 0 puts the panel above the breakdown areas.
    column->insertWidget(0, panel);
    panel->show(); // made after the sheet may have been shown
}

void DetailSheet::refreshList() {
    const CleanupItem& item = current.item;
    const bool whole = DetailSheetState::cleansWhole(item);
    // Loading state and order are set on each call, as neither is part of the key below.
    tools->setLoading(current.isLoading());
    tools->setSort(current.sort);

    // The summary and the Select menu run over every entry; they are computed
    // again only when what they depend on changed, not on every model signal.
    const BlockKey block{
        item.entries.constData(), item.entries.size(), model->idleDays(), item.isProject, whole,
        Clock::now().date()};
    // A default key has size -1, which no list has, so the first call fills these parts. Order,
    // query and picks are left out of the key because nothing in this block depends on them.
    if (!(block == blockKey)) {
        blockKey = block;
        summary->setVisible(current.hasVerdicts());
        summary->setTotals(DetailSelectMenu::adviceTotals(current),
                           DetailSelectMenu::showsSelectSafe(current));
        tools->setCountText(DetailTexts::countText(item));
        tools->setFilterShown(DetailSheetState::showsFilter(item));
        const bool menuShown = DetailSelectMenu::shown(current);
        tools->setMenu(menuShown
                           ? DetailSelectMenu::entries(current, model->idleEntries(item), model->idleDays())
                           : QList<DetailSelectMenu::Entry>(),
                       menuShown);
    }

    // The entries must be set before the lines, since the lines refer to them by index.
    list->setEntries(item.entries, whole);
    // The key holds the effective query, not the typed one: for an item with 6 entries, below the
    // filter threshold of 7, it stays empty and leftover text causes no new computation.
    const ListKey key{item.entries.constData(), item.entries.size(), current.sort, current.effectiveQuery(),
                      whole};
    if (!(key == listKey)) {
        listKey = key;
        list->setLines(DetailOrder::lines(current));
    }
    // Picks, idle days and the empty text are outside the key and are passed on each time.
    list->setPicked(current.picked);
    list->setIdleDays(model->idleDays());
    list->setEmptyText(DetailTexts::emptyText(current.effectiveQuery()));
}

// Hides all buttons, then shows those the current state calls for. A kind that DetailFooterText
// can return needs a button from the constructor, because value() gives null for an unknown kind.
void DetailSheet::refreshFooter() {
    const bool inSelection = model->selection().contains(current.item.id);
    for (StyledButton* button : std::as_const(buttons))
        button->hide();
    for (const auto& b : DetailFooterText::buttons(current, inSelection)) {
        StyledButton* button = buttons.value(b.kind);
        button->setText(b.label);
        button->setSymbol(b.symbol);
        button->setEnabled(b.enabled);
        button->show();
    }
}

// Replaces the whole picked set, unlike a toggle in the list, which changes one key.
void DetailSheet::pick(const QSet<QString>& keys) {
    current.picked = keys;
    list->setPicked(current.picked);
    refreshFooter();
}

void DetailSheet::press(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::cleanupList:
        model->toggle(current.item);
        return;
    case ButtonKind::projectTrash: {
        // The question runs its own event loop, in which a rescan may close this
        // sheet: it is asked from the main loop, about a copy of the item.
        AppModel* m = model;
        QTimer::singleShot(0, m, [m, item = current.item] { m->trashProject(item); });
        return;
    }
    case ButtonKind::close:
        closeSheet();
        return;
    case ButtonKind::cleanWhole: {
        // The value is taken now: later changes of the result do not change what is cleaned.
        const QList<CleanupItem> items{current.item};
        // The model pointer is copied to a local so that no member is read once the detail ID is
        // cleared.
        AppModel* m = model;
        m->setDetailID(std::nullopt); // the sheet may be gone after this
        launchCleanup(m, items);
        return;
    }
    case ButtonKind::cleanPicked: {
        // The part is computed before the sheet closes, while the state still exists. With nothing
        // left to clean, the sheet stays open and nothing is launched.
        const CleanupItem part = current.pickedPart();
        if (part.entries.isEmpty()) return;
        AppModel* m = model;
        m->setDetailID(std::nullopt);
        launchCleanup(m, {part});
        return;
    }
    }
}

// The sheet does not hide or delete itself; it only clears the model's detail ID.
void DetailSheet::closeSheet() {
    model->setDetailID(std::nullopt);
}

void DetailSheet::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), ViewTheme::color(Theme::card()));
}

// A widget can be shown more than once, so the flag limits the inspection to the first time. It is
// set before the call, so a nested show event cannot start a second one.
void DetailSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (inspected) return;
    inspected = true;
    model->inspect(current.item, false);
}
