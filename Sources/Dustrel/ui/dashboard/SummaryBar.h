#pragma once

#include "app/AppModel.h"
#include "ui/kit/Card.h"

#include <QPointer>

class DiskBar;
class HoverPreview;
class Metric;

// The summary card: four figures and the disk bar, redrawn on every change of
// the result or the selection.
class SummaryBar : public Card {
    Q_OBJECT
public:
    explicit SummaryBar(AppModel* model, QWidget* parent = nullptr);

    const QList<Metric*>& metrics() const { return figures; }
    DiskBar* diskBar() const { return bar; }

private:
    void refresh();

    QPointer<AppModel> model;
    QList<Metric*> figures;
    QList<HoverPreview*> previews; // one per figure, none where the figure has no preview
    DiskBar* bar = nullptr;
};
