/*
 * Lays out the card as one column: titles with the colour switch, the crumb row, the tile map and
 * the colour key. The model is the only shared state: the switch writes the colour mode there, and
 * the model's change signal then repaints the switch and updates the key. A new result or trail
 * runs refresh, which hands the unreadable folders to the crumb bar and shows or hides the map.
 * Each rebuild of the crumbs runs orderTabs, because the keyboard order has to be joined up again
 * around the new buttons.
 */
#include "ui/treemap/ExplorerCard.h"

#include "model/Localization.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"
#include "ui/treemap/Breadcrumb.h"
#include "ui/treemap/Legend.h"
#include "ui/treemap/TreemapView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A segmented control with one segment per colour mode, bound to the model.
class ModeSwitch : public QWidget {
public:
    ModeSwitch(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
        setFixedSize(170, 24);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // QWidget::update has several overloads; qOverload<> picks the one without arguments. A
        // click or key only writes to the model, so this connection is what makes the new choice
        // visible.
        connect(model, &AppModel::colorModeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(ViewTheme::primaryLabel(0.06));
        p.drawRoundedRect(r, 6, 6);
        const auto& modes = ColorModeInfo::allCases();
        // The inset leaves 169 of the 170 pixels, so two modes get 84.5 each. The division is done
        // in qreal to keep the half pixel.
        const qreal segment = r.width() / modes.size();
        const QFont font = ViewTheme::font(12, QFont::Medium);
        p.setFont(font);
        for (qsizetype i = 0; i < modes.size(); ++i) {
            const QRectF cell(r.left() + i * segment, r.top(), segment, r.height());
            const bool selected = modes[i] == model->colorMode();
            if (selected) {
                p.setPen(QPen(ViewTheme::color(Theme::border()), 1));
                p.setBrush(ViewTheme::color(Theme::card()));
                p.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 5, 5);
            }
            p.setPen(selected ? ViewTheme::primaryLabel() : ViewTheme::secondaryLabel());
            p.drawText(cell, Qt::AlignCenter, translated(ColorModeInfo::rawValue(modes[i])));
            if (selected && hasFocus()) FocusRing::paint(p, cell.adjusted(3, 3, -3, -3), 4);
        }
    }
    // The arrow keys choose the segment beside the chosen one; Space and Return the next one.
    void keyPressEvent(QKeyEvent* event) override {
        const auto& modes = ColorModeInfo::allCases();
        // Works from the model's mode, as the switch keeps no selection of its own. An arrow at
        // the end gives -1 or the size, which the range check below drops, while Space and Return
        // wrap: with two modes, 1 becomes (1 + 1) % 2 = 0.
        const qsizetype at = modes.indexOf(model->colorMode());
        qsizetype to = at;
        const bool rtl = isRightToLeft();
        if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)
            to = rtl ? at - 1 : at + 1;
        else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)
            to = rtl ? at + 1 : at - 1;
        else if (event->key() == Qt::Key_Space || WindowKeys::isReturn(event))
            to = (at + 1) % modes.size();
        else
            return QWidget::keyPressEvent(event);
        if (to >= 0 && to < modes.size() && to != at) model->setColorMode(modes[to]);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release, so dragging off the switch before letting go leaves the mode as it was.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        const auto& modes = ColorModeInfo::allCases();
        // Maps x to a segment by its share of the width: with two modes, x = 100 gives int(100 * 2
        // / 170) = 1. The clamp keeps the index valid at the edges, where rounding to a whole
        // point can accept an x just outside.
        const int index =
            std::clamp(int(event->position().x() * modes.size() / width()), 0, int(modes.size()) - 1);
        if (modes[index] != model->colorMode()) model->setColorMode(modes[index]);
    }

private:
    AppModel* model;
};

} // namespace

ExplorerCard::ExplorerCard(AppModel* model, QWidget* parent) : Card(parent), model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(SheetParts::label(translated(QStringLiteral("Explorer")),
                                        ViewTheme::font(15, QFont::DemiBold), ViewTheme::primaryLabel(),
                                        this));
    titles->addWidget(SheetParts::label(
        translated(QStringLiteral("Your home folder, sized by space used. Click a tile to open it.")),
        ViewTheme::font(12), ViewTheme::secondaryLabel(), this));
    header->addLayout(titles);
    header->addStretch(1);
    modes = new ModeSwitch(model, this);
    header->addWidget(modes, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(SheetParts::divider(this));

    const auto& result = model->result();
    crumbs = new Breadcrumb(model, result ? result->deniedPaths : QStringList(), this);
    auto* crumbRow = new QHBoxLayout;
    crumbRow->setContentsMargins(16, 9, 16, 9);
    crumbRow->addWidget(crumbs);
    column->addLayout(crumbRow);

    map = new TreemapView(model, this);
    auto* mapRow = new QHBoxLayout;
    mapRow->setContentsMargins(12, 0, 12, 0);
    mapRow->addWidget(map);
    // Stretch 1 goes to the map row alone, so spare height goes to the tiles rather than the other
    // rows.
    column->addLayout(mapRow, 1);

    key = new Legend(model->colorMode(), this);
    auto* keyRow = new QHBoxLayout;
    keyRow->setContentsMargins(16, 11, 16, 11);
    keyRow->addWidget(key);
    column->addLayout(keyRow);

    // Written this->model because the bare name would mean the constructor's parameter, which the
    // lambda does not capture.
    connect(model, &AppModel::colorModeChanged, this, [this] { key->setMode(this->model->colorMode()); });
    connect(crumbs, &Breadcrumb::rebuilt, this, &ExplorerCard::orderTabs);
    // The connection only catches later rebuilds, so the crumbs that already exist are put in
    // order by a direct call.
    orderTabs();
    connect(model, &AppModel::resultChanged, this, [this] { refresh(); });
    connect(model, &AppModel::trailChanged, this, [this] { refresh(); });
    // Brings the card in line with the model's present state, since the signals report only later
    // changes.
    refresh();
}

// Without a result the bar gets an empty list, which also clears paths left from an earlier one.
// The map is hidden while the model has no current node; it holds the model itself, so no node is
// passed on.
void ExplorerCard::refresh() {
    const auto& result = model->result();
    crumbs->setDenied(result ? result->deniedPaths : QStringList());
    map->setVisible(model->currentNode() != nullptr);
}

void ExplorerCard::orderTabs() {
    // The bar's buttons are made anew, each at the end of the window's Tab
    // chain: they are put back between the colour switch and the tiles.
    QList<QWidget*> chain{modes};
    chain << crumbs->focusChain() << map;
    // Each call places one widget right after its predecessor, so the pairs must run from front to
    // back. Two buttons give switch to first, first to second, second to map; with no buttons the
    // switch leads straight to the map.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The crumb that was pressed is now the folder shown: the tiles come next.
    if (crumbs->hasFocus()) map->setFocus(Qt::TabFocusReason);
}
