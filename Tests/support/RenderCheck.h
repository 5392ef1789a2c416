#pragma once

// Checks on pictures that views render off-screen.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace RenderCheck {

// The number of pixels that differ from the picture's top-left pixel: 0 for a
// blank picture, whatever its background.
inline int inkedPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return 0;
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) ++count;
    return count;
}

// A transparent picture of `size` with whatever `draw` paints on it.
inline QImage painted(QSize size, const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

} // namespace RenderCheck
