/*
 * Draws the model's current folder as a treemap and answers the mouse on its tiles. Model signals
 * and resizes mark the layout stale, and ensureLayout() rebuilds the scene at the next paint or
 * hit test. A scene's tiles, texts and matches are parallel lists that share one index, so they
 * are built together. Another folder moves the old scene to outgoing and fades between the two,
 * while another highlight keeps the tiles and fades their overlays. Mouse handlers find a tile
 * through tileAt(), which brings the scene up to date before they index it.
 */
#include "ui/shell/TreemapView.h"

#include "app/AppSuggestion.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/sheets/ViewTheme.h"
#include "ui/shell/TilePainter.h"
#include "ui/shell/TileStyle.h"
#include "ui/shell/TreemapLayout.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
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
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setMinimumHeight(leastHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    matchFade = new QVariantAnimation(this);
    matchFade->setStartValue(0.0);
    matchFade->setEndValue(1.0);
    matchFade->setDuration(150);
    matchFade->setEasingCurve(QEasingCurve::OutCubic);
    folderFade = new QVariantAnimation(this);
    folderFade->setStartValue(0.0);
    folderFade->setEndValue(1.0);
    folderFade->setDuration(180);
    folderFade->setEasingCurve(QEasingCurve::InOutCubic);
    // qOverload picks the update() without arguments. The animated value is dropped here, because
    // painting reads it from the animation.
    for (auto* fade : {matchFade, folderFade})
        connect(fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Frees the old folder's tiles once they have faded out. Stopping a fade midway does not emit
    // finished(), so a restart in ensureLayout() keeps the scene it has just moved to outgoing.
    connect(folderFade, &QVariantAnimation::finished, this, [this] { outgoing = Scene(); });

    const auto tree = [this] { relayout(); };
    connect(model, &AppModel::resultChanged, this, tree);
    connect(model, &AppModel::trailChanged, this, tree);
    connect(model, &AppModel::modelChanged, this, tree);
    connect(model, &AppModel::highlightChanged, this, [this] { refreshMatches(); });
    // Tile styles are worked out at each paint and not kept in the scene, so a repaint is enough
    // for a new colour mode.
    connect(model, &AppModel::colorModeChanged, this, qOverload<>(&QWidget::update));
}

QSize TreemapView::sizeHint() const {
    return QSize(600, leastHeight);
}

QSize TreemapView::minimumSizeHint() const {
    return QSize(0, leastHeight);
}

QList<Tile> TreemapView::tiles() const {
    ensureLayout();
    return scene.tiles;
}

int TreemapView::tileAt(const QPointF& point) const {
    ensureLayout();
    return TreemapLayout::tileAt(scene.tiles, point);
}

// Jumps to the end state. Setting the time to the full duration ends a running fade with its last
// value; the leftovers are then cleared even if no fade was running.
void TreemapView::finishAnimations() {
    for (auto* fade : {matchFade, folderFade})
        if (fade->state() == QAbstractAnimation::Running) fade->setCurrentTime(fade->duration());
    outgoing = Scene();
    scene.previous.clear();
    update();
}

// Only sets a flag, so several signals in a row cost one layout at the next paint.
void TreemapView::relayout() {
    stale = true;
    update();
}

// Returns one entry for each tile, empty ones when there is no highlight, so that the list can be
// indexed like the tiles.
TreemapView::Matches TreemapView::matchesFor(const QList<Tile>& tiles) const {
    Matches list;
    list.reserve(tiles.size());
    const OptHighlight& highlight = model->highlight();
    for (const Tile& tile : tiles)
        list.append(highlight ? std::optional(highlight->match(tile.node->path)) : std::nullopt);
    return list;
}

void TreemapView::ensureLayout() const {
    const FolderNodePtr node = model->currentNode();
    // The node is compared as well, so a different current folder is laid out even if nothing has
    // set the flag.
    if (!stale && node == scene.node) return;
    stale = false;
    // Another folder fades in over the one before; a new size or a change of
    // the same tree is shown at once.
    auto* self = const_cast<TreemapView*>(this);
    // Compares paths and not nodes: a new tree can hold another node for the same folder, and that
    // must not fade. A hidden view skips the fade too.
    const bool swapped = scene.node && node && scene.node->path != node->path && isVisible();
    if (swapped) {
        // The moved scene is left without usable content until it is replaced below. If a fade is
        // still running, it starts over with the latest folder as the old one.
        outgoing = std::move(scene);
        self->folderFade->stop();
        self->folderFade->start();
    }
    scene = Scene();
    scene.node = node;
    scene.tiles = TreemapLayout::tiles(node, QRectF(0, 0, width(), height()));
    scene.texts.reserve(scene.tiles.size());
    for (const Tile& tile : scene.tiles)
        scene.texts.append(measure(tile));
    scene.matches = matchesFor(scene.tiles);
    if (const OptHighlight& highlight = model->highlight()) scene.color = highlight->color;
}

void TreemapView::refreshMatches() {
    // The tiles are about to be replaced, and ensureLayout() will compute the matches for the new
    // ones.
    if (stale) {
        update();
        return;
    }
    // The old matches and colour have to be saved before they are overwritten, as paintTile()
    // fades from them.
    scene.previous = scene.matches;
    scene.previousColor = scene.color;
    scene.matches = matchesFor(scene.tiles);
    // When the highlight is gone, the last colour stays in place.
    if (const OptHighlight& highlight = model->highlight()) scene.color = highlight->color;
    outgoing.matches = matchesFor(outgoing.tiles);
    if (isVisible()) {
        matchFade->stop();
        matchFade->start();
    } else {
        // Nobody sees a fade in a hidden view; without the old matches paintTile() draws the new
        // state straight away.
        scene.previous.clear();
    }
    update();
}

// Chooses fonts and cuts texts to fit once per layout, so that painting only has to place them. A
// tile too small for labels returns early with an empty name and no icon.
TreemapView::Text TreemapView::measure(const Tile& tile) const {
    Text text;
    text.labels = TileLabels::make(tile);
    const TileLabels& l = text.labels;
    if (l.kind == TileLabels::Kind::none) return text;
    const FolderNode& node = *tile.node;
    text.nameFont = ViewTheme::font(l.namePoints, l.nameWeight);
    // The pixel ratio is passed along so that the icon can match the screen's resolution.
    if (l.icon) text.icon = TilePainter::icon(node, devicePixelRatioF());
    const qreal iconRoom =
        text.icon.isNull() ? 0
                           : TileLabels::iconSide + (l.kind == TileLabels::Kind::header ? iconGap : stackGap);
    // The name gets what padding and icon leave over; a null icon takes no room, so the name moves
    // into its place.
    qreal nameRoom = tile.rect.width() - 2 * l.padX - iconRoom;
    if (l.size) {
        text.size = Bytes::format(node.size);
        if (l.kind == TileLabels::Kind::header) {
            text.sizeFont = ViewTheme::monospacedFont(l.sizePoints);
            // The size keeps its room; the name is truncated first.
            nameRoom -= QFontMetricsF(text.sizeFont).horizontalAdvance(text.size) + qMax(iconGap, 4.0);
        } else {
            // Here the size has a row of its own at the bottom, so the name gives up no room for
            // it.
            text.sizeFont = ViewTheme::monospacedFont(l.sizePoints, QFont::Bold);
            const qreal room = tile.rect.width() - 2 * l.padX;
            const qreal wide = QFontMetricsF(text.sizeFont).horizontalAdvance(text.size);
            // A size that is too wide is shrunk first, but not below minimumScale, and then cut if
            // it still does not fit. With room for 60 and a width of 75 the scale is 0.8, if
            // minimumScale allows it, and 10 points become 8. Testing wide > 0 avoids a division
            // by zero for an empty text in a tile narrower than its padding.
            if (wide > room && wide > 0) {
                const qreal scale = qMax(TileLabels::minimumScale, room / wide);
                text.sizeFont.setPointSizeF(text.sizeFont.pointSizeF() * scale);
                text.size = QFontMetricsF(text.sizeFont).elidedText(text.size, Qt::ElideRight, room);
            }
        }
    }
    // In a narrow tile the room can be negative, so it is raised to 0 before the name is cut.
    text.name = QFontMetricsF(text.nameFont).elidedText(node.name, Qt::ElideRight, qMax(0.0, nameRoom));
    return text;
}

void TreemapView::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Both scenes are drawn during a change of folder. A quarter of the way through the eased
    // value, the old one is painted at 0.75 and the new one over it at 0.25.
    const bool swapping = folderFade->state() == QAbstractAnimation::Running && outgoing.node;
    const double in = swapping ? folderFade->currentValue().toDouble() : 1.0;
    if (swapping) paintScene(p, outgoing, 1.0 - in);
    paintScene(p, scene, in);
    if (scene.node && scene.node->children.isEmpty()) {
        // Painting tiles leaves their opacity set on the painter, so the text needs its own; it
        // fades in with its folder.
        p.setOpacity(in);
        p.setFont(ViewTheme::font(13));
        p.setPen(ViewTheme::secondaryLabel());
        p.drawText(rect(), Qt::AlignCenter, emptyText());
    }
}

void TreemapView::paintScene(QPainter& p, const Scene& shown, double opacity) const {
    for (qsizetype i = 0; i < shown.tiles.size(); ++i)
        paintTile(p, shown, i, opacity);
}

// Paints from the bottom up: fill, hatch, highlight tint, border, highlight outline and labels.
// Another order would let the tint cover the border or the names.
void TreemapView::paintTile(QPainter& p, const Scene& shown, qsizetype index, double sceneOpacity) const {
    const Tile& tile = shown.tiles[index];
    const ColorMode mode = model->colorMode();
    const TileStyle style = TileStyle::make(*tile.node, mode, shown.matches.value(index), shown.color);
    // While a change of highlight fades, the old overlays fade out as the new fade in.
    const bool fading = matchFade->state() == QAbstractAnimation::Running &&
                        shown.previous.size() == shown.tiles.size() &&
                        shown.previous[index] != shown.matches[index];
    // Stays at 1 when nothing fades, which gives the new style full strength and leaves before
    // empty.
    const double t = fading ? matchFade->currentValue().toDouble() : 1.0;
    std::optional<TileStyle> before;
    if (fading) before = TileStyle::make(*tile.node, mode, shown.previous[index], shown.previousColor);
    // Blends the old and new opacity, then applies the scene's own. From 0.4 to 1 at t = 0.5 gives
    // 0.7, and in a scene at 0.5 the tile is drawn at 0.35.
    const double opacity =
        sceneOpacity * (before ? before->opacity + (style.opacity - before->opacity) * t : style.opacity);
    const QRectF& r = tile.rect;
    const qreal radius = TreemapLayout::cornerRadius(tile.depth);

    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(ViewTheme::color(style.fill));
    p.drawRoundedRect(r, radius, radius);
    if (style.hatch) TilePainter::hatch(p, r, radius, ViewTheme::color(*style.hatch));

    const auto tint = [&](const TileStyle& s, double strength) {
        if (!s.tint || strength <= 0) return;
        p.setOpacity(opacity * strength);
        p.setPen(Qt::NoPen);
        p.setBrush(ViewTheme::color(*s.tint));
        p.drawRoundedRect(r, radius, radius);
        if (s.tintHatch) TilePainter::hatch(p, r, radius, ViewTheme::color(*s.tintHatch));
    };
    // Strokes lie inside the shape's edge.
    const auto stroke = [&](const QColor& color, qreal width, bool dashed) {
        QPen pen(color, width);
        // Qt counts dashes in pen widths, so dividing keeps them 5 long with gaps of 3 at any
        // width: for a width of 2 the pattern is 2.5 and 1.5.
        if (dashed) pen.setDashPattern({5 / width, 3 / width});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the width and its corners
        // tighten by as much. A width of 2 on a radius of 6 draws a path 1 further in with a
        // radius of 5.
        const qreal half = width / 2;
        const qreal inner = qMax(0.0, radius - half);
        p.drawRoundedRect(r.adjusted(half, half, -half, -half), inner, inner);
    };
    const auto outline = [&](const TileStyle& s, double strength) {
        if (!s.highlightOutline || strength <= 0) return;
        p.setOpacity(opacity * strength);
        stroke(ViewTheme::color(s.highlightOutline->color), s.highlightOutline->width,
               s.highlightOutline->dashed);
    };

    if (before) tint(*before, 1 - t);
    tint(style, t);
    // The tint may have left a weaker opacity on the painter; the border is drawn at the tile's
    // own.
    p.setOpacity(opacity);
    // Only the current scene reacts to hovering; a tile with the same id in the outgoing one keeps
    // its normal border.
    if (&shown == &scene && hoveredId == tile.id())
        stroke(ViewTheme::primaryLabel(0.55 / 0.85), 1.6, false); // the primary colour at 0.55
    else
        stroke(ViewTheme::color(style.border), 1, false);
    if (before) outline(*before, 1 - t);
    outline(style, t);
    p.setOpacity(opacity);
    paintLabels(p, tile, shown.texts[index]);
}

void TreemapView::paintLabels(QPainter& p, const Tile& tile, const Text& text) const {
    const TileLabels& l = text.labels;
    if (l.kind == TileLabels::Kind::none) return;
    const QRectF& r = tile.rect;
    p.save();
    // Keeps labels from running into the neighbouring tiles; restore() below lifts the clip again.
    p.setClipRect(r);
    const QColor main = l.secondary ? ViewTheme::secondaryLabel() : ViewTheme::primaryLabel();
    const QFontMetricsF nameMetrics(text.nameFont);
    const qreal iconSide = TileLabels::iconSide;
    const qreal rowHeight = qMax(text.icon.isNull() ? 0.0 : iconSide, nameMetrics.height());
    qreal x = r.left() + l.padX;
    const qreal rowTop = r.top() + l.padTop;
    if (!text.icon.isNull()) {
        // The source rectangle is in the pixmap's own pixels and the target in widget units, so a
        // high resolution icon is scaled to iconSide.
        p.drawPixmap(QRectF(x, rowTop + (rowHeight - iconSide) / 2, iconSide, iconSide), text.icon,
                     QRectF(QPointF(0, 0), text.icon.size()));
        x += iconSide + (l.kind == TileLabels::Kind::header ? iconGap : stackGap);
    }
    p.setFont(text.nameFont);
    p.setPen(main);
    const qreal nameTop = rowTop + (rowHeight - nameMetrics.height()) / 2;
    // drawText() takes the baseline at a point, hence the ascent added to the top of the row.
    p.drawText(QPointF(x, nameTop + nameMetrics.ascent()), text.name);

    if (l.size && !text.size.isEmpty()) {
        const QFontMetricsF sizeMetrics(text.sizeFont);
        p.setFont(text.sizeFont);
        if (l.kind == TileLabels::Kind::header) {
            p.setPen(ViewTheme::secondaryLabel());
            // Aligned to the right edge, in the room that measure() took off the name.
            const qreal sx = r.right() - l.padX - sizeMetrics.horizontalAdvance(text.size);
            const qreal sy = rowTop + (rowHeight - sizeMetrics.height()) / 2 + sizeMetrics.ascent();
            p.drawText(QPointF(sx, sy), text.size);
        } else {
            p.setPen(main);
            const qreal sy = r.bottom() - l.padBottom - sizeMetrics.descent();
            p.drawText(QPointF(r.left() + l.padX, sy), text.size);
        }
    }
    p.restore();
}

void TreemapView::resizeEvent(QResizeEvent*) {
    relayout();
}

void TreemapView::setHovered(const QString& id) {
    // Moves within one tile end here and cause no repaint.
    if (id == hoveredId) return;
    hoveredId = id;
    update();
}

void TreemapView::mouseMoveEvent(QMouseEvent* event) {
    const int index = tileAt(event->position());
    setHovered(index < 0 ? QString() : scene.tiles[index].id());
}

void TreemapView::leaveEvent(QEvent*) {
    setHovered(QString());
}

void TreemapView::mousePressEvent(QMouseEvent* event) {
    // Remembers the tile under a left press; any other button resets it, so that no click follows.
    pressed = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
}

void TreemapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = tileAt(event->position());
    // The press is used up whatever happens next. A click counts only if press and release hit the
    // same tile.
    const int was = std::exchange(pressed, -1);
    if (index < 0 || index != was) return;
    click(scene.tiles[index].node);
}

void TreemapView::click(const FolderNodePtr& node) {
    switch (TileActions::click(*node)) {
    case TileActions::Click::nothing:
        break;
    case TileActions::Click::open:
        model->open(node);
        break;
    case TileActions::Click::reveal:
        PathUtil::reveal(node->path);
        break;
    }
}

// Returns null when there is nothing to offer. Otherwise the menu belongs to the given parent, and
// its actions call run() on this view.
QMenu* TreemapView::menuFor(const FolderNodePtr& node, QWidget* parent) {
    const bool suggestable = SuggestedFolder::make(node->path, node->size).has_value();
    const auto entries =
        TileActions::menu(*node, AppModel::isProtected(*node), model->deleting().has_value(), suggestable);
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
        // Command and node are captured by value, because the entries are gone and the scene may
        // have been rebuilt by the time an action is chosen.
        connect(action, &QAction::triggered, this, [this, command, node] { run(command, node); });
    }
    return menu;
}

void TreemapView::run(TileActions::Command command, const FolderNodePtr& node) {
    using C = TileActions::Command;
    switch (command) {
    case C::reveal:
        PathUtil::reveal(node->path);
        break;
    case C::copyPath:
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(node->path);
        }
        break;
    case C::requestSupport:
        // The suggestion is built again from the node, and nothing happens if the folder does not
        // qualify.
        if (auto folder = SuggestedFolder::make(node->path, node->size)) {
            AppSuggestionDraft draft;
            draft.folder = folder;
            model->setSuggestionDraft(draft);
        }
        break;
    // menuFor() turns separators into lines without an action, so this case only completes the
    // switch.
    case C::separator:
        break;
    case C::moveToTrash:
        // The second argument separates the two removals: false for the trash, true for deleting
        // permanently.
        model->remove(node, false);
        break;
    case C::deletePermanently:
        model->remove(node, true);
        break;
    }
}

void TreemapView::contextMenuEvent(QContextMenuEvent* event) {
    const int index = tileAt(event->pos());
    if (index < 0) return;
    QMenu* menu = menuFor(scene.tiles[index].node, this);
    if (!menu) return;
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool TreemapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = tileAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tile's rectangle makes the tip disappear as soon as the pointer leaves that
            // tile, although it is still over the same widget.
            QToolTip::showText(help->globalPos(), TileActions::tooltip(*scene.tiles[index].node), this,
                               scene.tiles[index].rect.toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}
