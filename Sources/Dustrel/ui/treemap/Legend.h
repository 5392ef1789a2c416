#pragma once

#include "app/ProjectChoices.h"
#include "model/Theme.h"

#include <QList>
#include <QWidget>

// The explorer's colour key: the three cleanup swatches or the seven category
// swatches, at the left, wrapping onto more lines when the card is narrow.
class Legend : public QWidget {
    Q_OBJECT
public:
    struct Swatch {
        DynamicColor color;
        QString label;
        friend bool operator==(const Swatch&, const Swatch&) = default;
    };
    static QList<Swatch> swatches(ColorMode mode);

    // Where each swatch goes in `width`: its square and label in one rect, left to
    // right, onto the next line when the line is full; a label longer than the
    // whole width is shortened with an ellipsis.
    struct Placed {
        QRectF rect;
        QString label;
    };
    static QList<Placed> place(ColorMode mode, qreal width);

    explicit Legend(ColorMode mode, QWidget* parent = nullptr);
    void setMode(ColorMode mode);
    ColorMode mode() const { return current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorMode current;
};
