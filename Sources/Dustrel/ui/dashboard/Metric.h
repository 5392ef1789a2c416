#pragma once

#include "ui/dashboard/MetricFigures.h"

#include <QVariantAnimation>
#include <QWidget>

// One large figure of the summary bar: an optional dot and a title, then the
// byte count with its unit and a suffix. Changed digits roll to the new value.
class Metric : public QWidget {
    Q_OBJECT
public:
    explicit Metric(const MetricFigure& figure, QWidget* parent = nullptr);
    void setFigure(const MetricFigure& figure);
    const MetricFigure& figure() const { return shown; }
    // The big number: the value and unit of Bytes::parts joined by one blank.
    static QString numberText(qint64 bytes);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    MetricFigure shown;
    QString previousNumber;
    qreal roll = 1;
    QVariantAnimation rollAnimation;
};
