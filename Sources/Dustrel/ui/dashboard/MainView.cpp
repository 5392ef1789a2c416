/*
 * Builds the dashboard's layout once, in the constructor, and hands the same model to all three
 * cards, which are children of this widget and are deleted with it.
 */
#include "ui/dashboard/MainView.h"

#include "ui/treemap/ExplorerCard.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/dashboard/SummaryBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MainView::MainView(AppModel* model, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    summaryBar = new SummaryBar(model, this);
    column->addWidget(summaryBar);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    explorerCard = new ExplorerCard(model, this);
    recommendationsCard = new RecommendationsCard(model, this);
    recommendationsCard->setFixedWidth(recommendationsWidth);
    // The stretch of 1 gives the explorer all spare width.
    row->addWidget(explorerCard, 1);
    row->addWidget(recommendationsCard, 0);
    column->addLayout(row, 1);
}
