#include "ui/kit/TextField.h"

#include "ui/kit/ViewTheme.h"

#include <QPainter>

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

void TextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFrame() || hasFocus()) return;
    // The style's own outline, redrawn in the theme's colour. Lighten keeps the
    // brighter of the two, so on a light card, where the style's border reads
    // well, nothing changes, and the antialiased corners are not drawn twice.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Lighten);
    painter.translate(0.5, 0.5);
    painter.setPen(ViewTheme::fieldBorder());
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, -1, -1), 2, 2);
}
