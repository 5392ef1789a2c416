/*
 * Draws a coding agent's name as a pink capsule, or only its mark as a dot. Both widgets go
 * through brand(), which picks between the brand's icon and a sparkle, and share markSide() and
 * paintMark() for measuring and drawing it. Their static paint functions need no widget, so other
 * painters can use them as well. The capsule is measured by sizeFor() and painted from the same
 * numbers, so the two must change together.
 */
#include "ui/kit/AgentBadge.h"

#include "model/Catalog.h"
#include "model/Localization.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
const Color agentColor{0xEC4899};
constexpr qreal iconSide = 14;
constexpr qreal spacing = 4;
constexpr qreal padX = 6;
constexpr qreal padY = 2;

QFont nameFont() {
    return ViewTheme::font(10.5, QFont::Medium);
}

// The badge's icon: the brand's square, or a sparkle for an unknown agent.
qreal markSide(const QString& name, qreal sparklePoints) {
    // A brand's icon has a fixed side and ignores the points. Callers must give paintMark() the
    // same points as here, or the sparkle won't match its box.
    return AgentBadge::brand(name) ? iconSide : Symbols::side(sparklePoints);
}

void paintMark(QPainter& painter, const QRectF& box, const QString& name, qreal sparklePoints) {
    if (const auto brand = AgentBadge::brand(name))
        BrandIcon::paint(painter, box, *brand);
    else
        Symbols::paint(painter, box, QStringLiteral("sparkles"), ViewTheme::color(agentColor), sparklePoints);
}

// Rounds up, since a plain cast would drop the fraction and could clip the badge.
QSize ceilSize(const QSizeF& s) {
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}
} // namespace

AgentBadge::AgentBadge(const QString& n, QWidget* parent) : QWidget(parent), name(n) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The comparison is exact and case-sensitive, so "claude" finds no brand. No match is a normal
// result and leads to the sparkle.
std::optional<Brand> AgentBadge::brand(const QString& name) {
    // The agents' names as the shipped catalogue's markers give them, besides the
    // short ones.
    if (name == QLatin1String("Claude") || name == QLatin1String("Claude Code")) return Brands::claude();
    if (name == QLatin1String("Codex")) return Brands::codex();
    if (name == QLatin1String("Cursor")) return Brands::cursor();
    if (name == QLatin1String("Windsurf")) return Brands::windsurf();
    if (name == QLatin1String("Antigravity") || name == QLatin1String("Gemini") ||
        name == QLatin1String("Gemini CLI"))
        return Brands::antigravity();
    return std::nullopt;
}

QSizeF AgentBadge::sizeFor(const QString& name) {
    const QFontMetricsF metrics(nameFont());
    const qreal mark = markSide(name, 9);
    // For a known brand this is 6 + 14 + 4 + 6 = 30 plus the width of the name.
    return QSizeF(padX + mark + spacing + metrics.horizontalAdvance(name) + padX,
                  padY + std::max(mark, metrics.height()) + padY);
}

void AgentBadge::paint(QPainter& painter, const QRectF& rect, const QString& name) {
    const QSizeF size = sizeFor(name);
    // The capsule keeps its measured size: the rectangle gives only the left edge and the vertical
    // centre, and any extra width stays empty on the right.
    const QRectF box(rect.left(), rect.center().y() - size.height() / 2, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, ViewTheme::color(agentColor, 0.1));
    const qreal mark = markSide(name, 9);
    paintMark(painter, QRectF(box.left() + padX, box.center().y() - mark / 2, mark, mark), name, 9);
    painter.setFont(nameFont());
    painter.setPen(ViewTheme::color(agentColor));
    // What remains after the paddings, the mark and the spacing is the name's width as sizeFor()
    // measured it.
    const QRectF text(box.left() + padX + mark + spacing, box.top(), box.width() - 2 * padX - mark - spacing,
                      box.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.restore();
}

QSize AgentBadge::sizeHint() const {
    return ceilSize(sizeFor(name));
}

void AgentBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), name);
}

AgentDot::AgentDot(const QString& n, QWidget* parent) : QWidget(parent), name(n) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tooltip(n));
}

QString AgentDot::tooltip(const QString& name) {
    return translatedFormat(QStringLiteral("Made with %@"), {name});
}

void AgentDot::paint(QPainter& painter, const QRectF& rect, const QString& name) {
    // The sparkle is 10 points here against 9 in the capsule; sizeHint() below must use the same
    // value.
    const qreal mark = markSide(name, 10);
    paintMark(painter, QRectF(rect.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)), name, 10);
}

QSize AgentDot::sizeHint() const {
    const int side = int(std::ceil(markSide(name, 10)));
    return QSize(side, side);
}

void AgentDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), name);
}
