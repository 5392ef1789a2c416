#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

// A plain text label in a font and colour of the interface, for the window's
// screens and the settings.
QLabel* shellLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// Sets the label's text colour (all states alike).
void setLabelColor(QLabel* label, const QColor& color);
