/*
 * Paints a tinted, rounded box with one group per total, each a symbol followed by an amount above
 * its caption, and places a real button at the right edge. The totals are not widgets: setTotals()
 * stores them and paintEvent() measures and draws them from left to right on every repaint. The
 * height comes from the tallest of text, symbol and button, and the fixed vertical size policy
 * makes layouts keep to it.
 */
#include "ui/detail/AdviceSummary.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/detail/DetailTone.h"
#include "ui/detail/EntryLineText.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr qreal pad = 12, groupGap = 14, markGap = 6, markPoints = 18, radius = 10;

QFont totalFont() {
    return ViewTheme::monospacedFont(14, QFont::DemiBold);
}
QFont captionFont() {
    return ViewTheme::font(11);
}
qreal stackHeight() {
    return QFontMetricsF(totalFont()).height() + QFontMetricsF(captionFont()).height();
}
} // namespace

AdviceSummary::AdviceSummary(QWidget* parent) : QWidget(parent) {
    selectSafe = new StyledButton(translated(QStringLiteral("Select what's safe")),
                                  StyledButton::Style::outline, this);
    selectSafe->setSymbol(QStringLiteral("checkmark.circle"));
    connect(selectSafe, &QPushButton::clicked, this, &AdviceSummary::selectSafeClicked);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AdviceSummary::setTotals(const QList<DetailSelectMenu::Total>& list, bool showsSelectSafe) {
    totals = list;
    selectSafe->setVisible(showsSelectSafe);
    // Showing or hiding the button can change the preferred height, so the layout is told; the
    // repaint is requested separately because the totals are drawn by hand.
    updateGeometry();
    update();
}

QSize AdviceSummary::sizeHint() const {
    const qreal content =
        std::max({stackHeight(), Symbols::side(markPoints),
                  selectSafe->isHidden() ? qreal(0) : qreal(selectSafe->sizeHint().height())});
    return QSize(400, int(std::ceil(content + 2 * pad)));
}

void AdviceSummary::resizeEvent(QResizeEvent*) {
    const QSize s = selectSafe->sizeHint();
    selectSafe->setGeometry(width() - int(pad) - s.width(), (height() - s.height()) / 2, s.width(),
                            s.height());
}

void AdviceSummary::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, ViewTheme::color(Theme::safe().withOpacity(0.06)));
    QPainterPath border;
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole stroke inside
    // the widget and on full pixels. The radius shrinks by the same amount to stay parallel to the
    // fill's corner.
    border.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(border, QPen(ViewTheme::color(Theme::safe().withOpacity(0.18)), 1));

    const qreal mark = Symbols::side(markPoints);
    const QFontMetricsF totalMetrics(totalFont()), captionMetrics(captionFont());
    const qreal top = (height() - stackHeight()) / 2;
    qreal x = pad;
    for (const auto& total : totals) {
        const QColor color = DetailToneColor::color(EntryLineText::verdictTone(total.verdict));
        Symbols::paint(painter, QRectF(x, (height() - mark) / 2, mark, mark),
                       EntryLineText::verdictSymbol(total.verdict), color, markPoints);
        x += mark + markGap;
        const QString amount = Bytes::format(total.bytes);
        const qreal width =
            std::max(totalMetrics.horizontalAdvance(amount), captionMetrics.horizontalAdvance(total.caption));
        painter.setFont(totalFont());
        painter.setPen(ViewTheme::primaryLabel());
        // The rectangle is 1 wider than measured because drawText clips to it and rounding could
        // otherwise shave the last glyph.
        painter.drawText(QRectF(x, top, width + 1, totalMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         amount);
        painter.setFont(captionFont());
        painter.setPen(ViewTheme::secondaryLabel());
        painter.drawText(QRectF(x, top + totalMetrics.height(), width + 1, captionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, total.caption);
        // The wider of the two texts decides the step: a mark of 20 and a text of 50 put the
        // second group at 12 + 20 + 6 + 50 + 14 = 102.
        x += width + groupGap;
    }
}
