#pragma once

#include "model/Models.h"

#include <QWidget>

// A clock and the relative age of a date, toned by how long it has been idle.
// (The wording is AgeLabel::text, in app/AgeLabel.h.)
class AgeLabelView : public QWidget {
    Q_OBJECT
public:
    enum class Tone { secondary, review, red };

    AgeLabelView(const OptDate& date, qint64 idleDays, bool large, QWidget* parent = nullptr);
    void setDate(const OptDate& date);
    // Whole days from the date to now, as the wording counts them.
    static qint64 days(const QDateTime& date);
    static Tone tone(qint64 days, qint64 idleDays);
    static QColor toneColor(Tone tone);
    static QString tooltip(const QDateTime& date);
    static QSizeF sizeFor(const OptDate& date, bool large);
    static void paint(QPainter& painter, const QRectF& rect, const OptDate& date, qint64 idleDays,
                      bool large);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    OptDate date;
    qint64 idleDays;
    bool large;
};
