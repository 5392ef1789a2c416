#pragma once

// Checks on the diagonal hatching of tiles in rendered pictures.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace HatchCheck {

// The largest difference of a colour channel between a pixel of `area` and its
// neighbour one step up and to the right, along a line of the hatching, and
// where it is: 0 for lines that run on straight across the area.
struct Step {
    int worst = 0;
    QPoint at;
};

inline Step worstStepAlongLines(const QImage& picture, const QRect& area) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Step step;
    for (int y = area.top() + 1; y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const QRgb a = image.pixel(x, y), b = image.pixel(x + 1, y - 1);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > step.worst) step = {d, QPoint(x, y)};
        }
    return step;
}

// How often the colour changes from one pixel to the next along row `y` of `area`.
inline int changesAlongRow(const QImage& picture, const QRect& area, int y) {
    int changes = 0;
    for (int x = area.left() + 1; x <= area.right(); ++x)
        if (picture.pixel(x, y) != picture.pixel(x - 1, y)) ++changes;
    return changes;
}

} // namespace HatchCheck
