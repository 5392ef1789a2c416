#pragma once

#include "app/AppModel.h"

#include <QWidget>

class SummaryBar;
class ExplorerCard;
class RecommendationsCard;

// The dashboard: the summary bar above, the explorer and the recommendations
// card side by side below. Every card reads the model's current result.
class MainView : public QWidget {
    Q_OBJECT
public:
    explicit MainView(AppModel* model, QWidget* parent = nullptr);

    static constexpr int recommendationsWidth = 400;

    SummaryBar* summary() const { return summaryBar; }
    ExplorerCard* explorer() const { return explorerCard; }
    RecommendationsCard* recommendations() const { return recommendationsCard; }

private:
    SummaryBar* summaryBar;
    ExplorerCard* explorerCard;
    RecommendationsCard* recommendationsCard;
};
