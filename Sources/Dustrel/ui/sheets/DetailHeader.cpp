/*
 * Builds the top of the detail sheet once and refills it for each item. The constructor lays out
 * icon, texts and size in a row, with the chip row left empty; setItem then replaces every text,
 * rebuilds the chips and hides the lines that have nothing to say. The header shows no item until
 * setItem has run.
 */
#include "ui/sheets/DetailHeader.h"

#include "model/Bytes.h"
#include "ui/sheets/BrandIcon.h"
#include "ui/sheets/Chip.h"
#include "ui/sheets/DetailTexts.h"
#include "ui/sheets/DetailTone.h"
#include "ui/sheets/ViewTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace {
QLabel* label(const QFont& font, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFont(font);
    // Plain text keeps Qt from guessing at rich text, so a title or note containing tags is shown
    // literally.
    l->setTextFormat(Qt::PlainText);
    return l;
}

void setColor(QLabel* l, const QColor& color) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}
} // namespace

DetailHeader::DetailHeader(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(14);

    // An empty brand holds the place until setItem supplies the real one.
    icon = new BrandIcon(Brand{}, 46, this);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    title = label(ViewTheme::font(19, QFont::DemiBold), this);
    middle->addWidget(title);
    chips = new QHBoxLayout;
    chips->setSpacing(6);
    middle->addLayout(chips);
    note = label(ViewTheme::font(12.5), this);
    note->setWordWrap(true);
    setColor(note, ViewTheme::secondaryLabel());
    middle->addSpacing(2);
    middle->addWidget(note);
    middle->addStretch(1);
    row->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    size = label(ViewTheme::monospacedFont(24, QFont::Bold), this);
    size->setAlignment(Qt::AlignRight);
    right->addWidget(size, 0, Qt::AlignRight);
    idle = label(ViewTheme::font(11.5), this);
    idle->setAlignment(Qt::AlignRight);
    setColor(idle, ViewTheme::color(Theme::review()));
    right->addWidget(idle, 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);
    setColor(title, ViewTheme::primaryLabel());
    setColor(size, ViewTheme::primaryLabel());
}

void DetailHeader::setItem(const CleanupItem& item, qint64 idleBytes, qint64 idleDays) {
    icon->setBrand(item.brand);
    title->setText(item.title);
    // A layout item does not own its widget, so both are deleted. The trailing stretch has no
    // widget, and deleting its null pointer does nothing.
    while (QLayoutItem* old = chips->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    for (const auto& chip : DetailTexts::headerChips(item)) {
        const QColor color = chip.category ? ViewTheme::color(CategoryInfo::color(*chip.category))
                                           : DetailToneColor::color(chip.tone);
        chips->addWidget(new Chip(chip.text, color, false, this));
    }
    // The stretch pushes the chips to the left; the loop above removes it with them, so stretches
    // do not pile up.
    chips->addStretch(1);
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
    // isHidden tells whether the label itself was hidden, so the text can be read even before the
    // window is shown.
    return idle->isHidden() ? QString() : idle->text();
}
