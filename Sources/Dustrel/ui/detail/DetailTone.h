#pragma once

#include <QColor>

// The colours of the detail sheet as roles, so its texts and marks are decided
// (and tested) without a palette; the views resolve them with color().
enum class DetailTone { primary, secondary, tertiary, safe, review, blue, red };

namespace DetailToneColor {
// The tone for the current appearance.
QColor color(DetailTone tone, double opacity = 1.0);
} // namespace DetailToneColor
