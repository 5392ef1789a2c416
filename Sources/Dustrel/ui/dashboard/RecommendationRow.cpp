/*
 * Lays out, paints and handles input for one recommendation row. Geometry::of works out every
 * rectangle from the item, the model and the row's size, and painting, tooltips, child placement
 * and the accessors each ask for it afresh, so they share one layout. sync() is the way in for
 * changes: a new item, a model signal or a resize leads there, and it sets the height before it
 * places the children. Only the check box, the chevron's focus stop and the spinner are child
 * widgets; the rest is drawn by paintEvent. Hovering sets a highlight in the model under the owner
 * name "row", which all rows share.
 */
#include "ui/dashboard/RecommendationRow.h"

#include "model/Localization.h"
#include "ui/dashboard/RowFacts.h"
#include "ui/kit/AgeLabelView.h"
#include "ui/kit/AgentBadge.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/Chip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"

#include <QAbstractButton>

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {
// A focus stop over the chevron, drawn by the row.
class ChevronStop : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override must exist; it stays empty
    // because the row paints both the chevron and its focus ring.
    void paintEvent(QPaintEvent*) override {}
};
} // namespace

namespace {

constexpr qreal padH = 16;
constexpr qreal padV = 10;
constexpr qreal spacing = 11;
constexpr qreal minFlex = 6;
constexpr qreal checkSide = 17;
constexpr qreal iconSide = 28;
constexpr qreal columnGap = 3;
constexpr qreal titleGap = 5;
constexpr qreal dotSide = 14;
constexpr qreal chipGap = 5;
constexpr qreal idleGap = 3;
constexpr qreal spinnerSide = 12;
constexpr qreal chevronPoints = 11;

QFont titleFont() {
    return ViewTheme::font(13.5, QFont::Medium);
}
QFont hintFont() {
    return ViewTheme::monospacedFont(11);
}
QFont idleFont() {
    return ViewTheme::font(10.5);
}
QFont sizeFont() {
    return ViewTheme::monospacedFont(13, QFont::DemiBold);
}
QFont projectSizeFont() {
    return ViewTheme::font(10);
}

// At least as tall as an agent dot, so that dots centred on the title do not run into the hint
// below.
qreal titleLineHeight() {
    return std::max(QFontMetricsF(titleFont()).height(), dotSide);
}

qreal idleLineHeight() {
    return QFontMetricsF(idleFont()).height();
}

// Only the first idle line carries the symbol, so only it may have to grow to the symbol's height.
qreal idleFirstLineHeight() {
    return std::max(idleLineHeight(), Symbols::side(10.5));
}

// An item without an entry in the inspections counts as not loading.
bool isLoading(const AppModel& model, const CleanupItem& item) {
    const auto it = model.inspections().constFind(item.id);
    return it != model.inspections().constEnd() && it->state.kind == Inspection::State::loading;
}

// Projects are given 0 idle bytes without asking the model.
RowFacts::Facts factsOf(const AppModel& model, const CleanupItem& item) {
    return RowFacts::facts(item, item.isProject ? 0 : model.idleBytes(item), model.idleDays());
}

// Adds up the same lines, in the same order, that paintEvent stacks in the size column: the size,
// then for a project the age and the project size, otherwise the spinner while loading. A line
// added in one place has to be added in the other, or the column is centred wrongly and the row
// may be too low.
qreal sizeColumnHeight(const CleanupItem& item, const AppModel& model) {
    qreal size = QFontMetricsF(sizeFont()).height();
    if (item.isProject) {
        if (item.lastTouched) size += columnGap + AgeLabelView::sizeFor(item.lastTouched, false).height();
        if (RowFacts::projectSizeText(item)) size += columnGap + QFontMetricsF(projectSizeFont()).height();
    } else if (isLoading(model, item)) {
        size += columnGap + spinnerSide;
    }
    return size;
}

// The widest line decides, since all of them align to one edge of the column.
qreal sizeColumnWidth(const CleanupItem& item, const AppModel& model) {
    qreal w = QFontMetricsF(sizeFont()).horizontalAdvance(RowFacts::sizeText(item));
    if (item.isProject) {
        w = std::max(w, AgeLabelView::sizeFor(item.lastTouched, false).width());
        if (const auto of = RowFacts::projectSizeText(item))
            w = std::max(w, QFontMetricsF(projectSizeFont()).horizontalAdvance(*of));
    } else if (isLoading(model, item)) {
        w = std::max(w, spinnerSide);
    }
    return w;
}

} // namespace

// One computed layout of a row, held as a plain value and never stored in the row. An entry in
// chips belongs to the entry of facts.chips at the same index; placedChips relies on that to find
// the tone.
struct RecommendationRow::Geometry {
    QRectF check, icon, text, sizeColumn, chevron;
    RowFacts::Facts facts;
    // The facts line as laid out in the text column's width: chips from the column's
    // leading edge and the facts' top, or the idle wording's lines.
    QList<Chip::Placed> chips;
    QStringList idleLines;
    // Stays 0 when the item has neither chips nor idle wording; textHeight then leaves out the
    // facts line together with its gap.
    qreal factsHeight = 0;

    // Lays the row out at `width` × `height`; the height only centres the columns.
    static Geometry of(const CleanupItem& item, const AppModel& model, qreal width, qreal height, bool rtl);
    qreal textHeight() const {
        const qreal lines = titleLineHeight() + columnGap + QFontMetricsF(hintFont()).height();
        return factsHeight > 0 ? lines + columnGap + factsHeight : lines;
    }
};

// Works from both edges inwards: check box and icon from the left, chevron and size column from
// the right, and the text gets what remains. The left side is fixed: the check box spans 16 to 33,
// the icon 44 to 72, and the text starts at 83. Everything is laid out left to right first and
// mirrored at the end.
RecommendationRow::Geometry RecommendationRow::Geometry::of(const CleanupItem& item, const AppModel& model,
                                                            qreal width, qreal height, bool rtl) {
    Geometry g;
    g.facts = factsOf(model, item);
    const qreal midY = height / 2.0;
    const qreal left = padH;
    const qreal right = width - padH;
    g.check = QRectF(left, midY - checkSide / 2, checkSide, checkSide);
    g.icon = QRectF(g.check.right() + spacing, midY - iconSide / 2, iconSide, iconSide);
    const qreal chevronW = Symbols::side(chevronPoints);
    g.chevron = QRectF(right - chevronW, midY - chevronW / 2, chevronW, chevronW);
    const qreal sizeW = sizeColumnWidth(item, model);
    const qreal sizeH = sizeColumnHeight(item, model);
    g.sizeColumn = QRectF(g.chevron.left() - spacing - sizeW, midY - sizeH / 2, sizeW, sizeH);
    const qreal textLeft = g.icon.right() + spacing;
    // Keeps 11 + 6 + 11 = 28 between the text and the size column.
    const qreal textRight = g.sizeColumn.left() - spacing - minFlex - spacing;
    // In a very narrow row the columns would overlap; the width is held at 0 rather than going
    // negative.
    const qreal textW = std::max<qreal>(0, textRight - textLeft);

    // The facts take as many lines as they need: every chip and every word of the idle
    // wording is shown whole.
    if (!g.facts.chips.isEmpty()) {
        QStringList texts;
        for (const auto& chip : g.facts.chips)
            texts.append(chip.text);
        g.chips = Chip::flow(texts, true, textW, chipGap, columnGap);
        // The lowest bottom edge is the height of all chip lines together, as the chips are placed
        // from the facts' top at 0.
        for (const auto& chip : g.chips)
            g.factsHeight = std::max(g.factsHeight, chip.rect.bottom());
    } else if (!g.facts.idleText.isEmpty()) {
        // The symbol and its gap take their share of the width before the wording is wrapped;
        // idleTextArea subtracts the same amount when painting.
        g.idleLines = RowFacts::idleLines(g.facts, std::max<qreal>(0, textW - Symbols::side(10.5) - idleGap),
                                          QFontMetricsF(idleFont()));
        // Three lines, for example, take one first-line height plus two plain ones.
        g.factsHeight = idleFirstLineHeight() + (g.idleLines.size() - 1) * idleLineHeight();
    }
    const qreal textH = g.textHeight();
    g.text = QRectF(textLeft, midY - textH / 2, textW, textH);
    // Each rectangle's new left edge is the row's width less its old right edge: at width 400 the
    // check box moves from 16–33 to 367–384. The chips are relative to the text column and are not
    // touched here; placedChips mirrors them.
    if (rtl) {
        const auto mirror = [width](QRectF& r) { r.moveLeft(width - r.right()); };
        mirror(g.check);
        mirror(g.icon);
        mirror(g.chevron);
        mirror(g.sizeColumn);
        mirror(g.text);
    }
    return g;
}

RecommendationRow::RecommendationRow(AppModel* m, const CleanupItem& item, QWidget* parent)
    : QWidget(parent), model(m), shown(item) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    check = new CheckBox(false, this);
    // sync() casts the check box's effect to QGraphicsOpacityEffect without a test, so this has to
    // stay the effect that is set.
    check->setGraphicsEffect(new QGraphicsOpacityEffect(check));
    // Reached with Tab; a click toggles without leaving a ring behind.
    check->setFocusPolicy(Qt::TabFocus);
    check->installEventFilter(this);
    connect(check, &CheckBox::clicked, this, [this] {
        // The click only asks the model to toggle; whether the box shows as on is read back from
        // the model's selection in sync(). Items without a size cannot be toggled.
        if (model && RowFacts::hasSize(shown)) model->toggle(shown);
    });
    // The chevron is the keyboard's way into the details: Return or Space on it
    // does what a click on the row does.
    opener = new ChevronStop(this);
    opener->setFocusPolicy(Qt::TabFocus);
    opener->setAccessibleName(item.title);
    // Mouse presses over the chevron fall through to the row, whose own press and release handling
    // opens the details. The button still takes the keyboard focus.
    opener->setAttribute(Qt::WA_TransparentForMouseEvents);
    opener->installEventFilter(this);
    WindowKeys::returnPressesFocused(opener);
    connect(opener, &QAbstractButton::clicked, this, &RecommendationRow::openDetails);
    spinner = new Spinner(spinnerSide, this);
    spinner->hide();
    // Any of these signals can change what the row shows or how tall it is, so all of them lead to
    // the full sync(). Using the row as context ends the connections when it is destroyed.
    if (model) {
        connect(model, &AppModel::selectionChanged, this, &RecommendationRow::sync);
        connect(model, &AppModel::inspectionsChanged, this, &RecommendationRow::sync);
        connect(model, &AppModel::idleDaysChanged, this, &RecommendationRow::sync);
    }
    sync();
}

RecommendationRow::~RecommendationRow() {
    // A row scrolled out of the list while pointed at gets no leave event: end its mark here.
    if (hovering) releaseHighlight();
}

void RecommendationRow::setItem(const CleanupItem& item) {
    shown = item;
    sync();
}

// Projects never show a spinner, matching sizeColumnHeight, which reserves no room for one in
// their case.
bool RecommendationRow::showsSpinner() const {
    return !shown.isProject && model && isLoading(*model, shown);
}

// Brings the children and the height in line with the item and the model. Without a model it
// leaves everything as it was.
void RecommendationRow::sync() {
    if (!model) return;
    check->setOn(model->selection().contains(shown.id));
    const bool enabled = RowFacts::hasSize(shown);
    check->setEnabled(enabled);
    // An item without a size keeps its check box, dimmed to 0.3 and disabled.
    static_cast<QGraphicsOpacityEffect*>(check->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.3);
    spinner->setVisible(showsSpinner());
    // The height must be settled before rowGeometry() is asked, because the columns are centred on
    // it. Setting it can come back here through resizeEvent; the comparison ends that, as the
    // second pass finds the height already right.
    const int h = heightFor(shown, *model, width());
    if (h != height()) {
        setFixedHeight(h);
        updateGeometry();
    }
    const Geometry g = rowGeometry();
    check->setGeometry(g.check.toRect());
    // Four pixels larger than the chevron on each side and rounded outwards, which leaves room for
    // the focus ring that paintEvent draws just inside this rectangle.
    opener->setGeometry(g.chevron.adjusted(-4, -4, 4, 4).toAlignedRect());
    // The spinner sits on the column's second line, below the size text, where sizeColumnHeight
    // made room for it.
    const qreal top = g.sizeColumn.top() + QFontMetricsF(sizeFont()).height() + columnGap;
    spinner->setGeometry(QRectF(g.sizeColumn.right() - spinnerSide, top, spinnerSide, spinnerSide).toRect());
    update();
}

// A height of 0 and left to right will do here, since only the sizes of the columns are read and
// neither value affects them. The tallest column counts: if nothing exceeds the icon's 28, the row
// is 2 × 10 + 28 = 48 high. Fractions round up so that no line is cut.
int RecommendationRow::heightFor(const CleanupItem& item, const AppModel& model, int width) {
    const Geometry g = Geometry::of(item, model, width, 0, false);
    return int(std::ceil(2 * padV + std::max({g.text.height(), g.sizeColumn.height(), iconSide, checkSide})));
}

// Until the row has a width, the height is worked out for naturalWidth. Without a model there are
// no facts to measure, and the icon with its padding gives 48.
QSize RecommendationRow::sizeHint() const {
    const int w = width() > 0 ? width() : naturalWidth;
    return QSize(naturalWidth, model ? heightFor(shown, *model, w) : int(2 * padV + iconSide));
}

// Gives an empty layout once the model is gone; the QPointer turns null by itself when the model
// is destroyed.
RecommendationRow::Geometry RecommendationRow::rowGeometry() const {
    if (!model) return {};
    return Geometry::of(shown, *model, width(), height(), isRightToLeft());
}

// Must add up to the same offset by which paintEvent moves down past the title and the hint,
// otherwise chipRects and factsArea no longer tell where the facts are drawn.
qreal RecommendationRow::factsTop(const Geometry& g) {
    return g.text.top() + titleLineHeight() + columnGap + QFontMetricsF(hintFont()).height() + columnGap;
}

// Moves the chips from column coordinates into the row, with `y` as the facts' top. Right to left,
// a chip's distance from the left edge becomes its distance from the right one: a chip at offset
// 40 ends 40 before the column's right edge.
QList<RecommendationRow::PlacedChip> RecommendationRow::placedChips(const Geometry& g, qreal y) const {
    QList<PlacedChip> out;
    for (qsizetype i = 0; i < g.chips.size(); ++i) {
        QRectF r = g.chips[i].rect.translated(g.text.left(), y);
        if (isRightToLeft()) r.moveRight(g.text.right() - g.chips[i].rect.left());
        out.append({r, g.chips[i].text, g.facts.chips[i].tone});
    }
    return out;
}

// The symbol lies on the leading side, so right to left the wording starts at the column's left
// edge and the space is kept free on the right.
QRectF RecommendationRow::idleTextArea(const Geometry& g, qreal y) const {
    const qreal symbol = Symbols::side(10.5);
    const qreal width = std::max<qreal>(0, g.text.width() - symbol - idleGap);
    const qreal left = isRightToLeft() ? g.text.left() : g.text.left() + symbol + idleGap;
    return QRectF(left, y, width, g.factsHeight);
}

QRectF RecommendationRow::textColumn() const {
    return rowGeometry().text;
}

QList<QRectF> RecommendationRow::chipRects() const {
    const Geometry g = rowGeometry();
    QList<QRectF> out;
    for (const auto& chip : placedChips(g, factsTop(g)))
        out.append(chip.rect);
    return out;
}

// Geometry::of fills either the chips or the idle lines, never both, so joining the two lists
// gives just the kind that is shown.
QStringList RecommendationRow::factsTexts() const {
    const Geometry g = rowGeometry();
    QStringList out;
    for (const auto& chip : g.chips)
        out.append(chip.text);
    return out + g.idleLines;
}

QRectF RecommendationRow::factsArea() const {
    const Geometry g = rowGeometry();
    return QRectF(g.text.left(), factsTop(g), g.text.width(), g.factsHeight);
}

// Uses the same width and font as paintEvent, so it returns the text that is drawn.
QString RecommendationRow::shownHint() const {
    return RowFacts::hintText(shown.hint, rowGeometry().text.width(), QFontMetricsF(hintFont()));
}

QRectF RecommendationRow::sizeColumn() const {
    return rowGeometry().sizeColumn;
}

// A new width can wrap the facts differently and so change the height, not just the positions.
void RecommendationRow::resizeEvent(QResizeEvent*) {
    sync();
}

void RecommendationRow::paintEvent(QPaintEvent*) {
    if (!model) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (hovering) p.fillRect(rect(), ViewTheme::primaryLabel(0.035));
    const Geometry g = rowGeometry();
    const bool rtl = isRightToLeft();
    const Qt::Alignment lead = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment trail = rtl ? Qt::AlignLeft : Qt::AlignRight;

    BrandIcon::paint(p, g.icon, shown.brand);
    // The ring reaches one pixel beyond the check box, where a child widget cannot paint, so the
    // row draws it.
    if (check->hasFocus()) FocusRing::paint(p, g.check.adjusted(-1, -1, 1, 1), 5);

    // Title line with up to two agent dots.
    qreal y = g.text.top();
    const qreal lineH = titleLineHeight();
    const QStringList dots = RowFacts::agentDots(shown);
    // Room for the dots is set aside before the title is shortened: two dots take 2 × (5 + 14) =
    // 38, and a long title gives way to them.
    const qreal dotsW = dots.isEmpty() ? 0 : dots.size() * (titleGap + dotSide);
    const QFontMetricsF tm(titleFont());
    const QString title =
        tm.elidedText(shown.title, Qt::ElideRight, std::max<qreal>(0, g.text.width() - dotsW));
    const qreal titleW = std::min(tm.horizontalAdvance(title), g.text.width());
    p.setFont(titleFont());
    p.setPen(ViewTheme::primaryLabel());
    const qreal tx = rtl ? g.text.right() - titleW : g.text.left();
    p.drawText(QRectF(tx, y, titleW + 1, lineH), lead | Qt::AlignVCenter, title);
    // dx is the left edge of the next dot in both directions; right to left it therefore starts a
    // whole dot beyond the gap and steps down.
    qreal dx = rtl ? tx - titleGap - dotSide : tx + titleW + titleGap;
    for (const QString& name : dots) {
        AgentDot::paint(p, QRectF(dx, y + (lineH - dotSide) / 2, dotSide, dotSide), name);
        dx += rtl ? -(titleGap + dotSide) : titleGap + dotSide;
    }
    y += lineH + columnGap;

    // Hint.
    const QFontMetricsF hm(hintFont());
    p.setFont(hintFont());
    p.setPen(ViewTheme::secondaryLabel());
    p.drawText(QRectF(g.text.left(), y, g.text.width(), hm.height()), lead | Qt::AlignVCenter,
               RowFacts::hintText(shown.hint, g.text.width(), hm));
    y += hm.height() + columnGap;

    // Facts.
    if (!g.chips.isEmpty()) {
        for (const auto& [rect, chip, tone] : placedChips(g, y))
            Chip::paint(p, rect, chip, RowFacts::color(tone), true);
    } else if (!g.idleLines.isEmpty()) {
        const qreal first = idleFirstLineHeight();
        const qreal symbol = Symbols::side(10.5);
        const QColor tone = ViewTheme::color(Theme::review());
        const qreal sx = rtl ? g.text.right() - symbol : g.text.left();
        Symbols::paint(p, QRectF(sx, y + (first - symbol) / 2, symbol, symbol),
                       QStringLiteral("clock.badge.exclamationmark"), tone, 10.5);
        p.setFont(idleFont());
        p.setPen(tone);
        QRectF line = idleTextArea(g, y);
        // The first line gets the symbol's line height so that text and symbol share a centre. In
        // the loop the move down uses the height of the line just drawn, and only then does the
        // rectangle shrink to the plain height; the other way round the second line would sit too
        // high.
        line.setHeight(first);
        for (const QString& text : std::as_const(g.idleLines)) {
            p.drawText(line, lead | Qt::AlignVCenter, text);
            line.translate(0, line.height());
            line.setHeight(idleLineHeight());
        }
    }

    // Size column, aligned to its trailing edge.
    qreal sy = g.sizeColumn.top();
    const QFontMetricsF sm(sizeFont());
    p.setFont(sizeFont());
    p.setPen(RowFacts::hasSize(shown) ? ViewTheme::primaryLabel() : ViewTheme::tertiaryLabel());
    p.drawText(QRectF(g.sizeColumn.left(), sy, g.sizeColumn.width(), sm.height()), trail | Qt::AlignVCenter,
               RowFacts::sizeText(shown));
    // From here on the offsets follow the order in sizeColumnHeight; sy moves past the age only if
    // there is one, so the project size closes up when it is missing.
    sy += sm.height() + columnGap;
    if (shown.isProject) {
        if (shown.lastTouched) {
            const QSizeF age = AgeLabelView::sizeFor(shown.lastTouched, false);
            const qreal ax = rtl ? g.sizeColumn.left() : g.sizeColumn.right() - age.width();
            AgeLabelView::paint(p, QRectF(ax, sy, age.width(), age.height()), shown.lastTouched,
                                model->idleDays(), false);
            sy += age.height() + columnGap;
        }
        if (const auto of = RowFacts::projectSizeText(shown)) {
            const QFontMetricsF om(projectSizeFont());
            p.setFont(projectSizeFont());
            p.setPen(ViewTheme::tertiaryLabel());
            p.drawText(QRectF(g.sizeColumn.left(), sy, g.sizeColumn.width(), om.height()),
                       trail | Qt::AlignVCenter, *of);
        }
    }

    if (rtl) {
        // The chevron points the way the reading goes.
        p.translate(g.chevron.center());
        p.scale(-1, 1);
        p.translate(-g.chevron.center());
    }
    Symbols::paint(p, g.chevron, QStringLiteral("chevron.right"), ViewTheme::tertiaryLabel(), chevronPoints);
    if (opener->hasFocus()) {
        // The flip for right to left may still be set, and the ring's rectangle is in the row's
        // plain coordinates.
        p.resetTransform();
        FocusRing::paint(p, QRectF(opener->geometry()).adjusted(1, 1, -1, -1), 5);
    }
}

bool RecommendationRow::eventFilter(QObject* watched, QEvent* e) {
    // The rings lie around the check box and the chevron, on the row.
    if ((watched == check || watched == opener) &&
        (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        update();
        if (e->type() == QEvent::FocusIn) emit checkFocused();
    }
    // The event is only watched, not consumed: the base returns false and the child still handles
    // its own focus change.
    return QWidget::eventFilter(watched, e);
}

// Answers tooltips by testing the pointer against places that are painted and have no widget of
// their own. Other events, and tooltips without a model, go to the base class.
bool RecommendationRow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && model) {
        auto* help = static_cast<QHelpEvent*>(e);
        const Geometry g = rowGeometry();
        QString tip;
        // The agent dots follow the title; the age label sits under the size.
        const QStringList dots = RowFacts::agentDots(shown);
        const QFontMetricsF tm(titleFont());
        const qreal titleW = std::min(tm.horizontalAdvance(shown.title), g.text.width());
        for (int i = 0; i < dots.size(); ++i) {
            const qreal x = g.text.left() + titleW + titleGap + i * (titleGap + dotSide);
            if (!isRightToLeft() && QRectF(x, g.text.top(), dotSide, titleLineHeight()).contains(help->pos()))
                tip = AgentDot::tooltip(dots[i]);
        }
        if (shown.isProject && shown.lastTouched) {
            const qreal top = g.sizeColumn.top() + QFontMetricsF(sizeFont()).height() + columnGap;
            const QSizeF age = AgeLabelView::sizeFor(shown.lastTouched, false);
            // The whole width of the size column reacts on this line, not just the age text.
            if (QRectF(g.sizeColumn.left(), top, g.sizeColumn.width(), age.height()).contains(help->pos()))
                tip = AgeLabelView::tooltip(*shown.lastTouched);
        }
        if (tip.isEmpty()) {
            // Clears a tip left from another spot of the row. Ignoring the event lets Qt offer it
            // to the parent widget.
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(e);
}

void RecommendationRow::enterEvent(QEnterEvent*) {
    setHovering(true);
}

void RecommendationRow::leaveEvent(QEvent*) {
    setHovering(false);
}

void RecommendationRow::followPointer(const QPoint& global, const QWidget* under) {
    // Qt sends enter and leave only when the pointer moves; a row moved under a still pointer asks.
    const bool over =
        isVisible() && rect().contains(mapFromGlobal(global)) && (under == this || isAncestorOf(under));
    if (over != hovering) setHovering(over);
}

// The one place where the hover state changes; enter, leave, endHover and followPointer all come
// through here, and the model's mark changes along with it.
void RecommendationRow::setHovering(bool on) {
    // A leave that Qt delivers after the row already gave up its hover (it moved away from
    // the pointer) must not clear the mark the row now under the pointer has set.
    if (on == hovering) return;
    hovering = on;
    if (model) {
        if (on) {
            // Every item that is not marked for review gets the safe tone.
            const DynamicColor& tone = shown.safety == Safety::review ? Theme::review() : Theme::safe();
            model->setHighlight(QStringLiteral("row"), {shown}, tone.resolve(ViewTheme::appearance()));
        } else {
            releaseHighlight();
        }
    }
    update();
}

void RecommendationRow::releaseHighlight() {
    if (!model) return;
    // The row the pointer moved onto may have marked its item already (Qt can deliver its
    // enter before this row's leave): that mark stays.
    const auto& mark = model->highlight();
    // All rows use the same owner name, so only the item's id tells this row's mark from another
    // row's. A mark of another owner does not stop here; the owner name passed below says which
    // mark is meant.
    if (mark && mark->owner == QStringLiteral("row") && !mark->items.isEmpty() &&
        mark->items.first().id != shown.id)
        return;
    model->clearHighlight(QStringLiteral("row"));
}

void RecommendationRow::mousePressEvent(QMouseEvent* e) {
    pressed = e->button() == Qt::LeftButton;
}

// A click needs the left button to go down on the row and come up inside it; dragging off before
// letting go cancels it. The flag is reset before the details open, so each press counts once.
void RecommendationRow::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed = false;
    if (click) openDetails();
}

void RecommendationRow::openDetails() {
    if (!model) return;
    // A copy, so that both calls speak of the same item even if the first one leads to setItem on
    // this row.
    const CleanupItem item = shown;
    model->inspect(item, false);
    model->setDetailID(item.id);
}
