/*
 * Lays out a row of figures with hairlines between them and the disk bar underneath. The widgets
 * are created once from the figures at construction time; afterwards refresh() recomputes the
 * figures from the model and pushes them into the existing widgets by position. This relies on the
 * figures keeping their order and on the two lists, metrics and previews, sharing one index. The
 * disk bar receives the model itself and is not touched by refresh().
 */
#include "ui/dashboard/SummaryBar.h"

#include "ui/kit/ViewTheme.h"
#include "ui/dashboard/DiskBar.h"
#include "ui/treemap/HoverPreview.h"
#include "ui/dashboard/Metric.h"
#include "ui/dashboard/MetricFigures.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A hairline between two figures, as high as the row.
class Separator : public QWidget {
public:
    explicit Separator(QWidget* parent) : QWidget(parent) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), ViewTheme::color(Theme::border()));
    }
};
} // namespace

SummaryBar::SummaryBar(AppModel* m, QWidget* parent) : Card(parent), model(m) {
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    // Inside the card's hairline border and its shadow line.
    stack->setContentsMargins(1, 1, 1, 2);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // Without a model, default figures are used, so the card still gets its widgets.
    const QList<MetricFigure> initial =
        MetricFigures::figures(model ? DiskBarParts::figures(*model) : DiskBarParts::Figures{});
    for (int i = 0; i < initial.size(); ++i) {
        if (i > 0) row->addWidget(new Separator(this));
        auto* metric = new Metric(initial[i], this);
        figures.append(metric);
        row->addWidget(metric, 1);
        HoverPreview* preview = nullptr;
        if (!initial[i].previewID.isEmpty() && model) {
            const QColor color = ViewTheme::color(i == 1 ? Theme::safe() : Theme::review());
            preview = new HoverPreview(model, metric, initial[i].previewID, initial[i].title, color);
            preview->setItems(initial[i].previewItems);
        }
        // Appended even when null, so that an index in previews means the same figure as in the
        // metrics list.
        previews.append(preview);
    }
    stack->addLayout(row);

    // The bar's own widget reaches 6 pt beyond the bar for the pointer; the
    // padding around it is 20 pt left and right and 14 pt below the bar.
    bar = new DiskBar(model, this);
    auto* barRow = new QHBoxLayout;
    // The bar's reach counts as part of the padding: with a margin of 6 the layout adds 14 at each
    // side and 8 below.
    const int side = int(20 - DiskBar::hitMargin);
    barRow->setContentsMargins(side, 0, side, int(14 - DiskBar::hitMargin));
    barRow->addWidget(bar);
    stack->addLayout(barRow);

    if (model) {
        connect(model, &AppModel::resultChanged, this, &SummaryBar::refresh);
        connect(model, &AppModel::selectionChanged, this, &SummaryBar::refresh);
        connect(model, &AppModel::modelChanged, this, &SummaryBar::refresh);
    }
}

void SummaryBar::refresh() {
    const QList<MetricFigure> now =
        MetricFigures::figures(model ? DiskBarParts::figures(*model) : DiskBarParts::Figures{});
    // Bounded by both lists, so a differing number of figures cannot index past the widgets. A
    // figure that had no preview at construction does not gain one here.
    for (int i = 0; i < now.size() && i < figures.size(); ++i) {
        figures[i]->setFigure(now[i]);
        if (previews.value(i)) previews[i]->setItems(now[i].previewItems);
    }
}
