/*
 * Arranges an icon, a middle column and a right-hand column once, then fills them for each item
 * through setItem(). The labels are reused, with the note and the idle line hidden when they have
 * nothing to say. The chips vary in number, so they are deleted and rebuilt, but only when their
 * texts differ from those remembered from the last call.
 */
#include "ui/detail/DetailHeader.h"

#include "model/Bytes.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/Chip.h"
#include "ui/detail/DetailTexts.h"
#include "ui/detail/DetailTone.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/ViewTheme.h"

#include <QBoxLayout>
#include <QLabel>

DetailHeader::DetailHeader(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(14);

    icon = new BrandIcon(Brand{}, 46, this);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    title =
        SheetParts::label(QString(), ViewTheme::font(19, QFont::DemiBold), ViewTheme::primaryLabel(), this);
    middle->addWidget(title);
    auto* chipRow = new QWidget(this);
    chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    middle->addWidget(chipRow, 0, Qt::AlignLeft);
    note = SheetParts::label(QString(), ViewTheme::font(12.5), ViewTheme::secondaryLabel(), true, this);
    middle->addSpacing(2);
    middle->addWidget(note);
    // Takes up spare height so the column's content stays at the top; the right column ends in the
    // same way.
    middle->addStretch(1);
    // The stretch gives spare width to this column, which keeps the size figures at the right
    // edge.
    row->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    size = SheetParts::label(QString(), ViewTheme::monospacedFont(24, QFont::Bold), ViewTheme::primaryLabel(),
                             this);
    size->setAlignment(Qt::AlignRight);
    right->addWidget(size, 0, Qt::AlignRight);
    idle = SheetParts::label(QString(), ViewTheme::font(11.5), ViewTheme::color(Theme::review()), this);
    idle->setAlignment(Qt::AlignRight);
    right->addWidget(idle, 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);
    SheetParts::setColor(title, ViewTheme::primaryLabel());
    SheetParts::setColor(size, ViewTheme::primaryLabel());
}

void DetailHeader::setItem(const CleanupItem& item, qint64 idleBytes, qint64 idleDays) {
    icon->setBrand(item.brand);
    title->setText(item.title);
    const QList<DetailTexts::ChipText> wanted = DetailTexts::headerChips(item);
    // The remembered list starts empty, as does the chip row, so the first item without chips
    // needs no work.
    if (!(wanted == shownChips)) {
        shownChips = wanted;
        // takeAt() hands over the layout item but does not delete the widget it refers to, so both
        // are deleted here. It returns null once the row is empty, which ends the loop.
        while (QLayoutItem* old = chips->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        for (const auto& chip : wanted) {
            const QColor color = chip.category ? ViewTheme::color(CategoryInfo::color(*chip.category))
                                               : DetailToneColor::color(chip.tone);
            auto* view = new Chip(chip.text, color, false, chips->parentWidget());
            chips->addWidget(view);
            view->show(); // a child made after its parent is shown stays hidden otherwise
        }
    }
    note->setText(item.note);
    note->setVisible(!item.note.isEmpty());
    size->setText(Bytes::format(item.size));
    const auto line = DetailTexts::idleLine(idleBytes, idleDays);
    idle->setText(line.value_or(QString()));
    idle->setVisible(line.has_value());
}

QString DetailHeader::titleText() const {
    return title->text();
}

QString DetailHeader::idleText() const {
    // Checks the label's own hidden flag, so the answer is right even before the sheet is on
    // screen.
    return idle->isHidden() ? QString() : idle->text();
}
