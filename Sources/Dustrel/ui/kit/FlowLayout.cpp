/*
 * Breaks items into rows and places them as a Qt layout. arrange() makes the row decisions for
 * both measuring and placing, so the height that heightForWidth() reports matches the rows
 * setGeometry() lays out at that width. Both work from the size hints of the items that are not
 * empty.
 */
#include "ui/kit/FlowLayout.h"

#include <QWidget>
#include <cmath>
#include <limits>

QList<FlowLayout::Row> FlowLayout::arrange(qreal width, const QList<QSizeF>& sizes, qreal spacing) {
    // Starts with one row, so no items still give one empty row.
    QList<Row> rows(1);
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        // The first item of a row always stays, however wide. With width 100 and spacing 10, items
        // of 40 and 40 share a row at 90; another of 30 would need 130 and starts the next.
        if (!rows.last().items.isEmpty() && width < rows.last().width + spacing + size.width())
            rows.append(Row());
        Row& row = rows.last();
        row.width = row.items.isEmpty() ? size.width() : row.width + spacing + size.width();
        row.height = std::max(row.height, size.height());
        row.items.append(i);
    }
    return rows;
}

QSizeF FlowLayout::sizeThatFits(std::optional<qreal> width, const QList<QSizeF>& sizes, qreal spacing) {
    if (sizes.isEmpty()) return QSizeF(0, 0);
    // An infinite width never breaks, so no proposal means a single row.
    const QList<Row> rows = arrange(width.value_or(std::numeric_limits<qreal>::infinity()), sizes, spacing);
    qreal widest = 0;
    qreal height = 0;
    for (const Row& row : rows) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    height += spacing * qreal(rows.size() - 1);
    // An item wider than the proposal does not widen the answer.
    if (width) widest = std::min(widest, *width);
    return QSizeF(widest, height);
}

FlowLayout::FlowLayout(qreal spacing, QWidget* parent) : QLayout(parent), gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items, and QLayout does not delete them itself.
    qDeleteAll(items);
}

void FlowLayout::addItem(QLayoutItem* item) {
    items.append(item);
}

int FlowLayout::count() const {
    return int(items.size());
}

QLayoutItem* FlowLayout::itemAt(int i) const {
    // Gives null past the end, which is how Qt's walks over a layout know to stop.
    return items.value(i);
}

QLayoutItem* FlowLayout::takeAt(int i) {
    // Hands the item to the caller, who must delete it. The range check is needed because
    // QList::takeAt() requires a valid index.
    return i >= 0 && i < items.size() ? items.takeAt(i) : nullptr;
}

QList<QLayoutItem*> FlowLayout::shownItems() const {
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : items)
        if (!item->isEmpty()) shown.append(item);
    return shown;
}

QList<QSizeF> FlowLayout::idealSizes(const QList<QLayoutItem*>& shown) {
    QList<QSizeF> sizes;
    for (const QLayoutItem* item : shown)
        sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}

QSize FlowLayout::sizeHint() const {
    const QSizeF size = sizeThatFits(std::nullopt, idealSizes(shownItems()), gap);
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(size.width())) + m.left() + m.right(),
                 int(std::ceil(size.height())) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const {
    // Rows wrap to any width; the height follows heightForWidth().
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const qreal inner = qreal(width - m.left() - m.right());
    const QSizeF size = sizeThatFits(inner, idealSizes(shownItems()), gap);
    return int(std::ceil(size.height())) + m.top() + m.bottom();
}

void FlowLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    const QRect bounds = r.marginsRemoved(contentsMargins());
    const QList<QLayoutItem*> shown = shownItems();
    // Parallel to `shown`: the row indices below address both lists, not `items`, which may hold
    // hidden ones.
    const QList<QSizeF> sizes = idealSizes(shown);
    qreal y = bounds.top();
    for (const Row& row : arrange(bounds.width(), sizes, gap)) {
        qreal x = bounds.left();
        for (const int i : row.items) {
            const QSizeF size = sizes.at(i);
            // Only the placed position is rounded; x and y keep their fractions, so a fractional
            // gap does not drift along a row.
            shown.at(i)->setGeometry(QRect(QPoint(int(std::round(x)), int(std::round(y))), size.toSize()));
            x += size.width() + gap;
        }
        y += row.height + gap;
    }
}
