/*
 * Draws a push button entirely by itself: background, border, focus ring, text and an optional
 * mark before the text. sizeHint and markRect share the same measurements, and painting and
 * spinner placement both start from markRect, so these must change together. The spinner pointer
 * doubles as the busy flag; while it is set, a child Spinner takes the symbol's place.
 */
#include "ui/kit/StyledButton.h"

#include "ui/kit/Spinner.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr qreal markGap = 6;
constexpr qreal radius = 8;

struct Look {
    qreal points;
    QFont::Weight weight;
    QSizeF padding;
};

Look lookOf(StyledButton::Style style) {
    if (style == StyledButton::Style::outline) return {12.5, QFont::Medium, QSizeF(12, 6)};
    return {13, QFont::DemiBold, QSizeF(14, 7)};
}
} // namespace

StyledButton::StyledButton(const QString& text, Style style, QWidget* parent)
    : QPushButton(text, parent), kind(style) {
    setAutoDefault(false);
    setDefault(false);
    WindowKeys::returnPressesFocused(this, style != Style::destructive);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(ViewTheme::font(lookOf(style).points, lookOf(style).weight));
}

void StyledButton::setSymbol(const QString& name) {
    symbolName = name;
    updateGeometry();
    update();
}

// Repeated calls with the same value return early, so a second spinner is never created.
void StyledButton::setBusy(bool busy) {
    if (busy == isBusy()) return;
    if (busy) {
        spinner = new Spinner(Symbols::side(lookOf(kind).points), this);
        // Must follow the assignment above: markRect relies on sizeHint, which makes room for the
        // mark once isBusy is true. If the button then grows, resizeEvent moves the spinner.
        spinner->setGeometry(markRect().toAlignedRect());
        spinner->show();
    } else {
        delete spinner;
        spinner = nullptr;
    }
    updateGeometry();
    update();
}

void StyledButton::setTextColor(const QColor& color) {
    textColor = color;
    update();
}

// Centres mark and text as one block. For an outline button with 50 wide text and a symbol, the
// block is 15 + 6 + 50 = 71 and the hint 95; at a width of 115 the mark starts at 22 and the text
// at 43.
QRectF StyledButton::markRect() const {
    const Look look = lookOf(kind);
    const qreal mark = Symbols::side(look.points);
    const qreal width = sizeHint().width() - 2 * look.padding.width();
    const qreal left = (rect().width() - width) / 2;
    return QRectF(left, (rect().height() - mark) / 2, mark, mark);
}

QSize StyledButton::sizeHint() const {
    const Look look = lookOf(kind);
    const QFontMetricsF metrics(font());
    const bool hasMark = !symbolName.isEmpty() || isBusy();
    const qreal mark = hasMark ? Symbols::side(look.points) : 0;
    const qreal width = metrics.horizontalAdvance(text()) + (hasMark ? mark + markGap : 0);
    const qreal height = std::max(metrics.height(), mark);
    return QSize(int(std::ceil(width + 2 * look.padding.width())),
                 int(std::ceil(height + 2 * look.padding.height())));
}

void StyledButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // No layout manages the spinner, so it has to be moved by hand.
    if (spinner) spinner->setGeometry(markRect().toAlignedRect());
}

void StyledButton::paintEvent(QPaintEvent*) {
    const Look look = lookOf(kind);
    const bool pressed = isDown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    QColor foreground;
    switch (kind) {
    case Style::primary:
        painter.fillPath(shape, ViewTheme::color(Theme::ink().withOpacity(pressed ? 0.8 : 1.0)));
        foreground = ViewTheme::color(Theme::inkInverse());
        break;
    case Style::outline:
        painter.fillPath(shape, ViewTheme::primaryLabel(pressed ? 0.08 : 0.0001));
        painter.strokePath(shape, QPen(ViewTheme::primaryLabel(0.15), 1));
        foreground = textColor.value_or(ViewTheme::primaryLabel());
        break;
    case Style::destructive:
        painter.fillPath(shape, ViewTheme::systemRed(pressed ? 0.75 : 0.9));
        foreground = Qt::white;
        break;
    }
    if (hasFocus()) painter.strokePath(shape, QPen(ViewTheme::systemBlue(0.6), 2));
    if (spinner) spinner->setColor(foreground);
    const QRectF mark = markRect();
    // Without a mark the block is the text alone, so its left edge is where the text begins.
    qreal textLeft = mark.left();
    if (!symbolName.isEmpty() || spinner) {
        if (!spinner) Symbols::paint(painter, mark, symbolName, foreground, look.points);
        textLeft = mark.right() + markGap;
    }
    painter.setFont(font());
    painter.setPen(foreground);
    // No mnemonic flag is passed, so an ampersand is drawn as it stands, matching the width
    // sizeHint measured.
    painter.drawText(QRectF(textLeft, 0, rect().width() - textLeft, rect().height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
