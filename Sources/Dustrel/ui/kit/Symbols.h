#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>

// Symbol images by the names the interface uses ("sparkles", "clock",
// "checkmark.circle.fill" …), drawn from the Material Icons font through one
// mapping table. An unknown name draws nothing.
namespace Symbols {
// The glyph for `name`, or the null text when the name is unknown.
QString glyph(const QString& name);
bool known(const QString& name);
// Every name the table knows.
QStringList names();
// The icon font sized so that its glyphs stand about `points` high (one weight only).
QFont font(qreal points);
// Draws the symbol centred in `rect` in `color`. Composite names (a glyph on a
// filled circle) are painted as such.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal points);
// A square side that holds the symbol at `points`.
qreal side(qreal points);
} // namespace Symbols
