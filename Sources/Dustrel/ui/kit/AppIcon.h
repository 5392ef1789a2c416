#pragma once

#include <QIcon>
#include <QPainter>

// The application's own icon (the picture of the installed hicolor icon), drawn
// in code so it shows without an image plug-in.
namespace AppIcon {
void paint(QPainter& painter, const QRectF& square);
QIcon icon();
} // namespace AppIcon
