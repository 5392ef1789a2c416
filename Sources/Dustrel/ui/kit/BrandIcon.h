#pragma once

#include "model/Models.h"
#include "model/Theme.h"

#include <QColor>
#include <QWidget>
#include <optional>

// The square badge of a brand: its application icon, its emoji monogram, or a
// gradient square with its symbol or monogram.
class BrandIcon : public QWidget {
    Q_OBJECT
public:
    enum class Form { appIcon, emoji, badge };

    BrandIcon(const Brand& brand, qreal size, QWidget* parent = nullptr);
    void setBrand(const Brand& brand);
    static void paint(QPainter& painter, const QRectF& square, const Brand& brand);
    // Which of the three forms draws the brand (asks the icon cache).
    static Form form(const Brand& brand);
    // True when the first Unicode scalar of the monogram is presented as emoji.
    static bool isEmoji(const QString& monogram);
    // The monogram's point size on a badge of `size` before any shrinking to fit.
    static qreal monogramPoints(const QString& monogram, qreal size);
    // The monogram is drawn black only on the one yellow brand colour.
    static bool monogramIsBlack(const Color& color);
    // In the dark appearance a badge whose colour is too close to the card's to
    // stand out gets a faint light outline; others, and every badge in light, none.
    static std::optional<QColor> outlineColor(const Color& color, Appearance appearance);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Brand brand;
    qreal side;
};
