/*
 * Shows a clock symbol and the relative age of a date in one colour. The path runs from the date
 * through days() and tone() to toneColor(), with the current time read at each paint, so the tone
 * can change without a new date. The static sizeFor() and paint() do the work for the widget and
 * can serve other painters too; both must use the same font size, symbol side and spacing.
 */
#include "ui/kit/AgeLabelView.h"

#include "app/AgeLabel.h"
#include "model/Localization.h"
#include "platform/Clock.h"
#include "ui/kit/DateText.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
constexpr qreal spacing = 3;

qreal points(bool large) {
    return large ? 12.5 : 10.5;
}
} // namespace

AgeLabelView::AgeLabelView(const OptDate& d, qint64 idle, bool l, QWidget* parent)
    : QWidget(parent), date(d), idleDays(idle), large(l) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setDate(d);
}

void AgeLabelView::setDate(const OptDate& d) {
    date = d;
    setToolTip(d ? tooltip(*d) : QString());
    // The width follows the wording of the date, so the layout has to ask for the size again;
    // update() alone would only repaint.
    updateGeometry();
    update();
}

qint64 AgeLabelView::days(const QDateTime& date) {
    // The division drops the part of a day: 36 hours are 129,600 seconds and count as 1 day.
    return date.secsTo(Clock::now()) / 86'400;
}

// With a threshold of 200 days, 399 days give 199 after halving and stay at review, while 400 give
// red. With a threshold of 30, red starts only at 365.
AgeLabelView::Tone AgeLabelView::tone(qint64 days, qint64 idleDays) {
    // days >= max(2 × idleDays, 365), without doubling a threshold that may be
    // as large as the type allows.
    if (days >= 365 && idleDays <= days / 2) return Tone::red;
    if (days < idleDays) return Tone::secondary;
    return Tone::review;
}

QColor AgeLabelView::toneColor(Tone tone) {
    switch (tone) {
    case Tone::red:
        return ViewTheme::systemRed(0.85);
    case Tone::review:
        return ViewTheme::color(Theme::review());
    case Tone::secondary:
        break;
    }
    return ViewTheme::secondaryLabel();
}

QString AgeLabelView::tooltip(const QDateTime& date) {
    return translatedFormat(QStringLiteral("Last created, modified or used: %@"),
                            {DateText::format(date, DateText::Style::long_, DateText::Style::shortened)});
}

QSizeF AgeLabelView::sizeFor(const OptDate& date, bool large) {
    // The default QSizeF is invalid, so without a date sizeHint() states no preferred size.
    if (!date) return {};
    const QFontMetricsF metrics(ViewTheme::font(points(large)));
    const qreal symbol = Symbols::side(points(large));
    return QSizeF(symbol + spacing + metrics.horizontalAdvance(AgeLabel::text(*date)),
                  std::max(symbol, metrics.height()));
}

void AgeLabelView::paint(QPainter& painter, const QRectF& rect, const OptDate& date, qint64 idleDays,
                         bool large) {
    // Without a date nothing is drawn; this must come before the date is dereferenced below.
    if (!date) return;
    const qreal pt = points(large);
    const QColor color = toneColor(tone(days(*date), idleDays));
    const qreal symbol = Symbols::side(pt);
    Symbols::paint(painter, QRectF(rect.left(), rect.center().y() - symbol / 2, symbol, symbol),
                   QStringLiteral("clock"), color, pt);
    painter.save();
    painter.setFont(ViewTheme::font(pt));
    painter.setPen(color);
    painter.drawText(
        QRectF(rect.left() + symbol + spacing, rect.top(), rect.width() - symbol - spacing, rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, AgeLabel::text(*date));
    painter.restore();
}

QSize AgeLabelView::sizeHint() const {
    const QSizeF s = sizeFor(date, large);
    // The cast alone would drop the fraction and could leave the text too little room.
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void AgeLabelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, rect(), date, idleDays, large);
}
