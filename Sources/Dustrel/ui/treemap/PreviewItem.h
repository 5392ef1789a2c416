#pragma once

#include "model/Models.h"

#include <QWidget>

// One item of a hover preview: its badge, title and size, its first `shown`
// locations and a line for the rest. Painted by a static function so that the
// preview list draws only the rows in view.
class PreviewItem : public QWidget {
    Q_OBJECT
public:
    PreviewItem(const CleanupItem& item, int shown, QWidget* parent = nullptr);

    static qreal height(const CleanupItem& item, int shown);
    static void paint(QPainter& painter, const QRectF& rect, const CleanupItem& item, int shown);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CleanupItem item;
    int shown;
};
