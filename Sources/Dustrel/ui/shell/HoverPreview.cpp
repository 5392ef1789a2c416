/*
 * Attaches itself to a figure as its child and event filter, and keeps the data that describes it.
 */
#include "ui/shell/HoverPreview.h"

#include <QWidget>

HoverPreview::HoverPreview(AppModel* model, QWidget* figure, const QString& id, const QString& title,
                           const QColor& color)
    : QObject(figure), model(model), figure(figure), id(id), title(title), color(color) {
    figure->installEventFilter(this);
}

void HoverPreview::setItems(const QList<CleanupItem>& value) { items = value; }

bool HoverPreview::eventFilter(QObject* watched, QEvent* event) {
    // The base filter returns false, so the figure still receives the event.
    return QObject::eventFilter(watched, event);
}
