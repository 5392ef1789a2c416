#pragma once

#include "model/Theme.h"

#include <QColor>
#include <QFont>

// How the model's colours and the interface's point sizes become Qt values. The
// one place that converts points to font sizes and picks the appearance.
namespace ViewTheme {
// The appearance every view resolves its colours for (light unless set).
Appearance appearance();
void setAppearance(Appearance appearance);

QColor color(const DynamicColor& color);                // resolved for appearance()
QColor color(const Color& color, double opacity = 1.0); // an sRGB value
QColor primaryLabel(double opacity = 1.0);              // the primary text colour
QColor secondaryLabel(double opacity = 1.0);            // the secondary text colour
QColor tertiaryLabel(double opacity = 1.0);
QColor systemRed(double opacity = 1.0);
QColor systemBlue(double opacity = 1.0);
// The border of a text field: as strong on a dark card as the style's own
// border is on a light one.
QColor fieldBorder();

// The interface's points are logical pixels; this is the Qt point size that
// draws text of that pixel size (fractional sizes allowed).
qreal pointSize(qreal points);

// The system font at `points` (fractional sizes allowed) and weight.
QFont font(qreal points, QFont::Weight weight = QFont::Normal);
QFont roundedFont(qreal points, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(qreal points, QFont::Weight weight = QFont::Normal);
// Colour emoji first, the system font for whatever the emoji font lacks.
QFont emojiFont(qreal points);

// A QPalette for widgets in the current appearance (window, text, base colours).
QPalette palette();
} // namespace ViewTheme
