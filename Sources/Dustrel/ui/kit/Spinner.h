#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small indeterminate progress spinner. It turns only while shown on screen;
// rendered off-screen it shows its first frame.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(qreal side = 16, QWidget* parent = nullptr);
    void setColor(const QColor& color); // the secondary label colour unless set
    static constexpr int frames = 8;
    static void paint(QPainter& painter, const QRectF& rect, const QColor& color, int frame);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    qreal side;
    int frame = 0;
    QColor color;
    QTimer ticker;
};
