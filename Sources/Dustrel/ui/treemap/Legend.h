#pragma once

#include "app/ProjectChoices.h"
#include "model/Theme.h"

#include <QList>
#include <QWidget>

// The explorer's colour key: the three cleanup swatches or the seven category
// swatches, at the left.
class Legend : public QWidget {
    Q_OBJECT
public:
    struct Swatch {
        DynamicColor color;
        QString label;
        friend bool operator==(const Swatch&, const Swatch&) = default;
    };
    static QList<Swatch> swatches(ColorMode mode);

    explicit Legend(ColorMode mode, QWidget* parent = nullptr);
    void setMode(ColorMode mode);
    ColorMode mode() const { return current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorMode current;
};
