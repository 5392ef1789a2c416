#include "ui/kit/TextField.h"

#include "ui/kit/ViewTheme.h"

#include <QPainter>

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

void TextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFrame() || hasFocus()) return;
    // Over the straight runs of the style's outline; its rounded corners, a
    // few pixels, stay as the style drew them.
    QPainter painter(this);
    painter.setPen(ViewTheme::fieldBorder());
    const int right = width() - 1;
    const int bottom = height() - 1;
    constexpr int corner = 3;
    painter.drawLine(corner, 0, right - corner, 0);
    painter.drawLine(corner, bottom, right - corner, bottom);
    painter.drawLine(0, corner, 0, bottom - corner);
    painter.drawLine(right, corner, right, bottom - corner);
}
