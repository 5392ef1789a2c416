#pragma once

#include "app/AppModel.h"
#include "ui/dashboard/DiskBarHover.h"
#include "ui/dashboard/DiskBarPart.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class DiskLegend;

// The stacked bar of the whole volume under the summary figures. Pointing at it
// opens the legend below it; the legend closes 0.35 s after the pointer has left
// both the bar and the legend.
class DiskBar : public QWidget {
    Q_OBJECT
public:
    explicit DiskBar(AppModel* model, QWidget* parent = nullptr);
    ~DiskBar() override;

    // The six segments of the model's current result and selection, in bar order.
    QList<DiskBarPart> parts() const;
    // (Re)starts the delayed closing of the legend.
    void scheduleClose();

    const DiskBarHover& hoverState() const { return hover; }
    bool closePending() const { return closeTimer.isActive(); }
    // What the close timer does when it fires.
    void closeTaskRan();
    // The legend popover while it is shown, else nothing.
    QWidget* popover() const;
    DiskLegend* legend() const;

    // Where the bar is drawn, where it reacts to the pointer, and which segment lies under a point.
    QRectF barRect() const;
    QRectF hitArea() const;
    std::optional<int> segmentAt(const QPointF& point) const;
    QList<QRectF> segmentRects() const;

    static constexpr qreal thinHeight = 6;
    static constexpr qreal tallHeight = 12;
    static constexpr qreal hitMargin = 6;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void leaveEvent(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void apply(DiskBarHover::Close close);
    void pointerAt(const QPointF& point);
    void syncLegend();
    void animateHeight();
    QList<qreal> shares() const;

    QPointer<AppModel> model;
    DiskBarHover hover;
    QTimer closeTimer;
    QPointer<QWidget> legendWindow;
    DiskLegend* legendView = nullptr;

    qreal barHeight = thinHeight;
    QVariantAnimation heightAnimation;
    // Segment widths move from the old shares to the new ones when the selected total changes.
    QList<qreal> fromShares;
    QList<qreal> toShares;
    qreal progress = 1;
    QVariantAnimation widthAnimation;
    qint64 lastSelectedBytes = -1;
};
