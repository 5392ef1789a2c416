#include "ui/kit/AppIcon.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPixmap>

namespace {

// Draws the icon at the size asked for when it is asked for: the window system
// takes its copies once, and no set of pixmaps stays in memory for each owner.
class Engine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        AppIcon::paint(*painter, QRectF(rect));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        AppIcon::paint(painter, QRectF(QPointF(), QSizeF(size)));
        painter.end();
        return pixmap;
    }
    QIconEngine* clone() const override { return new Engine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : {16, 24, 32, 48, 64, 128, 256})
            sizes.append(QSize(side, side));
        return sizes;
    }
};

} // namespace

void AppIcon::paint(QPainter& painter, const QRectF& square) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon is drawn on a 128-unit grid.
    painter.translate(square.topLeft());
    painter.scale(square.width() / 128.0, square.height() / 128.0);
    painter.setPen(Qt::NoPen);
    QLinearGradient background(0, 8, 0, 120);
    background.setColorAt(0, QColor(0x7C, 0x6F, 0xF0));
    background.setColorAt(1, QColor(0x4F, 0x46, 0xE5));
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    const struct { qreal y, width, opacity; } bars[] = {{34, 76, 0.95}, {57, 52, 0.8}, {80, 30, 0.6}};
    for (const auto& bar : bars) {
        QColor white(Qt::white);
        white.setAlphaF(float(bar.opacity));
        painter.setBrush(white);
        painter.drawRoundedRect(QRectF(26, bar.y, bar.width, 14), 7, 7);
    }
    painter.setBrush(QColor(0x16, 0xA3, 0x4A));
    painter.drawEllipse(QPointF(90, 87), 9, 9);
    painter.restore();
}

QIcon AppIcon::icon() {
    return QIcon(new Engine);
}
