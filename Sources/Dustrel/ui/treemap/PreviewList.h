#pragma once

#include "app/AppModel.h"

#include <QColor>
#include <QWidget>

class QScrollArea;

// The popover of a hover preview: a title and the items, largest first, each
// with its first few locations. Exactly 440 wide; the rows scroll within 440 of
// height and only the rows in view are drawn.
class PreviewList : public QWidget {
    Q_OBJECT
public:
    PreviewList(AppModel* model, const QString& title, const QList<CleanupItem>& items, const QColor& color,
                QWidget* parent = nullptr);

    static constexpr int fixedWidth = 440;
    static constexpr int maximumListHeight = 440;
    // How many locations each row lists.
    static constexpr int shown = 3;

    const QList<CleanupItem>& items() const { return sortedItems; }
    QScrollArea* scrollArea() const { return scroll; }

private:
    AppModel* model;
    QList<CleanupItem> sortedItems;
    QScrollArea* scroll = nullptr;
};
