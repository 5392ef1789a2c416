/*
 * Keeps only the model; the other arguments are not stored.
 */
#include "ui/shell/PreviewList.h"

PreviewList::PreviewList(AppModel* model, const QString&, const QList<CleanupItem>&, const QColor&,
                         QWidget* parent)
    : QWidget(parent), model(model) {}
