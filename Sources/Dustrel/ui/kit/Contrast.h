#pragma once

#include <QColor>

// How far apart two opaque colours are to the eye: the ratio of their relative
// luminances, 1 for equal colours up to 21 for black against white.
namespace Contrast {
double luminance(const QColor& color);
double ratio(const QColor& a, const QColor& b);
} // namespace Contrast
