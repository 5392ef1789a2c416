/*
 * Draws the disk bar, follows the pointer over it and shows a legend popover. Model signals lead
 * to refresh, which turns the parts into shares of the volume and blends from the old shares to
 * the new ones. Pointer events go through pointerAt into `hover`, which holds the hovered segment
 * and whether the legend is wanted. After `hover` changes, syncLegend and animateHeight bring the
 * popover and the bar height in line with it. The close timer delays hiding, so the pointer can
 * travel from the bar to the legend.
 */
#include "ui/dashboard/DiskBar.h"

#include "ui/dashboard/DiskBarParts.h"
#include "ui/dashboard/DiskLegend.h"
#include "ui/kit/Popover.h"
#include "ui/kit/ViewTheme.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

namespace {

// The popover around the legend, whose arrow points up at the bar.
class LegendPopover : public Popover {
public:
    explicit LegendPopover(DiskLegend* legend) : Popover(9), legend(legend) {
        // As a child of the popover the legend is deleted with it. It sits below the strip left
        // for the arrow.
        legend->setParent(this);
        legend->move(0, int(arrowHeight));
        fit();
    }
    // Called again whenever the parts change, as the legend's size hint may change with them.
    void fit() { resize(legend->sizeHint() + QSize(0, int(arrowHeight))); }

private:
    DiskLegend* legend;
};

} // namespace

DiskBar::DiskBar(AppModel* m, QWidget* parent) : QWidget(parent), model(m) {
    // Without tracking, moves would arrive only while a button is held down.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    closeTimer.setSingleShot(true);
    closeTimer.setInterval(DiskBarHover::closeDelayMs);
    connect(&closeTimer, &QTimer::timeout, this, &DiskBar::closeTaskRan);

    heightAnimation.setDuration(180);
    heightAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&heightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        barHeight = v.toReal();
        update();
    });
    widthAnimation.setDuration(250);
    widthAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    // Runs from 0 to 1 as `progress`; the shares themselves are blended from fromShares and
    // toShares when they are needed.
    widthAnimation.setStartValue(0.0);
    widthAnimation.setEndValue(1.0);
    connect(&widthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress = v.toReal();
        update();
    });

    if (model) {
        connect(model, &AppModel::resultChanged, this, &DiskBar::refresh);
        connect(model, &AppModel::selectionChanged, this, &DiskBar::refresh);
        connect(model, &AppModel::modelChanged, this, &DiskBar::refresh);
    }
    refresh();
}

// The popover is a window of its own that is deleted here, and the application must not keep a
// filter pointing at a destroyed bar.
DiskBar::~DiskBar() {
    qApp->removeEventFilter(this);
    delete legendWindow.data();
}

QList<DiskBarPart> DiskBar::parts() const {
    if (!model) return DiskBarParts::parts({});
    return DiskBarParts::parts(DiskBarParts::figures(*model));
}

QList<qreal> DiskBar::shares() const {
    const QList<DiskBarPart> all = parts();
    const qint64 total = model && model->result() ? model->result()->volumeTotal : 0;
    // At least 1, so a missing result or a zero total does not divide by zero. 250 GB of 1,000 GB
    // give 0.25.
    const double t = double(std::max<qint64>(total, 1));
    QList<qreal> out;
    for (const auto& p : all)
        out.append(double(p.bytes) / t);
    return out;
}

// Only a changed selection on a visible bar starts an animation. Other changes jump to the new
// shares, or, while an animation runs, just move its target. A negative lastSelectedBytes stands
// for no earlier value and does not animate.
void DiskBar::refresh() {
    const QList<qreal> now = shares();
    const qint64 selected = model ? model->selectedBytes() : 0;
    const bool animate = lastSelectedBytes >= 0 && selected != lastSelectedBytes && isVisible();
    if (animate) {
        // Start from where the segments are drawn now, also in the middle of an animation.
        QList<qreal> current;
        // Halfway from 0.2 to 0.4 a segment is drawn at 0.3, which becomes its new start. value(i)
        // gives 0 for an index fromShares lacks, so a new segment grows from nothing.
        for (int i = 0; i < toShares.size(); ++i)
            current.append(fromShares.value(i) + (toShares[i] - fromShares.value(i)) * progress);
        fromShares = current;
        toShares = now;
        progress = 0;
        widthAnimation.stop();
        widthAnimation.start();
    } else if (widthAnimation.state() != QAbstractAnimation::Running) {
        fromShares = toShares = now;
        progress = 1;
    } else {
        toShares = now;
    }
    lastSelectedBytes = selected;
    syncLegend();
    update();
}

// Reserves the tall height plus the margins from the start, so the bar can grow on hover without
// moving its neighbours.
QSize DiskBar::sizeHint() const {
    return QSize(200, int(tallHeight + 2 * hitMargin));
}

QSize DiskBar::minimumSizeHint() const {
    return QSize(int(4 * hitMargin), int(tallHeight + 2 * hitMargin));
}

// Centred vertically, so a change of barHeight grows or shrinks it evenly on both sides. The width
// stops at 0 in a very narrow widget.
QRectF DiskBar::barRect() const {
    const qreal w = std::max<qreal>(0, width() - 2 * hitMargin);
    return QRectF(hitMargin, (height() - barHeight) / 2, w, barHeight);
}

QRectF DiskBar::hitArea() const {
    return barRect().adjusted(-hitMargin, -hitMargin, hitMargin, hitMargin);
}

// Rectangle i belongs to part i, empty ones included; segmentAt and paintEvent rely on that.
QList<QRectF> DiskBar::segmentRects() const {
    const QRectF bar = barRect();
    QList<qreal> current;
    for (int i = 0; i < toShares.size(); ++i)
        current.append(fromShares.value(i) + (toShares[i] - fromShares.value(i)) * progress);
    QList<QRectF> out;
    qreal x = 0;
    for (qreal share : current) {
        const qreal width = DiskBarParts::segmentWidth(share, bar.width());
        QRectF r(bar.left() + x, bar.top(), width, bar.height());
        // Mirrors the position: in a bar from 0 to 100, a first segment 30 wide starts at 70.
        if (isRightToLeft()) r.moveLeft(bar.right() - x - width);
        out.append(r);
        x += width + DiskBarParts::gap;
    }
    return out;
}

std::optional<int> DiskBar::segmentAt(const QPointF& point) const {
    const QList<DiskBarPart> all = parts();
    const QList<QRectF> rects = segmentRects();
    const QRectF area = hitArea();
    for (int i = 0; i < rects.size() && i < all.size(); ++i) {
        const QRectF& r = rects[i];
        // The left edge belongs to a segment and the right edge does not, so no point has two
        // owners. The height is tested against the hit area, so the margin above and below the bar
        // counts too; a gap between segments gives nothing.
        if (r.width() > 0 && point.x() >= r.left() && point.x() < r.right() && area.contains(point))
            return all[i].id;
    }
    return std::nullopt;
}

void DiskBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // The clip rounds the ends of the whole bar, while the segments stay plain rectangles.
    p.setClipPath(capsule);
    const QList<DiskBarPart> all = parts();
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size() && i < all.size(); ++i) {
        if (rects[i].width() <= 0) continue;
        const bool dimmed = hover.hovered && *hover.hovered != all[i].id;
        p.setOpacity(dimmed ? 0.45 : 1.0);
        p.fillRect(rects[i], all[i].color);
    }
}

// Carries out what the hover state asks of the timer; any other value leaves it as it is.
void DiskBar::apply(DiskBarHover::Close close) {
    if (close == DiskBarHover::Close::cancel) closeTimer.stop();
    if (close == DiskBarHover::Close::restart) scheduleClose();
}

void DiskBar::scheduleClose() {
    // Restarting the single-shot timer cancels the pending close.
    closeTimer.start();
}

// closeDue updates the hover state first; the legend, height and colours then follow it.
void DiskBar::closeTaskRan() {
    closeTimer.stop();
    hover.closeDue();
    syncLegend();
    animateHeight();
    update();
}

// enterBar and leaveBar run only when the pointer crosses the edge of the hit area, not at each
// move. Leaving does not hide the legend here; that is left to closeTaskRan.
void DiskBar::pointerAt(const QPointF& point) {
    const bool inside = hitArea().contains(point);
    if (inside && !hover.hovering) {
        apply(hover.enterBar());
        syncLegend();
        animateHeight();
    } else if (!inside && hover.hovering) {
        apply(hover.leaveBar());
        animateHeight();
    }
    if (inside)
        if (const auto id = segmentAt(point); id && id != hover.hovered) {
            hover.enterSegment(*id);
            syncLegend();
        }
    update();
}

void DiskBar::mouseMoveEvent(QMouseEvent* event) {
    pointerAt(event->position());
}

void DiskBar::resizeEvent(QResizeEvent*) {
    // The segments move under a pointer that stays still: the hovered one follows.
    if (hover.hovering) pointerAt(mapFromGlobal(QCursor::pos()));
}

void DiskBar::leaveEvent(QEvent*) {
    // pointerAt may have noted the leave already, when the pointer left the hit area while still
    // inside the widget.
    if (!hover.hovering) return;
    apply(hover.leaveBar());
    animateHeight();
    update();
}

void DiskBar::animateHeight() {
    const qreal target = hover.hovering || hover.showLegend ? tallHeight : thinHeight;
    // At the target and at rest there is nothing to do. A running animation is stopped and
    // restarted from the current height, so a reversal does not jump.
    if (qFuzzyCompare(target, barHeight) && heightAnimation.state() != QAbstractAnimation::Running) return;
    heightAnimation.stop();
    if (!isVisible()) {
        barHeight = target;
        return;
    }
    heightAnimation.setStartValue(barHeight);
    heightAnimation.setEndValue(target);
    heightAnimation.start();
}

QWidget* DiskBar::popover() const {
    return legendWindow && legendWindow->isVisible() ? legendWindow.data() : nullptr;
}

DiskLegend* DiskBar::legend() const {
    return popover() ? legendView : nullptr;
}

// May be called at any time: it creates the popover on first need, then reuses it, and updates it
// while it is open. The application filter is installed on show and removed on hide, so it is
// active just while the legend is open.
void DiskBar::syncLegend() {
    const qint64 total = model && model->result() ? model->result()->volumeTotal : 0;
    if (!hover.showLegend) {
        if (legendWindow && legendWindow->isVisible()) {
            legendWindow->hide();
            qApp->removeEventFilter(this);
        }
        return;
    }
    if (!legendWindow) {
        legendView = new DiskLegend(parts(), total, hover.hovered);
        auto* window = new LegendPopover(legendView);
        window->installEventFilter(this);
        legendWindow = window;
    }
    legendView->setParts(parts(), total, hover.hovered);
    auto* window = static_cast<LegendPopover*>(legendWindow.data());
    window->fit();
    // Below the bar, centred on it, kept on the screen.
    const QPoint anchor = mapToGlobal(QPoint(width() / 2, int(barRect().bottom())));
    QPoint topLeft(anchor.x() - window->width() / 2, anchor.y());
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // On a screen from 0 to 1919, a 300 wide popover for an anchor at 1900 would start at 1750
        // and is moved to 1619; the arrow then sits at 281, still under the anchor. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp requires.
        topLeft.setX(
            std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - window->width())));
    }
    window->setArrowX(anchor.x() - topLeft.x());
    window->move(topLeft);
    if (!window->isVisible()) {
        window->show();
        qApp->installEventFilter(this);
    }
    window->update();
}

// Serves both the popover, for entering and leaving it, and the application, for clicks elsewhere.
// It returns false throughout, so a click that closes the legend still reaches its target.
bool DiskBar::eventFilter(QObject* watched, QEvent* event) {
    if (legendWindow && watched == legendWindow.data()) {
        if (event->type() == QEvent::Enter) apply(hover.enterLegend());
        if (event->type() == QEvent::Leave) apply(hover.leaveLegend());
        return false;
    }
    // A click anywhere but on the bar or the legend dismisses the legend.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // isAncestorOf does not look across windows, so the popover is tested separately from the
        // bar.
        const bool ours = w == this || isAncestorOf(w) ||
                          (legendWindow && (w == legendWindow.data() || legendWindow->isAncestorOf(w)));
        if (!ours && hover.showLegend) {
            hover.dismissed();
            syncLegend();
            animateHeight();
            update();
        }
    }
    return false;
}
