#pragma once

#include "app/AppModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Makes a figure answer the pointer: its items are highlighted in the treemap at
// once and listed in a popover under the figure after a pause. Lives as long as
// the figure it watches.
class HoverPreview : public QObject {
    Q_OBJECT
public:
    HoverPreview(AppModel* model, QWidget* figure, const QString& id, const QString& title,
                 const QColor& color);

    void setItems(const QList<CleanupItem>& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppModel* model;
    QPointer<QWidget> figure;
    QString id;
    QString title;
    QColor color;
    QList<CleanupItem> items;
};
