/*
 * Lays out the toolbar row and keeps its widgets in step with what the setters are told. State
 * comes in through the setters and the user's actions go out as signals, so the toolbar itself
 * neither filters, sorts nor picks.
 */
#include "ui/detail/DetailToolbar.h"

#include "model/Localization.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewTheme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

DetailToolbar::DetailToolbar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    count = new QLabel(this);
    count->setFont(ViewTheme::font(13, QFont::DemiBold));
    count->setTextFormat(Qt::PlainText);
    row->addWidget(count);
    busy = new Spinner(12, this);
    busy->hide();
    row->addWidget(busy);
    row->addStretch(1);

    filter = new TextField(this);
    filter->setPlaceholderText(translated(QStringLiteral("Filter")));
    filter->setFixedWidth(150);
    filter->setFont(ViewTheme::font(12));
    filter->hide();
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // sends no query.
    connect(filter, &QLineEdit::textEdited, this, &DetailToolbar::queryEdited);
    row->addWidget(filter);

    picker = new QComboBox(this);
    for (DetailSort sort : DetailSortInfo::allCases())
        picker->addItem(translated(DetailSortInfo::rawValue(sort)), int(sort));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setFont(ViewTheme::font(12));
    // activated reports only the user's choice, so setSort() does not echo back as sortChosen. The
    // sort is read from the item's data, not from its position.
    connect(picker, &QComboBox::activated, this,
            [this](int index) { emit sortChosen(DetailSort(picker->itemData(index).toInt())); });
    row->addWidget(picker);

    select = new StyledButton(translated(QStringLiteral("Select")), StyledButton::Style::outline, this);
    select->setSymbol(QStringLiteral("checklist"));
    // QPushButton::setMenu does not take ownership, so the menu gets the button as its parent.
    menu = new QMenu(select);
    select->setMenu(menu);
    row->addWidget(select);
}

void DetailToolbar::setCountText(const QString& text) {
    count->setText(text);
}

void DetailToolbar::setLoading(bool loading) {
    busy->setVisible(loading);
}

void DetailToolbar::setFilterShown(bool shown) {
    filter->setVisible(shown);
}

void DetailToolbar::setSort(DetailSort sort) {
    picker->setCurrentIndex(picker->findData(int(sort)));
}

void DetailToolbar::setMenu(const QList<DetailSelectMenu::Entry>& entries, bool shown) {
    // Visibility is set before the early return, since it can change while the entries stay the
    // same.
    select->setVisible(shown);
    // Equal entries keep the existing actions, so repeated updates do not rebuild the menu.
    if (entries == shownEntries) return;
    shownEntries = entries;
    menu->clear();
    for (const auto& entry : entries) {
        if (entry.kind == DetailSelectMenu::Entry::Kind::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        // The lambda keeps its own copy because it runs long after `entries` has gone.
        const QSet<QString> picks = entry.picks;
        connect(action, &QAction::triggered, this, [this, picks] { emit picksChosen(picks); });
    }
}
