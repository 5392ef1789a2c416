#pragma once

#include "ui/dashboard/DiskBarPart.h"

#include <QWidget>
#include <optional>

// The legend of the disk bar: every segment with its size, its share of the
// disk and a one-line explanation.
class DiskLegend : public QWidget {
    Q_OBJECT
public:
    DiskLegend(const QList<DiskBarPart>& parts, qint64 total, std::optional<int> hovered,
               QWidget* parent = nullptr);

    void setParts(const QList<DiskBarPart>& parts, qint64 total, std::optional<int> hovered);
    // The share of the total that `bytes` make: "<1%", "13%".
    QString percent(qint64 bytes) const;

    static constexpr qreal legendWidth = 380;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal contentHeight() const;

    QList<DiskBarPart> parts;
    qint64 total;
    std::optional<int> hovered;
};
