#pragma once

#include <QPainterPath>
#include <QWidget>

// A floating panel in the card colour with an arrow on its top edge that points
// up at what the panel belongs to. Its corners and the sides of its arrow are
// clear: where the screen cannot show a translucent window (no compositing
// manager), the window is cut to its shape instead of showing them black.
class Popover : public QWidget {
public:
    static constexpr qreal arrowHeight = 8;
    static constexpr qreal radius = 10;

    // `arrowHalf`: half the width of the arrow's base.
    explicit Popover(qreal arrowHalf, QWidget* parent = nullptr);
    // Where the arrow's tip lies, in the panel's coordinates (kept clear of the corners).
    void setArrowX(qreal x);
    qreal arrowX() const { return tipX; }
    // The panel's shape, arrow included.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void cutToShape();

    qreal arrowHalf;
    qreal tipX = 0;
};
