/*
 * Draws named symbols as glyphs of an icon font. A name is looked up in a fixed table, whose entry
 * gives the glyph and the form that paint uses to choose between a single glyph, a disc with a
 * cut-out and a glyph within a glyph. Sizes derive from the point size through emPerPoint, in side
 * as well as in paint, so a box of side(points) suits what paint draws. Unknown names draw
 * nothing.
 */
#include "ui/kit/Symbols.h"

#include "ui/kit/ViewResources.h"
#include "ui/kit/ViewTheme.h"

#include <QHash>
#include <QImage>
#include <cmath>

namespace {
// How a name is drawn: one glyph; a filled circle with the glyph cut out of it;
// or one glyph with a second, smaller one inside it.
enum class Form { plain, onCircle, withInner };

// An entry that gives only a glyph is plain. `inner` is read for withInner alone, so such an entry
// has to supply it.
struct Symbol {
    char16_t glyph;
    Form form = Form::plain;
    char16_t inner = 0;
};

// Material glyphs occupy about 20/24 of their em; a 1.2 em square makes a
// symbol at N points about as large as the interface's N-point symbols.
constexpr qreal emPerPoint = 1.2;

// Built on the first call and constant afterwards, which is why lookup can hand out pointers into
// it. A new symbol needs an entry here, and its glyph must exist in the symbol font, since no
// other font fills in.
const QHash<QString, Symbol>& table() {
    static const QHash<QString, Symbol> symbols = {
        {QStringLiteral("archivebox.fill"), {0xe149}},                              // archive
        {QStringLiteral("arrow.clockwise"), {0xe5d5}},                              // refresh
        {QStringLiteral("arrow.up.forward.app"), {0xe89e}},                         // open_in_new
        {QStringLiteral("brain"), {0xea4a}},                                        // psychology
        {QStringLiteral("bubble.left.and.bubble.right.fill"), {0xe0bf}},            // forum
        {QStringLiteral("checklist"), {0xe6b1}},                                    // checklist
        {QStringLiteral("checkmark"), {0xe5ca}},                                    // check
        {QStringLiteral("checkmark.circle"), {0xe92d}},                             // check_circle_outline
        {QStringLiteral("checkmark.circle.fill"), {0xe86c}},                        // check_circle
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), {0xe86f}},      // code
        {QStringLiteral("chevron.right"), {0xe5cc}},                                // chevron_right
        {QStringLiteral("circle"), {0xe836}},                                       // radio_button_unchecked
        {QStringLiteral("clock"), {0xe8b5}},                                        // schedule
        {QStringLiteral("clock.badge.exclamationmark"), {0xf17d}},                  // history_toggle_off
        {QStringLiteral("desktopcomputer"), {0xe30b}},                              // desktop_mac
        {QStringLiteral("doc.fill"), {0xe24d}},                                     // insert_drive_file
        {QStringLiteral("doc.text.fill"), {0xe873}},                                // description
        {QStringLiteral("ellipsis"), {0xe5d3}},                                     // more_horiz
        {QStringLiteral("exclamationmark.circle.fill"), {0xe000}},                  // error
        {QStringLiteral("exclamationmark.triangle"), {0xf083}},                     // warning_amber
        {QStringLiteral("exclamationmark.triangle.fill"), {0xe002}},                // warning
        {QStringLiteral("folder"), {0xe2c8}},                                       // folder_open
        {QStringLiteral("folder.fill"), {0xe2c7}},                                  // folder
        {QStringLiteral("globe"), {0xe80b}},                                        // public
        {QStringLiteral("guitars.fill"), {0xe405}},                                 // music_note
        {QStringLiteral("hammer.fill"), {0xea59}},                                  // hardware
        {QStringLiteral("hand.point.up.left.fill"), {0xe913}},                      // touch_app
        {QStringLiteral("info.circle"), {0xe88f}},                                  // info_outline
        {QStringLiteral("internaldrive.fill"), {0xe1db}},                           // storage
        {QStringLiteral("iphone"), {0xe325}},                                       // phone_iphone
        {QStringLiteral("line.3.horizontal.decrease"), {0xe152}},                   // filter_list
        {QStringLiteral("lock.circle.fill"), {0xe897, Form::onCircle}},             // lock on a disc
        {QStringLiteral("lock.fill"), {0xe897}},                                    // lock
        {QStringLiteral("lock.open.fill"), {0xe898}},                               // lock_open
        {QStringLiteral("mug.fill"), {0xe541}},                                     // local_cafe
        {QStringLiteral("opticaldiscdrive.fill"), {0xe019}},                        // album
        {QStringLiteral("person.crop.circle.badge.checkmark"), {0xe174}},           // how_to_reg
        {QStringLiteral("play.fill"), {0xe037}},                                    // play_arrow
        {QStringLiteral("questionmark.folder"), {0xe2c8, Form::withInner, 0xeb8b}}, // folder_open + ?
        {QStringLiteral("shippingbox.fill"), {0xe1a1}},                             // inventory_2
        {QStringLiteral("sparkles"), {0xe65f}},                                     // auto_awesome
        {QStringLiteral("swift"), {0xe00b}},                                        // flutter_dash (a bird)
        {QStringLiteral("theatermasks.fill"), {0xea66}},                            // theater_comedy
        {QStringLiteral("trash"), {0xe92e}},                                        // delete_outline
        {QStringLiteral("trash.fill"), {0xe872}},                                   // delete
        {QStringLiteral("xmark.circle.fill"), {0xe5c9}},                            // cancel
    };
    return symbols;
}

// Returns null for an unknown name, which callers must check before use.
const Symbol* lookup(const QString& name) {
    const auto& symbols = table();
    const auto it = symbols.constFind(name);
    return it == symbols.cend() ? nullptr : &it.value();
}

// Takes the size of the em, not the symbol's point size; callers multiply by emPerPoint first.
QFont fontOfEm(qreal emPoints) {
    QFont f(ViewResources::symbolFamily());
    f.setPointSizeF(ViewTheme::pointSize(emPoints));
    // A glyph the font lacks must not be taken from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

// Leaves its font and pen set on the painter, so Symbols::paint wraps its calls in save and
// restore. The rectangle only positions the glyph and does not scale it.
void drawGlyph(QPainter& painter, const QRectF& rect, char16_t glyph, const QColor& color, qreal emPoints) {
    painter.setFont(fontOfEm(emPoints));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
}

// A disc with the glyph cut out, drawn off-screen so the cut shows what lies
// behind the symbol rather than a colour guessed for it.
void drawOnCircle(QPainter& painter, const QRectF& rect, char16_t glyph, const QColor& color, qreal points) {
    const qreal em = points * emPerPoint;
    // Working at the target's pixel ratio keeps the disc sharp on dense screens: a 16 by 16
    // rectangle at ratio 1.5 becomes a 24 by 24 pixel image.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSizeF size = rect.size() * ratio;
    // At least one pixel each way, because a painter cannot open on an empty image.
    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // With the ratio set on the image, the painter works in logical units, so this rectangle is
    // not multiplied by it.
    const QRectF local(QPointF(0, 0), rect.size());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Gives the disc the share of the em that Material glyphs fill, so it matches plain symbols:
    // at 20 points the em is 24, the disc 20 across and the glyph's em 13.92.
    const qreal diameter = em * 20.0 / 24.0;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(local.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter)));
    // From here on drawing erases: the glyph's alpha removes the disc beneath it, and its colour
    // has no effect. The disc must already be painted.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    drawGlyph(p, local, glyph, Qt::black, em * 0.58);
    // Painting on the image has to finish before the image is drawn elsewhere.
    p.end();
    painter.drawImage(rect.topLeft(), image);
}
} // namespace

// Gives an empty string for an unknown name. For a symbol with an inner glyph only the outer one
// is returned, so this text does not reproduce the whole symbol.
QString Symbols::glyph(const QString& name) {
    const Symbol* s = lookup(name);
    return s ? QString(QChar(s->glyph)) : QString();
}

bool Symbols::known(const QString& name) {
    return lookup(name) != nullptr;
}

// The names come in hash order, which is arbitrary; sort them where order matters.
QStringList Symbols::names() {
    return table().keys();
}

QFont Symbols::font(qreal points) {
    return fontOfEm(points * emPerPoint);
}

// The symbol's size comes from `points`, and `rect` only says where its centre lies. A rectangle
// smaller than side(points) does not shrink it.
void Symbols::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
                    qreal points) {
    const Symbol* s = lookup(name);
    if (!s) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal em = points * emPerPoint;
    switch (s->form) {
    case Form::plain:
        drawGlyph(painter, rect, s->glyph, color, em);
        break;
    case Form::onCircle:
        drawOnCircle(painter, rect, s->glyph, color, points);
        break;
    case Form::withInner:
        drawGlyph(painter, rect, s->glyph, color, em);
        // Moved down a little from the centre of the outer glyph. At 20 points the em is 24, so
        // the inner glyph has an em of 10.08 and sits 1.44 lower.
        drawGlyph(painter, rect.translated(0, em * 0.06), s->inner, color, em * 0.42);
        break;
    }
    painter.restore();
}

// Rounds up so that the box is never smaller than the em: 13 points give 15.6 and so a side of 16.
qreal Symbols::side(qreal points) {
    return std::ceil(points * emPerPoint);
}
