#pragma once

#include "app/AppModel.h"
#include "ui/kit/Card.h"

class Breadcrumb;
class Legend;
class TreemapView;

// The explorer card: header with the colour switch, breadcrumb, the treemap of
// the model's current folder and the colour legend.
class ExplorerCard : public Card {
    Q_OBJECT
public:
    explicit ExplorerCard(AppModel* model, QWidget* parent = nullptr);

    TreemapView* treemap() const { return map; }
    Breadcrumb* breadcrumb() const { return crumbs; }
    Legend* legend() const { return key; }
    // The two-segment control that chooses the colour mode.
    QWidget* modeSwitch() const { return modes; }

private:
    void refresh();
    void orderTabs();

    AppModel* model;
    QWidget* modes = nullptr;
    Breadcrumb* crumbs = nullptr;
    TreemapView* map = nullptr;
    Legend* key = nullptr;
};
