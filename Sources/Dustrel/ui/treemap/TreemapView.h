#pragma once

#include "app/AppModel.h"
#include "model/Theme.h"
#include "ui/treemap/Tile.h"
#include "ui/treemap/TileActions.h"
#include "ui/treemap/TileLabels.h"

#include <QEasingCurve>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QStaticText>
#include <QWidget>
#include <optional>

class QMenu;
class QVariantAnimation;

// The treemap of the model's current folder, drawn by this one widget from the
// tile list of TreemapLayout. The list is laid out once per folder, size or
// change of the tree and kept; painting and hit-testing both use it.
class TreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TreemapView(AppModel* model, QWidget* parent = nullptr);

    // The tiles as laid out for the current folder and size.
    QList<Tile> tiles() const;
    // The top-most tile under `point` (view coordinates), or -1.
    int tileAt(const QPointF& point) const;
    // The id of the tile under the pointer (empty when none).
    QString hoveredTile() const;
    // The id of the tile with the keyboard focus (empty when none).
    QString focusedTile() const;

    // The context menu of a node, not yet shown; nullptr for a remainder tile.
    QMenu* menuFor(const FolderNodePtr& node, QWidget* parent);
    // Carries out one command of the context menu.
    void run(TileActions::Command command, const FolderNodePtr& node);

    // Ends running transitions at once (a rendering that must not wait for them).
    void finishAnimations();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool event(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What is drawn on a tile, measured once per layout when the tiles are
    // first drawn, and where, from the tile's top-left corner. A new layout of
    // the same tiles (a new size) takes over the shaped texts whose words and
    // fonts stay the same.
    struct Text {
        TileLabels labels;
        QStaticText name;
        QStaticText size;
        QFont nameFont;
        QFont sizeFont;
        QImage icon; // drawn off the main thread too
        QRectF iconAt;
        QPointF nameAt;
        QPointF sizeAt;
        qreal nameHeight = 0;
        qreal sizeHeight = 0;
        QString sizeText;    // as formatted, before it is fitted into a stack
        qreal sizeWidth = 0; // of sizeText, in the size's font before fitting
        QString fullName;    // the node's name, before it is truncated
        qreal nameWidth = 0; // of fullName, in the name's font
    };

    void relayout();                                              // the folder, its tree or the size changed
    void restyle(int fadeMilliseconds, QEasingCurve::Type curve); // the colours changed
    void ensureLayout() const;
    void refreshMatches() const; // how every tile relates to the model's highlight
    void ensureTexts() const;
    // The tiles and their labels as they are now, in a picture of the view's size.
    QImage drawn() const;
    // The tiles straight into the device `p` paints on, then their labels.
    void paintTiles(QPainter& p, const QRegion& region) const;
    // `before`: the same node's text in the layout before, or nullptr.
    Text measure(const Tile& tile, const Text* before) const;
    void paintTile(QPainter& painter, qsizetype index, bool hovered) const;
    void paintLabels(QPainter& painter, qsizetype index) const;
    void setHovered(int index);
    bool hoverUnderPointer() const; // the content under a still pointer moved
    void followPointer();           // … and draws the hover where it now is
    void click(const FolderNodePtr& node);
    // The keyboard focus moves to the tile at `index` of the layout (-1: none).
    void setFocusedIndex(int index);
    int focusedIndex() const; // in the current layout, or -1
    // The menu of the tile at `index`, at `global`, or at the tile for the keyboard.
    void openMenu(int index, std::optional<QPoint> global = std::nullopt);

    AppModel* model;

    // The layout of the shown folder, kept until the folder, its tree or the
    // view's size changes; painting and hit-testing both read it.
    mutable bool stale = true;
    mutable FolderNodePtr node;
    mutable QSize laidOutSize;
    mutable QList<Tile> laid;
    // The labels, measured when the tiles are first drawn, for `measuredTiles`.
    mutable bool textsStale = true;
    mutable QList<Tile> measuredTiles;
    mutable QList<Text> texts;
    mutable QList<std::optional<Highlight::Match>> matches;

    // Whether the current layout and colours have been painted: only then does a
    // change fade, from a picture of them, into the new tiles.
    mutable bool shown = false;
    QImage fadeFrom;
    QVariantAnimation* fade;

    mutable QString hoveredId;
    mutable int hoveredIndex = -1; // in the current layout
    // Where the pointer was last seen over the view (global coordinates), so
    // that the hover follows the tiles that a new layout or a move puts under it.
    std::optional<QPointF> pointer;
    int pressed = -1;
    // The tile with the keyboard focus, by id, so that it stays across layouts.
    mutable QString focusedId;
};
