#pragma once

#include "model/Models.h"

#include <QWidget>

// The square badge of a brand: its application icon, its emoji monogram, or a
// gradient square with its symbol or monogram.
class BrandIcon : public QWidget {
    Q_OBJECT
public:
    BrandIcon(const Brand& brand, qreal size, QWidget* parent = nullptr);
    void setBrand(const Brand& brand);
    static void paint(QPainter& painter, const QRectF& square, const Brand& brand);
    // The monogram is drawn black only on the one yellow brand colour.
    static bool monogramIsBlack(const Color& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Brand brand;
    qreal side;
};
