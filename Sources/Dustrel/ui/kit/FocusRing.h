#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QRectF;
class QWidget;

// The keyboard focus as the custom-painted controls show it: a ring in the
// accent colour, and the focused part brought into view.
namespace FocusRing {

QColor color();
// A 2-point ring whose inner edge follows `around`, with corners of `radius`.
void paint(QPainter& painter, const QRectF& around, qreal radius);
// Scrolls the scroll area that holds `widget` as little as needed to show `rect`
// (in `widget`'s coordinates) with `margin` around it, below the `topInset`
// points that something pinned covers at the top of its view.
void reveal(QWidget* widget, const QRect& rect, int topInset = 0, int margin = 8);

} // namespace FocusRing
