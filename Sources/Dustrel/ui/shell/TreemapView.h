#pragma once

#include "app/AppModel.h"
#include "ui/shell/Tile.h"
#include "ui/shell/TileActions.h"
#include "ui/shell/TileLabels.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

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
    QString hoveredTile() const { return hoveredId; }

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
    void contextMenuEvent(QContextMenuEvent*) override;
    bool event(QEvent*) override;

private:
    // What is drawn on a tile, measured once per layout.
    struct Text {
        TileLabels labels;
        QString name;
        QString size;
        QFont nameFont;
        QFont sizeFont;
        QPixmap icon;
    };

    using Matches = QList<std::optional<Highlight::Match>>;
    // One laid-out folder: what is painted and hit-tested.
    struct Scene {
        FolderNodePtr node;
        QList<Tile> tiles;
        QList<Text> texts;
        Matches matches;
        Matches previous; // before the last change of highlight, while it fades
        Color color;      // the highlight's colour
        Color previousColor;
    };

    void relayout();       // the folder, its tree or the size changed
    void refreshMatches(); // the highlight changed
    void ensureLayout() const;
    Matches matchesFor(const QList<Tile>& tiles) const;
    Text measure(const Tile& tile) const;
    void paintScene(QPainter& painter, const Scene& scene, double opacity) const;
    void paintTile(QPainter& painter, const Scene& scene, qsizetype index, double opacity) const;
    void paintLabels(QPainter& painter, const Tile& tile, const Text& text) const;
    void setHovered(const QString& id);
    void click(const FolderNodePtr& node);

    AppModel* model;
    mutable bool stale = true;
    mutable Scene scene;
    mutable Scene outgoing; // the folder shown before, fading out
    QString hoveredId;
    int pressed = -1;
    QVariantAnimation* matchFade;  // 0.15 s, ease-out
    QVariantAnimation* folderFade; // 0.18 s, ease-in-out
};
