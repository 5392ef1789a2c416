/*
 * Paints all entries and headers in a single widget and handles the pointer, tooltips and keyboard
 * for them by line number. Lines hold indices into the entries, so the two lists have to match.
 * Row heights are cached per width by measure(), and place() sums them into line offsets, which
 * painting, hit testing and repaint rectangles share. Changing the entries drops the heights,
 * changing the order drops just the offsets, and a pick only repaints. A pick made here isn't
 * stored: toggled() is emitted, and the new state comes back through setPicked().
 */
#include "ui/detail/EntryList.h"

#include "ui/detail/DetailSheetState.h"
#include "ui/detail/SectionHeader.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/ViewTheme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal radius = 10;
constexpr qreal divider = 1;
constexpr int emptyHeight = 80;

// Entries that lay out alike keep their measured heights.
bool sameLayout(const CleanupEntry& a, const CleanupEntry& b) {
    // The dates count only by presence, because that decides what the age column holds: a new
    // last-used date keeps the heights, but gaining or losing one discards them.
    return a.path == b.path && a.label == b.label && a.detail == b.detail && a.reason == b.reason &&
           a.tags == b.tags && a.blocked == b.blocked && a.verdict == b.verdict &&
           a.lastUsed.has_value() == b.lastUsed.has_value() && a.created.has_value() == b.created.has_value();
}
} // namespace

EntryList::EntryList(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    updateFocusPolicy();
}

void EntryList::setEntries(const QList<CleanupEntry>& list, bool whole) {
    // cleansWhole belongs to the comparison because it decides whether rows have a check box
    // column, which takes width from the text and can change its wrapping.
    bool same = whole == cleansWhole && list.size() == entries.size();
    // Lists that still share their data are equal, so the row by row comparison is skipped.
    if (same && list.constData() != entries.constData())
        for (qsizetype i = 0; same && i < list.size(); ++i)
            same = sameLayout(list[i], entries[i]);
    // Stored even when the layout is the same, since values that don't affect the height may have
    // changed and are painted from here.
    entries = list;
    cleansWhole = whole;
    if (!same) {
        heightsByWidth.clear();
        measuredWidth = -1;
        placedWidth = -1;
        hovered = pressed = -1;
        current = -1;
        updateGeometry();
    }
    updateFocusPolicy();
    update();
}

void EntryList::setLines(const QList<DetailOrder::Line>& list) {
    // The focused check box stays with its entry when the order changes.
    const int focusedEntry = current >= 0 ? lines[current].entry : -1;
    lines = list;
    current = -1;
    for (int i = 0; focusedEntry >= 0 && i < lines.size(); ++i)
        if (lines[i].kind == DetailOrder::Line::Kind::entry && lines[i].entry == focusedEntry) current = i;
    updateFocusPolicy();
    placedWidth = -1;
    // Line numbers now mean other entries, so a press begun before the change must not become a
    // click on whichever row took its place.
    hovered = pressed = -1;
    updateGeometry();
    update();
}

void EntryList::setPicked(const QSet<QString>& keys) {
    if (keys == picked) return;
    picked = keys;
    update();
}

void EntryList::setIdleDays(qint64 days) {
    if (days == idleDays) return;
    idleDays = days;
    update();
}

void EntryList::setEmptyText(const QString& text) {
    if (text == emptyText) return;
    emptyText = text;
    update();
}

// Fills rowHeights for a width from the cache, or by laying out each entry once. The pickable test
// has to match the one in lineFor(), or rows would be painted at another height than the one
// reserved for them.
void EntryList::measure(int width) const {
    if (width == measuredWidth) return;
    // Layouts ask for a few widths (with and without the scroll bar); each is measured once.
    auto known = heightsByWidth.constFind(width);
    if (known == heightsByWidth.constEnd()) {
        QList<qreal> heights(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const CleanupEntry& e = entries[i];
            heights[i] = EntryLine::layout(e, !cleansWhole && !e.blocked, width).height;
            ++measured;
        }
        // Keeps at most four widths: a fifth one empties the cache first, so a long resize doesn't
        // pile up heights for each width passed.
        if (heightsByWidth.size() >= 4) heightsByWidth.clear();
        known = heightsByWidth.insert(width, heights);
    }
    rowHeights = *known;
    measuredWidth = width;
    // The offsets came from the previous width's heights, so place() must sum them again.
    placedWidth = -1;
}

qreal EntryList::lineHeight(int line) const {
    const DetailOrder::Line& l = lines[line];
    if (l.kind == DetailOrder::Line::Kind::header) return SectionHeader::height();
    // An index outside the measured heights counts as 0, leaving just the divider.
    return rowHeights.value(l.entry) + divider;
}

// Sums line heights into tops, with the total as an extra last element. Two entry rows 40 and 52
// high give 0, 41 and 94, each including its 1-pixel divider.
void EntryList::place(int width) const {
    measure(width);
    if (width == placedWidth) return;
    offsets.resize(lines.size() + 1);
    qreal y = 0;
    for (int i = 0; i < lines.size(); ++i) {
        offsets[i] = y;
        y += lineHeight(i);
    }
    offsets[lines.size()] = y;
    placedWidth = width;
}

int EntryList::heightForWidth(int w) const {
    if (lines.isEmpty()) return emptyHeight;
    // Layouts try several widths before they settle; only the list's own (or
    // expected) width is measured, a trial width gets the height at a measured
    // one, and resizeEvent() asks again once the list has its real width.
    const bool settled = w == expectedWidth || (w == width() && isVisible());
    // With 700 expected and already measured, a trial at 300 gets the total for 700 and lays out
    // nothing. If no width is measured or expected yet, the trial width is measured after all.
    if (!heightsByWidth.contains(w) && !settled) {
        if (heightsByWidth.isEmpty() && expectedWidth > 0) measure(expectedWidth);
        if (!heightsByWidth.isEmpty()) {
            const QList<qreal> heights = heightsByWidth.value(
                heightsByWidth.contains(expectedWidth) ? expectedWidth : heightsByWidth.constBegin().key());
            // Summed here rather than through place(), which would replace the offsets in use for
            // the width on screen.
            qreal total = 0;
            for (const auto& line : lines)
                total += line.kind == DetailOrder::Line::Kind::header ? SectionHeader::height()
                                                                      : heights.value(line.entry) + divider;
            return int(std::ceil(total));
        }
    }
    place(w);
    return int(std::ceil(offsets.last()));
}

void EntryList::setExpectedWidth(int w) {
    expectedWidth = w;
}

QSize EntryList::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
}

QSize EntryList::minimumSizeHint() const {
    return QSize(0, lines.isEmpty() ? emptyHeight : 0);
}

QVariant EntryList::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle && current >= 0) return lineRect(current);
    return QWidget::inputMethodQuery(query);
}

// A line out of range, such as -1, gives a null rectangle, which callers test before repainting.
// Fractional edges are rounded outwards so that a repaint covers the whole line.
QRect EntryList::lineRect(int line) const {
    if (line < 0 || line >= lines.size()) return {};
    place(width());
    return QRectF(0, offsets[line], width(), lineHeight(line)).toAlignedRect();
}

int EntryList::lineAt(qreal y) const {
    if (lines.isEmpty() || y < 0) return -1;
    place(width());
    if (y >= offsets.last()) return -1;
    const auto it = std::upper_bound(offsets.begin(), offsets.end() - 1, y);
    return int(it - offsets.begin()) - 1;
}

// Builds the row as a temporary value. Hovering and the toggle callback stay unset here;
// paintEvent() and mouseReleaseEvent() fill in the one they need.
EntryLine EntryList::lineFor(int index) const {
    const CleanupEntry& e = entries[index];
    EntryLine line;
    line.entry = e;
    line.picked = picked.contains(DetailSheetState::pickKey(e));
    line.canPick = !cleansWhole && !e.blocked;
    line.idleDays = idleDays;
    return line;
}

void EntryList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, ViewTheme::primaryLabel(0.025));

    lastPainted = 0;
    if (lines.isEmpty()) {
        painter.setFont(ViewTheme::font(13));
        painter.setPen(ViewTheme::secondaryLabel());
        painter.drawText(box, Qt::AlignCenter, emptyText);
    } else {
        painter.save();
        painter.setClipPath(shape);
        place(width());
        const QRect exposed = event->rect();
        const QColor rule = ViewTheme::color(Theme::border());
        // Starts at the line under the top of the exposed area and stops at the first one below
        // it, so the cost follows the visible part rather than the length of the list.
        for (int i = std::max(0, lineAt(exposed.top())); i >= 0 && i < lines.size(); ++i) {
            const qreal top = offsets[i];
            if (top > exposed.bottom()) break;
            ++lastPainted;
            const DetailOrder::Line& l = lines[i];
            if (l.kind == DetailOrder::Line::Kind::header) {
                SectionHeader{l.verdict, l.bytes, l.count}.paint(
                    painter, QRectF(0, top, width(), SectionHeader::height()));
                continue;
            }
            EntryLine line = lineFor(l.entry);
            line.hovering = i == hovered;
            // Only heights are cached; the full layout is made again for the rows being drawn.
            const EntryLine::Layout layout = EntryLine::layout(line.entry, line.canPick, width());
            line.paint(painter, QRectF(0, top, width(), layout.height), layout);
            if (i == current && hasFocus() && !layout.lead.isEmpty())
                FocusRing::paint(painter, layout.lead.translated(0, top).adjusted(-1, -1, 1, 1), 4);
            painter.fillRect(QRectF(0, top + layout.height, width(), divider), rule);
        }
        painter.restore();
    }

    // The border lies inside the edge.
    QPainterPath border;
    // A 1-pixel pen straddles its path, so the half-pixel inset keeps the stroke within the
    // widget, and the radius shrinks to 9.5 to match.
    border.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(border, QPen(ViewTheme::color(Theme::border()), 1));
}

void EntryList::setHovered(int line) {
    // Headers don't react to the pointer, so moving onto one clears the highlight.
    if (line >= 0 && lines[line].kind != DetailOrder::Line::Kind::entry) line = -1;
    if (line == hovered) return;
    // The old rectangle is taken before hovered changes, so that both the row left and the row
    // entered are repainted.
    const QRect old = lineRect(hovered);
    hovered = line;
    if (!old.isNull()) update(old);
    if (hovered >= 0) update(lineRect(hovered));
}

void EntryList::mouseMoveEvent(QMouseEvent* event) {
    setHovered(lineAt(event->position().y()));
}

void EntryList::leaveEvent(QEvent*) {
    setHovered(-1);
}

void EntryList::mousePressEvent(QMouseEvent* event) {
    pressed = event->button() == Qt::LeftButton ? lineAt(event->position().y()) : -1;
}

void EntryList::mouseReleaseEvent(QMouseEvent* event) {
    const int line = lineAt(event->position().y());
    // A click needs press and release on the same line; dragging to another row and letting go
    // does nothing.
    const bool click = event->button() == Qt::LeftButton && line >= 0 && line == pressed;
    pressed = -1;
    if (!click || lines[line].kind != DetailOrder::Line::Kind::entry) return;
    const int index = lines[line].entry;
    EntryLine entryLine = lineFor(index);
    // The index is captured by value and the row is a local copy, so a receiver of toggled() may
    // replace the entries or lines while the click is still running.
    entryLine.toggle = [this, index] { emit toggled(index); };
    const EntryLine::Layout layout = EntryLine::layout(entryLine.entry, entryLine.canPick, width());
    entryLine.click(layout, event->position() - QPointF(0, offsets[line]));
}

void EntryList::resizeEvent(QResizeEvent*) {
    // The rows may wrap differently and move under the pointer, so the remembered lines no longer
    // say what it is on.
    hovered = pressed = -1;
    // The height given for a trial width is corrected at the real one.
    if (!lines.isEmpty() && !heightsByWidth.contains(width())) updateGeometry();
}

bool EntryList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int line = lineAt(help->pos().y());
        QString tip;
        if (line >= 0 && lines[line].kind == DetailOrder::Line::Kind::entry) {
            const CleanupEntry& e = entries[lines[line].entry];
            const EntryLine::Layout layout = EntryLine::layout(e, !cleansWhole && !e.blocked, width());
            // The hit test works in row coordinates, so the line's top is subtracted.
            const QPointF local = QPointF(help->pos()) - QPointF(0, offsets[line]);
            tip = EntryLine::toolTip(e, EntryLine::hit(layout, e, local));
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

bool EntryList::canPickLine(int line) const {
    if (line < 0 || line >= lines.size() || lines[line].kind != DetailOrder::Line::Kind::entry) return false;
    return !cleansWhole && !entries[lines[line].entry].blocked;
}

// The search begins one step past `line` and doesn't wrap: -1 with step 1 finds the first pickable
// line, and lines.size() with step -1 the last.
int EntryList::pickableFrom(int line, int step) const {
    for (int i = line + step; i >= 0 && i < lines.size(); i += step)
        if (canPickLine(i)) return i;
    return -1;
}

// The answer depends on the entries, cleansWhole and the lines, so setEntries() and setLines()
// both call this after storing theirs.
void EntryList::updateFocusPolicy() {
    // Only a list with check boxes is a stop of the Tab chain.
    setFocusPolicy(pickableFrom(-1, 1) >= 0 ? Qt::TabFocus : Qt::NoFocus);
}

// Moves the focus ring, repaints both lines and brings the new one into view; -1 just removes the
// ring.
void EntryList::setCurrent(int line) {
    const QRect old = lineRect(current);
    current = line;
    if (!old.isNull()) update(old);
    const QRect now = lineRect(current);
    if (now.isNull()) return;
    update(now);
    FocusRing::reveal(this, now);
}

void EntryList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Shift+Tab enters at the last check box and Tab at the first. For other reasons, such as the
    // window becoming active again, the earlier line is kept if it can still be picked.
    if (event->reason() == Qt::BacktabFocusReason)
        setCurrent(pickableFrom(int(lines.size()), -1));
    else if (event->reason() == Qt::TabFocusReason || !canPickLine(current))
        setCurrent(pickableFrom(-1, 1));
    else
        setCurrent(current);
}

void EntryList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // current is kept for the focus to return to; the repaint removes the ring, which is drawn
    // only while the list has focus.
    update(lineRect(current));
}

bool EntryList::focusNextPrevChild(bool next) {
    // Tab goes from check box to check box, and on past the last one.
    if (hasFocus())
        if (const int line = pickableFrom(current, next ? 1 : -1); line >= 0) {
            // The focus stays in this widget, so no focusInEvent() will move the line. Returning
            // true tells Qt that the Tab press is dealt with.
            setCurrent(line);
            return true;
        }
    return QWidget::focusNextPrevChild(next);
}

void EntryList::keyPressEvent(QKeyEvent* event) {
    // Arrow keys carry the keypad modifier on macOS, so it is let through; other modifiers leave
    // the key to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Space:
        if (!canPickLine(current)) break;
        emit toggled(lines[current].entry);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (const int line = pickableFrom(current, event->key() == Qt::Key_Down ? 1 : -1); line >= 0)
            setCurrent(line);
        // The key is used up even at the first or last check box, so it isn't passed on to a
        // parent such as a scroll area.
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}
