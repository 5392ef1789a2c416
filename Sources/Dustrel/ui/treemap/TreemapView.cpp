/*
 * Draws the model's current folder as nested tiles and turns pointer, keyboard, tooltip and menu
 * events into actions on the nodes behind them. Model signals and resizes just mark the layout
 * stale; whoever next asks for tiles goes through ensureLayout, which rebuilds the tile list, the
 * highlight matches and the hover together. Painting draws the shapes in bands, measures the
 * labels alongside, and lays hover outline and focus ring on top. Tile indices hold for one layout
 * only, so hover and focus are kept by id as well. Pictures of the old state let a new folder or
 * highlight fade in.
 */
#include "ui/treemap/TreemapView.h"

#include "app/AppSuggestion.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/kit/AncestorWatch.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"
#include "ui/treemap/BandPainter.h"
#include "ui/treemap/TilePainter.h"
#include "ui/treemap/TileStyle.h"
#include "ui/treemap/TreemapLayout.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>

namespace {
constexpr int leastHeight = 380;
constexpr qreal iconGap = 5;  // header row spacing
constexpr qreal stackGap = 4; // stack name row spacing

QString emptyText() {
    return translated(QStringLiteral("Nothing bigger inside this folder."));
}
} // namespace

TreemapView::TreemapView(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
    // Without tracking, move events come only while a button is held, and the hover would not
    // follow a free pointer.
    setMouseTracking(true);
    // The focus comes by Tab and not by a click, so clicking a tile leaves the keyboard focus
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(leastHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // One animation serves both kinds of fade; whoever starts it sets duration and curve first.
    // Its value from 0 to 1 is the share of the new tiles in the blend, and each step just asks
    // for a repaint.
    fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(fade, &QVariantAnimation::finished, this, [this] { fadeFrom = QImage(); });

    const auto tree = [this] { relayout(); };
    connect(model, &AppModel::resultChanged, this, tree);
    connect(model, &AppModel::trailChanged, this, tree);
    connect(model, &AppModel::modelChanged, this, tree);
    // A change of highlight fades in over 0.15 s; a new colour mode shows at once.
    connect(model, &AppModel::highlightChanged, this, [this] { restyle(150, QEasingCurve::OutCubic); });
    connect(model, &AppModel::colorModeChanged, this, [this] { restyle(0, QEasingCurve::Linear); });
    // The view's own moveEvent tells only of moves within its parent. When an ancestor moves, the
    // tiles shift on the screen as well, so that has to lead to followPointer too.
    new AncestorWatch(this, [this] { followPointer(); });
}

QSize TreemapView::sizeHint() const {
    return QSize(600, leastHeight);
}

// A width of zero lets a surrounding layout narrow the view freely, while the height is held at
// its least value.
QSize TreemapView::minimumSizeHint() const {
    return QSize(0, leastHeight);
}

// The returned list shares its data with the view's own until one of them changes, so the caller's
// copy stays intact after a later layout.
QList<Tile> TreemapView::tiles() const {
    ensureLayout();
    return laid;
}

// The index counts in the layout as it is now; use it at once with `laid` and do not keep it
// across a return to the event loop.
int TreemapView::tileAt(const QPointF& point) const {
    ensureLayout();
    return TreemapLayout::tileAt(laid, point);
}

void TreemapView::finishAnimations() {
    // Stopping midway emits no finished signal, so the handler that drops the old picture does not
    // run and the picture is released here.
    fade->stop();
    fadeFrom = QImage();
    update();
}

// Nothing is laid out yet: several model signals in a row cost one layout, done when the tiles are
// next read or painted.
void TreemapView::relayout() {
    stale = true;
    update();
}

void TreemapView::restyle(int milliseconds, QEasingCurve::Type curve) {
    // The tiles as shown, before they take the new colours.
    if (milliseconds > 0 && isVisible() && shown && !stale) {
        fadeFrom = drawn();
        fade->stop();
        fade->setDuration(milliseconds);
        fade->setEasingCurve(curve);
        fade->start();
    }
    // A stale layout can be left alone, since ensureLayout refreshes the matches itself after
    // laying out.
    if (!stale) refreshMatches();
    // Set back to true in paintEvent, so a second change that arrives before the next paint starts
    // no further fade and the first one's picture stays.
    shown = false;
    update();
}

// Runs at the head of the functions that need current tiles, and is const so that plain queries
// can call it; the cached state is mutable for that. Folder and size are compared on top of the
// flag, so a change of either is noticed even when nothing marked the layout stale.
void TreemapView::ensureLayout() const {
    const FolderNodePtr current = model->currentNode();
    if (!stale && current == node && size() == laidOutSize) return;
    // Another folder fades in over the one before (0.18 s); a new size or a
    // change within the same tree shows at once.
    if (node && current && node->path() != current->path() && isVisible() && shown) {
        // Has to come before `laid` is replaced: drawn() paints from `laid` without calling
        // ensureLayout, so it still shows the old folder here and does not recurse.
        const_cast<TreemapView*>(this)->fadeFrom = drawn();
        fade->stop();
        fade->setDuration(180);
        fade->setEasingCurve(QEasingCurve::InOutCubic);
        fade->start();
    }
    stale = false;
    shown = false;
    node = current;
    laidOutSize = size();
    laid = TreemapLayout::tiles(node, QRectF(0, 0, width(), height()));
    // Labels wait until something is drawn; hit-testing, tooltips and focus get by with the
    // rectangles.
    textsStale = true;
    refreshMatches();
    // The indices of the old layout mean nothing in this one.
    hoveredIndex = -1;
    hoveredId.clear();
    // Relies on the reset just above: if another tile now had the same index as the hovered one
    // before, it would pass for unchanged and hoveredId would keep the old tile's id.
    hoverUnderPointer();
}

// The labels of the tiles, measured anew for another layout; the texts of the
// layout measured before pass on to the same nodes at the same depths.
void TreemapView::ensureTexts() const {
    if (!textsStale) return;
    textsStale = false;
    // Other threads read the tiles meanwhile: only const access, which never detaches.
    const QList<Tile>& tiles = std::as_const(laid);
    // From here `before` and `measured` belong together index by index: measured[i] is the text of
    // before[i].
    const QList<Tile> before = std::exchange(measuredTiles, tiles);
    const QList<Text> measured = std::exchange(texts, {});
    // Maps a tile's id to its old index, so a text is found again wherever its tile now stands: a
    // tile that was at 7 and is now at 3 takes over from measured[7].
    QHash<QString, qsizetype> known;
    known.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        known.insert(before[i].id(), i);
    texts.reserve(tiles.size());
    for (const Tile& tile : tiles) {
        const qsizetype at = known.value(tile.id(), -1);
        // An equal id is not enough. After a change of the tree the same id may stand for another
        // node object, and then the text is measured from scratch.
        const bool same = at >= 0 && before[at].node == tile.node;
        texts.append(measure(tile, same ? &measured[at] : nullptr));
    }
}

// The pointer may rest while the tiles move under it (a new size, another
// folder, the view moved): the hover goes to what now lies under it. Returns
// whether it changed.
bool TreemapView::hoverUnderPointer() const {
    // The pointer is kept in global coordinates and mapped anew here, so the same resting point
    // yields another place in the view once the view has moved. No known pointer means no hover.
    const int index = pointer ? TreemapLayout::tileAt(laid, mapFromGlobal(*pointer)) : -1;
    if (index == hoveredIndex) return false;
    hoveredIndex = index;
    hoveredId = index < 0 ? QString() : laid.at(index).id();
    return true;
}

QString TreemapView::hoveredTile() const {
    ensureLayout();
    return hoveredId;
}

// Keeps one entry per tile in the order of `laid`, since painting looks the match up by tile
// index. Without a highlight the entries are there but empty.
void TreemapView::refreshMatches() const {
    matches.clear();
    matches.reserve(laid.size());
    const OptHighlight& highlight = model->highlight();
    for (const Tile& tile : std::as_const(laid))
        matches.append(highlight ? std::optional(highlight->match(tile.node->path())) : std::nullopt);
}

QImage TreemapView::drawn() const {
    const qreal dpr = devicePixelRatioF();
    // The picture is sized in device pixels: a view of 601 x 400 at a ratio of 1.5 gives 902 x
    // 600. The ratio set on it lets the painter go on using view coordinates.
    QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, and whatever no tile covers must come out transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintTiles(p, QRegion(rect()));
    return image;
}

void TreemapView::paintTiles(QPainter& p, const QRegion& region) const {
    // Other threads read the tiles from here on: only const access, which never
    // detaches the list from the copy that the labels' measuring keeps.
    const QList<Tile>& tiles = std::as_const(laid);
    // In tile order, so that the index handed to `shape` is the index of the tile in `laid`.
    QList<QRectF> bounds;
    bounds.reserve(tiles.size());
    for (const Tile& tile : tiles)
        bounds.append(tile.rect);
    // Drawn without the hover, which paintEvent adds afterwards; the pictures used for fading
    // therefore hold no hover outline.
    const auto shape = [this](QPainter& band, qsizetype i) { paintTile(band, i, false); };
    // The labels are measured while other threads draw the shapes.
    const auto measure = [this] { ensureTexts(); };
    // A raster painter on an image (a window's backing store, a picture) lets
    // the bands draw into that image where this view lies, inside what the
    // painter may change; any other device gets a picture drawn aside.
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform toDevice = p.deviceTransform();
    // The labels on this thread, whose fonts they were measured with: font
    // engines and their glyph caches belong to one thread. No tile covers
    // another one's labels, so drawing them over the shapes changes no pixel.
    const QRectF within = region.boundingRect();
    const auto labels = [this, &p, &within, &tiles](const QRectF& rows) {
        // Tiles outside the area to repaint are skipped by its bounding rectangle, a coarse test
        // that may let a few more through than needed.
        for (qsizetype i = 0; i < tiles.size(); ++i)
            if (tiles.at(i).rect.intersects(within) && tiles.at(i).rect.intersects(rows)) paintLabels(p, i);
    };
    // The bands are described by one scale and an offset. A rotation, a shear or different scales
    // in x and y cannot be put that way and take the picture drawn aside.
    if (engine && engine->type() == QPaintEngine::Raster && device && device->devType() == QInternal::Image &&
        toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22()) {
        auto* image = static_cast<QImage*>(device);
        const QRect own = toDevice.mapRect(QRectF(rect())).toAlignedRect();
        // The clip is gathered in device pixels. An empty system clip stands for "none set", so
        // the whole view is taken; the painter's own clip is in view coordinates and is mapped
        // before it narrows the region.
        QRegion clip = engine->systemClip().isEmpty() ? QRegion(own) : engine->systemClip() & own;
        if (p.hasClipping()) clip &= toDevice.map(p.clipRegion());
        const qreal dpr = toDevice.m11();
        const QPointF origin(toDevice.dx(), toDevice.dy());
        // Each band's labels as soon as its shapes are drawn, clipped to its
        // rows: a label across two bands is drawn in two parts, each pixel once.
        const auto band = [&](const QRect& pixels) {
            // Back from device pixels to view coordinates: with a ratio of 2 and the view's origin
            // at y = 100, pixel row 300 is y = 100 in the view and 50 rows are 25 high.
            const QRectF rows((pixels.x() - origin.x()) / dpr, (pixels.y() - origin.y()) / dpr,
                              pixels.width() / dpr, pixels.height() / dpr);
            // Without save and restore the clip of one band would still hold for the next, and the
            // two intersected would leave nothing to draw in.
            p.save();
            p.setClipRect(rows, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            labels(rows);
            p.restore();
        };
        BandPainter::paint({image, origin, dpr, clip}, bounds, shape, measure, band);
    } else {
        QImage aside((QSizeF(size()) * toDevice.m11()).toSize(), QImage::Format_ARGB32_Premultiplied);
        aside.setDevicePixelRatio(toDevice.m11());
        aside.fill(Qt::transparent);
        BandPainter::paint(aside, bounds, shape, measure);
        // The picture carries the shapes alone; the labels follow straight on the painter's own
        // device, over it.
        p.drawImage(QPointF(0, 0), aside);
        labels(QRectF(rect()));
    }
}

// Works out fonts, shaped texts and positions for one tile, relative to its top-left corner.
// `before` saves work in steps: equal labels give back fonts and icon, an equal size or name gives
// back its measured width, and equal final words in an equal font give back the shaped text.
TreemapView::Text TreemapView::measure(const Tile& tile, const Text* before) const {
    Text text;
    text.labels = TileLabels::make(tile);
    const TileLabels& l = text.labels;
    if (l.kind == TileLabels::Kind::none) return text;
    const FolderNode& node = *tile.node;
    const QSizeF room = tile.rect.size();
    const qreal dpr = devicePixelRatioF();
    // The same labels of the same node: the same fonts and icon.
    const bool same = before && before->labels == l;
    text.nameFont = same ? before->nameFont : ViewTheme::font(l.namePoints, l.nameWeight);
    // An icon made for another pixel ratio is not taken over, for instance after the window went
    // to a screen with a different scale.
    if (l.icon)
        text.icon = same && before->icon.devicePixelRatio() == dpr ? before->icon
                                                                   : TilePainter::icon(node, dpr).toImage();
    const qreal iconRoom =
        text.icon.isNull() ? 0
                           : TileLabels::iconSide + (l.kind == TileLabels::Kind::header ? iconGap : stackGap);
    // A tile 100 wide with a padX of 8 and no icon leaves 84 for the name. In a very narrow tile
    // this drops below zero, hence the qMax before TileLabels::fitted.
    const qreal nameRoom = room.width() - 2 * l.padX - iconRoom;
    const QFontMetricsF nameMetrics(text.nameFont);
    text.nameHeight = same ? before->nameHeight : nameMetrics.height();
    // The first row is as high as the taller of icon and name; icon, name and a header's size text
    // are each centred in it.
    const qreal rowHeight = qMax(text.icon.isNull() ? 0.0 : TileLabels::iconSide, text.nameHeight);
    std::optional<qreal> nameWidth;
    std::optional<TileLabels::Header> headerFit;
    if (l.size) {
        text.sizeText = Bytes::format(node.size);
        const bool sameSize = same && before->sizeText == text.sizeText;
        const bool header = l.kind == TileLabels::Kind::header;
        text.sizeFont = header ? ViewTheme::monospacedFont(l.sizePoints)
                               : ViewTheme::monospacedFont(l.sizePoints, QFont::Bold);
        // Taken in the font before any shrinking, so that a later layout can reuse it and work out
        // its own scale from the full width.
        text.sizeWidth =
            sameSize ? before->sizeWidth : QFontMetricsF(text.sizeFont).horizontalAdvance(text.sizeText);
        QString size = text.sizeText;
        if (header) {
            nameWidth = same && before->fullName == node.name ? before->nameWidth
                                                              : nameMetrics.horizontalAdvance(node.name);
            // Name and size share one row here, so they are fitted together. The gap is the larger
            // of iconGap and 4, that is 5: a size text 40 wide asks for 45.
            headerFit = TileLabels::fitHeader(nameMetrics, node.name, *nameWidth, nameRoom,
                                              text.sizeWidth + qMax(iconGap, 4.0));
            if (!headerFit->size) size.clear();
        } else {
            // Shrunk to fit, or left out; a glyph's rounding more stays within the padding.
            const std::optional<qreal> scale =
                TileLabels::sizeScale(text.sizeWidth, room.width() - 2 * l.padX);
            // No scale means the size is left out; a scale below 1 shrinks the font, so 20 points
            // at 0.75 become 15. The text is not enlarged.
            if (!scale)
                size.clear();
            else if (*scale < 1)
                text.sizeFont.setPointSizeF(text.sizeFont.pointSizeF() * *scale);
        }
        // The font is compared too, because fitting may have shrunk it: the same words at another
        // point size have to be shaped again.
        if (same && before->size.text() == size && before->sizeFont == text.sizeFont) {
            text.size = before->size;
            text.sizeHeight = before->sizeHeight;
        } else {
            text.size.setTextFormat(Qt::PlainText);
            text.size.setText(size);
            // Shaped with the very font that paintLabels sets; with another one the text would be
            // laid out again while drawing. The width read for sizeAt below also depends on this.
            text.size.prepare(QTransform(), text.sizeFont);
            text.sizeHeight = QFontMetricsF(text.sizeFont).height();
        }
        // A header's size ends at the right padding, level with the name: in a tile 200 wide with
        // a padX of 8, a text 40 wide starts at 152. A stack's size stands at the left on the
        // bottom padding.
        text.sizeAt = header ? QPointF(room.width() - l.padX - text.size.size().width(),
                                       l.padTop + (rowHeight - text.sizeHeight) / 2)
                             : QPointF(l.padX, room.height() - l.padBottom - text.sizeHeight);
    }
    qreal x = l.padX;
    if (!text.icon.isNull()) {
        text.iconAt = QRectF(x, l.padTop + (rowHeight - TileLabels::iconSide) / 2, TileLabels::iconSide,
                             TileLabels::iconSide);
        x += iconRoom;
    }
    text.nameAt = QPointF(x, l.padTop + (rowHeight - text.nameHeight) / 2);
    text.fullName = node.name;
    // The header branch may have measured the name already; otherwise the width comes from the
    // text before, and only failing both is it measured here.
    text.nameWidth = nameWidth                               ? *nameWidth
                     : same && before->fullName == node.name ? before->nameWidth
                                                             : nameMetrics.horizontalAdvance(node.name);
    const QString name =
        headerFit ? headerFit->name
                  : TileLabels::fitted(nameMetrics, node.name, text.nameWidth, qMax(0.0, nameRoom));
    // `same` already implies the same name font, so comparing the fitted words is enough.
    if (same && before->name.text() == name) {
        text.name = before->name;
    } else {
        text.name.setTextFormat(Qt::PlainText);
        text.name.setText(name);
        text.name.prepare(QTransform(), text.nameFont);
    }
    return text;
}

void TreemapView::paintEvent(QPaintEvent* event) {
    // Nothing to draw into an empty view.
    if (size().isEmpty()) return;
    ensureLayout();
    QPainter p(this);
    // Both are needed: a running animation without an old picture has nothing to blend.
    const bool fading = fade->state() == QAbstractAnimation::Running && !fadeFrom.isNull();
    const double t = fading ? fade->currentValue().toDouble() : 1.0;
    if (fading) {
        // The picture before a change fades out over the tiles as they are now.
        const QImage now = drawn();
        // At t = 0.25 the old picture is drawn at 0.75 and the new one over it at 0.25.
        p.setOpacity(1.0 - t);
        p.drawImage(QPointF(0, 0), fadeFrom);
        // This opacity stays on the painter, so the hover outline drawn further down comes in
        // along with the new tiles.
        p.setOpacity(t);
        p.drawImage(QPointF(0, 0), now);
    } else {
        paintTiles(p, event->region());
    }
    shown = true;
    // The hovered tile's outline goes over the tiles; the tiles inside it do
    // not reach its edge.
    if (hoveredIndex >= 0) {
        p.setRenderHint(QPainter::Antialiasing);
        paintTile(p, hoveredIndex, true);
    }
    if (const int focused = hasFocus() ? focusedIndex() : -1; focused >= 0) {
        // Focus stops are the folder's own children, at depth 0, hence that radius. The ring lies
        // 2 inside the tile and its radius shrinks by as much, from 7 to 5, which keeps the curves
        // parallel.
        const Tile& tile = laid.at(focused);
        FocusRing::paint(p, tile.rect.adjusted(2, 2, -2, -2),
                         std::max(0.0, TreemapLayout::cornerRadius(0) - 2));
    }
    if (node && node->children.isEmpty()) {
        p.setOpacity(t);
        p.setFont(ViewTheme::font(13));
        p.setPen(ViewTheme::secondaryLabel());
        p.drawText(rect(), Qt::AlignCenter, emptyText());
    }
}

// The whole tile, or with `hovered` only what the pointer changes: the hover
// outline in place of the border, and the highlight outline above it.
void TreemapView::paintTile(QPainter& p, qsizetype index, bool hovered) const {
    const Tile& tile = laid.at(index); // const: drawn on several threads at once
    const OptHighlight& highlight = model->highlight();
    const TileStyle style = TileStyle::make(*tile.node, model->colorMode(), matches.value(index),
                                            highlight ? highlight->color : Color{});
    const QRectF& r = tile.rect;
    const qreal radius = TreemapLayout::cornerRadius(tile.depth);
    // The tile's opacity multiplies the one the caller set: 0.6 during a fade at 0.5 comes out as
    // 0.3. The caller's value is put back at the end.
    const qreal base = p.opacity();
    p.setOpacity(base * style.opacity);

    // Strokes lie inside the shape's edge.
    const auto stroke = [&](const QColor& color, qreal width, bool dashed) {
        if (!dashed) return TilePainter::fillFrame(p, r, radius, width, color);
        QPen pen(color, width);
        // Qt counts dashes in pen widths, so dividing gives 5 on and 3 off at any width: a pen 2
        // wide gets 2.5 and 1.5.
        pen.setDashPattern({5 / width, 3 / width});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the width: 2 wide at radius 7
        // runs 1 inside the edge with a radius of 6.
        const qreal half = width / 2;
        const qreal inner = qMax(0.0, radius - half);
        p.drawRoundedRect(r.adjusted(half, half, -half, -half), inner, inner);
    };

    if (!hovered) {
        // From back to front: each layer covers the ones before it, so the border has to come
        // last.
        TilePainter::fillRounded(p, r, radius, ViewTheme::color(style.fill));
        if (style.hatch) TilePainter::hatch(p, r, radius, ViewTheme::color(*style.hatch));
        if (style.tint) TilePainter::fillRounded(p, r, radius, ViewTheme::color(*style.tint));
        if (style.tintHatch) TilePainter::hatch(p, r, radius, ViewTheme::color(*style.tintHatch));
        stroke(ViewTheme::color(style.border), 1, false);
    } else {
        stroke(ViewTheme::primaryLabel(0.55 / 0.85), 1.6, false); // the primary colour at 0.55
    }
    if (style.highlightOutline)
        stroke(ViewTheme::color(style.highlightOutline->color), style.highlightOutline->width,
               style.highlightOutline->dashed);
    p.setOpacity(base);
}

void TreemapView::paintLabels(QPainter& p, qsizetype index) const {
    // Needs ensureTexts to have run for the present layout; before that the index has no text or
    // that of another tile.
    const Text& text = texts.at(index);
    const TileLabels& l = text.labels;
    if (l.kind == TileLabels::Kind::none) return;
    const Tile& tile = laid.at(index);
    const QRectF& r = tile.rect;
    const QPointF at = r.topLeft();
    p.save();
    // Set outright, not multiplied as in paintTile: in this file paintTiles gets its painter at
    // full opacity. Just the opacity of the style is used, so an empty highlight colour will do.
    p.setOpacity(TileStyle::make(*tile.node, model->colorMode(), matches.value(index), Color{}).opacity);
    p.setClipRect(r, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const QColor main = l.secondary ? ViewTheme::secondaryLabel() : ViewTheme::primaryLabel();
    // The source rectangle is in the icon's own pixels, so the whole icon fills iconAt at any
    // pixel ratio.
    if (!text.icon.isNull())
        p.drawImage(text.iconAt.translated(at), text.icon, QRectF(QPointF(0, 0), text.icon.size()));
    p.setFont(text.nameFont);
    p.setPen(main);
    p.drawStaticText(at + text.nameAt, text.name);
    // The text is empty when the size did not fit the tile.
    if (l.size && !text.size.text().isEmpty()) {
        p.setFont(text.sizeFont);
        p.setPen(l.kind == TileLabels::Kind::header ? ViewTheme::secondaryLabel() : main);
        p.drawStaticText(at + text.sizeAt, text.size);
    }
    p.restore();
}

void TreemapView::resizeEvent(QResizeEvent*) {
    relayout();
}

void TreemapView::setHovered(int index) {
    if (index == hoveredIndex) return;
    // Only the tiles the outline leaves and reaches are drawn again.
    for (const int at : {hoveredIndex, index})
        if (at >= 0 && at < laid.size()) update(laid.at(at).rect.toAlignedRect().adjusted(-1, -1, 1, 1));
    hoveredIndex = index;
    hoveredId = index < 0 ? QString() : laid.at(index).id();
}

void TreemapView::mouseMoveEvent(QMouseEvent* event) {
    // Stored before tileAt, which may lay out anew and then looks for the hover under this very
    // point.
    pointer = event->globalPosition();
    setHovered(tileAt(event->position()));
}

void TreemapView::leaveEvent(QEvent*) {
    // Otherwise the next layout would hover whatever tile comes to lie where the pointer left the
    // view.
    pointer.reset();
    setHovered(-1);
}

void TreemapView::moveEvent(QMoveEvent*) {
    followPointer();
}

void TreemapView::followPointer() {
    // The rectangles of a stale layout would give a wrong answer, and ensureLayout finds the hover
    // itself once it lays out.
    if (!stale && hoverUnderPointer()) update();
}

void TreemapView::mousePressEvent(QMouseEvent* event) {
    // Pressing another button stores -1, so doing that while the left one is held cancels the
    // click.
    pressed = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
}

void TreemapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = tileAt(event->position());
    // The press is used up whatever the outcome. A click counts when press and release hit the
    // same tile; dragging onto another one does nothing.
    const int was = std::exchange(pressed, -1);
    if (index < 0 || index != was) return;
    click(laid.at(index).node);
}

void TreemapView::click(const FolderNodePtr& node) {
    // Return and Space come through here as well, so keyboard and mouse treat a node alike.
    switch (TileActions::click(*node)) {
    case TileActions::Click::nothing:
        break;
    case TileActions::Click::open:
        model->open(node);
        break;
    case TileActions::Click::reveal:
        PathUtil::reveal(node->path());
        break;
    }
}

QMenu* TreemapView::menuFor(const FolderNodePtr& node, QWidget* parent) {
    const bool suggestable = SuggestedFolder::make(node->path(), node->size).has_value();
    const auto entries =
        TileActions::menu(*node, AppModel::isProtected(*node), model->deleting().has_value(), suggestable);
    // No entries means no menu, which openMenu takes as nothing to show.
    if (entries.isEmpty()) return nullptr;
    auto* menu = new QMenu(parent);
    for (const auto& entry : entries) {
        if (entry.command == TileActions::Command::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        const TileActions::Command command = entry.command;
        // The node is captured by value: the menu outlives this call, and by the time an entry is
        // chosen a tile index could mean another tile.
        connect(action, &QAction::triggered, this, [this, command, node] { run(command, node); });
    }
    return menu;
}

void TreemapView::run(TileActions::Command command, const FolderNodePtr& node) {
    using C = TileActions::Command;
    switch (command) {
    case C::reveal:
        PathUtil::reveal(node->path());
        break;
    case C::copyPath:
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(node->path());
        }
        break;
    case C::requestSupport:
        // Made and tested again, as this function can be called without going through menuFor.
        if (auto folder = SuggestedFolder::make(node->path(), node->size)) {
            AppSuggestionDraft draft;
            draft.folder = folder;
            model->setSuggestionDraft(draft);
        }
        break;
    case C::separator:
        break;
    case C::moveToTrash:
        // The flag is all that tells the two deletions apart: false here, true for the permanent
        // one.
        model->remove(node, false);
        break;
    case C::deletePermanently:
        model->remove(node, true);
        break;
    }
}

void TreemapView::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key asks for the focused tile's menu, wherever the pointer is.
    if (event->reason() == QContextMenuEvent::Keyboard && hasFocus() && focusedIndex() >= 0)
        return openMenu(focusedIndex());
    openMenu(tileAt(event->pos()), event->globalPos());
}

void TreemapView::openMenu(int index, std::optional<QPoint> global) {
    if (index < 0) return;
    QMenu* menu = menuFor(laid.at(index).node, this);
    if (!menu) return;
    // popup() returns while the menu is still open, so the menu has to delete itself on closing;
    // as a child of the view it would otherwise stay until the view goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // From the keyboard: at the tile's top-left corner, over its header.
    const QPointF corner = laid.at(index).rect.topLeft() + QPointF(12, 12);
    menu->popup(global.value_or(mapToGlobal(corner.toPoint())));
}

QString TreemapView::focusedTile() const {
    const int index = focusedIndex();
    return index < 0 ? QString() : laid.at(index).id();
}

// Finds the focused id among the stops of the present layout. Asking can itself move the focus,
// since a vanished tile is replaced by the first stop. With no stops at all the id is kept, so the
// tile has the focus again if it returns.
int TreemapView::focusedIndex() const {
    ensureLayout();
    if (focusedId.isEmpty()) return -1;
    const QList<int> stops = TreemapLayout::keyStops(laid);
    for (const int stop : stops)
        if (laid.at(stop).id() == focusedId) return stop;
    // The tile went (its folder was opened, or it was deleted): the focus goes to the first one.
    if (stops.isEmpty()) return -1;
    focusedId = laid.at(stops.first()).id();
    return stops.first();
}

void TreemapView::setFocusedIndex(int index) {
    // Read before focusedId changes, so that the ring is wiped from the old tile as well as drawn
    // on the new one.
    const int before = focusedIndex();
    focusedId = index < 0 ? QString() : laid.at(index).id();
    for (const int at : {before, index})
        if (at >= 0) update(laid.at(at).rect.toAlignedRect().adjusted(-3, -3, 3, 3));
    if (hasFocus() && index >= 0) FocusRing::reveal(this, laid.at(index).rect.toAlignedRect());
}

void TreemapView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const QList<int> stops = TreemapLayout::keyStops(tiles());
    if (stops.isEmpty()) return;
    // Tab enters at the first tile and Backtab at the last, so the order runs on in the same
    // direction. For other reasons, such as the window becoming active again, the focus stays on
    // its tile and the ring is just repainted.
    if (event->reason() == Qt::BacktabFocusReason)
        setFocusedIndex(stops.last());
    else if (event->reason() == Qt::TabFocusReason || focusedIndex() < 0)
        setFocusedIndex(stops.first());
    else
        setFocusedIndex(focusedIndex());
}

void TreemapView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The ring has to be wiped, but focusedId stays for when the focus comes back.
    if (const int index = focusedIndex(); index >= 0)
        update(laid.at(index).rect.toAlignedRect().adjusted(-3, -3, 3, 3));
}

bool TreemapView::focusNextPrevChild(bool next) {
    // Tab goes from tile to tile of the opened folder, and on past the last one.
    if (hasFocus()) {
        const QList<int> stops = TreemapLayout::keyStops(tiles());
        const qsizetype at = stops.indexOf(focusedIndex());
        // Steps count in the list of stops, not in tiles: with stops 0, 4 and 9 and the focus on
        // 4, Tab goes from place 1 to 2, which is tile 9. One more gives place 3, past the end,
        // and the base class moves on to the next widget.
        const qsizetype to = at < 0 ? -1 : at + (next ? 1 : -1);
        if (to >= 0 && to < stops.size()) {
            setFocusedIndex(stops[to]);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void TreemapView::keyPressEvent(QKeyEvent* event) {
    const int index = focusedIndex();
    // The Menu key may carry the keypad modifier but no other; F10 needs exactly Shift.
    const bool menuKey = (event->key() == Qt::Key_Menu && !(event->modifiers() & ~Qt::KeypadModifier)) ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (index >= 0 && menuKey) return openMenu(index);
    if (index >= 0 &&
        (WindowKeys::isReturn(event) || (event->key() == Qt::Key_Space && !event->modifiers()))) {
        click(laid.at(index).node);
        return;
    }
    // Leaves the event unaccepted, so a parent can still act on the key.
    QWidget::keyPressEvent(event);
}

bool TreemapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = tileAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The rectangle makes Qt hide the tip once the pointer leaves the tile.
            QToolTip::showText(help->globalPos(), TileActions::tooltip(*laid.at(index).node), this,
                               laid.at(index).rect.toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}
