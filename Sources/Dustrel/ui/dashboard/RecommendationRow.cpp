#include "ui/dashboard/RecommendationRow.h"

#include "model/Localization.h"
#include "ui/dashboard/RowFacts.h"
#include "ui/kit/AgeLabelView.h"
#include "ui/kit/AgentBadge.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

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

qreal titleLineHeight() {
    return std::max(QFontMetricsF(titleFont()).height(), dotSide);
}

qreal factsHeight(const RowFacts::Facts& facts) {
    if (facts.isEmpty()) return 0;
    if (!facts.chips.isEmpty()) return Chip::sizeFor(facts.chips.first().text, true).height();
    return std::max(QFontMetricsF(idleFont()).height(), Symbols::side(10.5));
}

bool isLoading(const AppModel& model, const CleanupItem& item) {
    const auto it = model.inspections().constFind(item.id);
    return it != model.inspections().constEnd() && it->state.kind == Inspection::State::loading;
}

RowFacts::Facts factsOf(const AppModel& model, const CleanupItem& item) {
    return RowFacts::facts(item, item.isProject ? 0 : model.idleBytes(item), model.idleDays());
}

// The heights of the text and the size columns.
std::pair<qreal, qreal> columnHeights(const CleanupItem& item, const AppModel& model) {
    const RowFacts::Facts facts = factsOf(model, item);
    qreal text = titleLineHeight() + columnGap + QFontMetricsF(hintFont()).height();
    if (!facts.isEmpty()) text += columnGap + factsHeight(facts);
    qreal size = QFontMetricsF(sizeFont()).height();
    if (item.isProject) {
        if (item.lastTouched) size += columnGap + AgeLabelView::sizeFor(item.lastTouched, false).height();
        if (RowFacts::projectSizeText(item)) size += columnGap + QFontMetricsF(projectSizeFont()).height();
    } else if (isLoading(model, item)) {
        size += columnGap + spinnerSide;
    }
    return {text, size};
}

} // namespace

struct RecommendationRow::Geometry {
    QRectF check, icon, text, sizeColumn, chevron;
    RowFacts::Facts facts;
    qreal textHeight = 0;
    qreal sizeHeight = 0;
};

RecommendationRow::RecommendationRow(AppModel* m, const CleanupItem& item, QWidget* parent)
    : QWidget(parent), model(m), shown(item) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    check = new CheckBox(false, this);
    check->setGraphicsEffect(new QGraphicsOpacityEffect(check));
    connect(check, &CheckBox::clicked, this, [this] {
        if (model && RowFacts::hasSize(shown)) model->toggle(shown);
    });
    spinner = new Spinner(spinnerSide, this);
    spinner->hide();
    if (model) {
        connect(model, &AppModel::selectionChanged, this, &RecommendationRow::sync);
        connect(model, &AppModel::inspectionsChanged, this, &RecommendationRow::sync);
        connect(model, &AppModel::idleDaysChanged, this, &RecommendationRow::sync);
    }
    sync();
}

RecommendationRow::~RecommendationRow() {
    // A row scrolled out of the list while pointed at gets no leave event: end its mark here.
    if (hovering && model) model->clearHighlight(QStringLiteral("row"));
}

void RecommendationRow::setItem(const CleanupItem& item) {
    shown = item;
    sync();
}

bool RecommendationRow::showsSpinner() const {
    return !shown.isProject && model && isLoading(*model, shown);
}

void RecommendationRow::sync() {
    if (!model) return;
    check->setOn(model->selection().contains(shown.id));
    const bool enabled = RowFacts::hasSize(shown);
    check->setEnabled(enabled);
    static_cast<QGraphicsOpacityEffect*>(check->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.3);
    spinner->setVisible(showsSpinner());
    const int h = heightFor(shown, *model);
    if (h != height()) {
        setFixedHeight(h);
        updateGeometry();
    }
    const Geometry g = geometry();
    check->setGeometry(g.check.toRect());
    const qreal top = g.sizeColumn.top() + QFontMetricsF(sizeFont()).height() + columnGap;
    spinner->setGeometry(QRectF(g.sizeColumn.right() - spinnerSide, top, spinnerSide, spinnerSide).toRect());
    update();
}

int RecommendationRow::heightFor(const CleanupItem& item, const AppModel& model) {
    const auto [text, size] = columnHeights(item, model);
    return int(std::ceil(2 * padV + std::max({text, size, iconSide, checkSide})));
}

QSize RecommendationRow::sizeHint() const {
    return QSize(400, model ? heightFor(shown, *model) : int(2 * padV + iconSide));
}

RecommendationRow::Geometry RecommendationRow::geometry() const {
    Geometry g;
    if (!model) return g;
    const auto [textH, sizeH] = columnHeights(shown, *model);
    g.textHeight = textH;
    g.sizeHeight = sizeH;
    g.facts = factsOf(*model, shown);
    const qreal midY = height() / 2.0;
    const qreal left = padH;
    const qreal right = width() - padH;
    g.check = QRectF(left, midY - checkSide / 2, checkSide, checkSide);
    g.icon = QRectF(g.check.right() + spacing, midY - iconSide / 2, iconSide, iconSide);
    const qreal chevronW = Symbols::side(chevronPoints);
    g.chevron = QRectF(right - chevronW, midY - chevronW / 2, chevronW, chevronW);

    qreal sizeW = QFontMetricsF(sizeFont()).horizontalAdvance(RowFacts::sizeText(shown));
    if (shown.isProject) {
        sizeW = std::max(sizeW, AgeLabelView::sizeFor(shown.lastTouched, false).width());
        if (const auto of = RowFacts::projectSizeText(shown))
            sizeW = std::max(sizeW, QFontMetricsF(projectSizeFont()).horizontalAdvance(*of));
    } else if (showsSpinner()) {
        sizeW = std::max(sizeW, spinnerSide);
    }
    g.sizeColumn = QRectF(g.chevron.left() - spacing - sizeW, midY - sizeH / 2, sizeW, sizeH);
    const qreal textLeft = g.icon.right() + spacing;
    const qreal textRight = g.sizeColumn.left() - spacing - minFlex - spacing;
    g.text = QRectF(textLeft, midY - textH / 2, std::max<qreal>(0, textRight - textLeft), textH);
    if (isRightToLeft()) {
        const auto mirror = [this](QRectF& r) { r.moveLeft(width() - r.right()); };
        mirror(g.check);
        mirror(g.icon);
        mirror(g.chevron);
        mirror(g.sizeColumn);
        mirror(g.text);
    }
    return g;
}

qreal RecommendationRow::factsTop(const Geometry& g) {
    return g.text.top() + titleLineHeight() + columnGap + QFontMetricsF(hintFont()).height() + columnGap;
}

QList<RecommendationRow::PlacedChip> RecommendationRow::placedChips(const Geometry& g, qreal y) const {
    QStringList texts;
    for (const auto& chip : g.facts.chips)
        texts.append(chip.text);
    const qreal h = factsHeight(g.facts);
    QList<PlacedChip> out;
    const auto row = Chip::fitRow(texts, true, g.text.width(), chipGap);
    for (qsizetype i = 0; i < row.size(); ++i) {
        QRectF r(g.text.left() + row[i].rect.left(), y, row[i].rect.width(), h);
        if (isRightToLeft()) r.moveRight(g.text.right() - row[i].rect.left());
        out.append({r, row[i].text, g.facts.chips[i].tone});
    }
    return out;
}

QRectF RecommendationRow::idleTextArea(const Geometry& g, qreal y) const {
    const qreal symbol = Symbols::side(10.5);
    const qreal width = std::max<qreal>(0, g.text.width() - symbol - idleGap);
    const qreal left = isRightToLeft() ? g.text.left() : g.text.left() + symbol + idleGap;
    return QRectF(left, y, width, factsHeight(g.facts));
}

QString RecommendationRow::shownIdleText(const Geometry& g) const {
    return RowFacts::fitIdleText(g.facts, idleTextArea(g, 0).width(), QFontMetricsF(idleFont()));
}

QRectF RecommendationRow::textColumn() const {
    return geometry().text;
}

QList<QRectF> RecommendationRow::chipRects() const {
    const Geometry g = geometry();
    QList<QRectF> out;
    for (const auto& chip : placedChips(g, factsTop(g)))
        out.append(chip.rect);
    return out;
}

QStringList RecommendationRow::factsTexts() const {
    const Geometry g = geometry();
    QStringList out;
    for (const auto& chip : placedChips(g, factsTop(g)))
        out.append(chip.text);
    if (g.facts.chips.isEmpty() && !g.facts.idleText.isEmpty()) out.append(shownIdleText(g));
    return out;
}

QRectF RecommendationRow::sizeColumn() const {
    return geometry().sizeColumn;
}

void RecommendationRow::resizeEvent(QResizeEvent*) {
    sync();
}

void RecommendationRow::paintEvent(QPaintEvent*) {
    if (!model) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (hovering) p.fillRect(rect(), ViewTheme::primaryLabel(0.035));
    const Geometry g = geometry();
    const bool rtl = isRightToLeft();
    const Qt::Alignment lead = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment trail = rtl ? Qt::AlignLeft : Qt::AlignRight;

    BrandIcon::paint(p, g.icon, shown.brand);

    // Title line with up to two agent dots.
    qreal y = g.text.top();
    const qreal lineH = titleLineHeight();
    const QStringList dots = RowFacts::agentDots(shown);
    const qreal dotsW = dots.isEmpty() ? 0 : dots.size() * (titleGap + dotSide);
    const QFontMetricsF tm(titleFont());
    const QString title =
        tm.elidedText(shown.title, Qt::ElideRight, std::max<qreal>(0, g.text.width() - dotsW));
    const qreal titleW = std::min(tm.horizontalAdvance(title), g.text.width());
    p.setFont(titleFont());
    p.setPen(ViewTheme::primaryLabel());
    const qreal tx = rtl ? g.text.right() - titleW : g.text.left();
    p.drawText(QRectF(tx, y, titleW + 1, lineH), lead | Qt::AlignVCenter, title);
    qreal dx = rtl ? tx - titleGap - dotSide : tx + titleW + titleGap;
    for (const QString& name : dots) {
        AgentDot::paint(p, QRectF(dx, y + (lineH - dotSide) / 2, dotSide, dotSide), name);
        dx += rtl ? -(titleGap + dotSide) : titleGap + dotSide;
    }
    y += lineH + columnGap;

    // Hint, truncated in the middle.
    const QFontMetricsF hm(hintFont());
    p.setFont(hintFont());
    p.setPen(ViewTheme::secondaryLabel());
    p.drawText(QRectF(g.text.left(), y, g.text.width(), hm.height()), lead | Qt::AlignVCenter,
               hm.elidedText(shown.hint, Qt::ElideMiddle, g.text.width()));
    y += hm.height() + columnGap;

    // Facts.
    if (!g.facts.chips.isEmpty()) {
        for (const auto& [rect, chip, tone] : placedChips(g, y))
            Chip::paint(p, rect, chip, RowFacts::color(tone), true);
    } else if (!g.facts.idleText.isEmpty()) {
        const qreal h = factsHeight(g.facts);
        const qreal symbol = Symbols::side(10.5);
        const QColor tone = ViewTheme::color(Theme::review());
        const qreal sx = rtl ? g.text.right() - symbol : g.text.left();
        Symbols::paint(p, QRectF(sx, y + (h - symbol) / 2, symbol, symbol),
                       QStringLiteral("clock.badge.exclamationmark"), tone, 10.5);
        p.setFont(idleFont());
        p.setPen(tone);
        const QRectF area = idleTextArea(g, y);
        p.drawText(area, lead | Qt::AlignVCenter, shownIdleText(g));
    }

    // Size column, aligned to its trailing edge.
    qreal sy = g.sizeColumn.top();
    const QFontMetricsF sm(sizeFont());
    p.setFont(sizeFont());
    p.setPen(RowFacts::hasSize(shown) ? ViewTheme::primaryLabel() : ViewTheme::tertiaryLabel());
    p.drawText(QRectF(g.sizeColumn.left(), sy, g.sizeColumn.width(), sm.height()), trail | Qt::AlignVCenter,
               RowFacts::sizeText(shown));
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
}

bool RecommendationRow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && model) {
        auto* help = static_cast<QHelpEvent*>(e);
        const Geometry g = geometry();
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
            if (QRectF(g.sizeColumn.left(), top, g.sizeColumn.width(), age.height()).contains(help->pos()))
                tip = AgeLabelView::tooltip(*shown.lastTouched);
        }
        if (tip.isEmpty()) {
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

void RecommendationRow::setHovering(bool on) {
    hovering = on;
    if (model) {
        if (on) {
            const DynamicColor& tone = shown.safety == Safety::review ? Theme::review() : Theme::safe();
            model->setHighlight(QStringLiteral("row"), {shown}, tone.resolve(ViewTheme::appearance()));
        } else {
            model->clearHighlight(QStringLiteral("row"));
        }
    }
    update();
}

void RecommendationRow::mousePressEvent(QMouseEvent* e) {
    pressed = e->button() == Qt::LeftButton;
}

void RecommendationRow::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed = false;
    if (!click || !model) return;
    const CleanupItem item = shown;
    model->inspect(item, false);
    model->setDetailID(item.id);
}
