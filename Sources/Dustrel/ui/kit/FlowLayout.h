#pragma once

#include <QLayout>
#include <QList>
#include <QSizeF>
#include <optional>

// Lays its items out left to right, wrapping into rows; `spacing` between items
// and between rows.
class FlowLayout : public QLayout {
public:
    struct Row {
        QList<int> items;
        qreal width = 0;
        qreal height = 0;
    };
    // Row breaking for items of the given ideal sizes in `width` (pure).
    static QList<Row> arrange(qreal width, const QList<QSizeF>& sizes, qreal spacing);
    // The size needed for a proposed width (none: unbounded).
    static QSizeF sizeThatFits(std::optional<qreal> width, const QList<QSizeF>& sizes, qreal spacing);

    explicit FlowLayout(qreal spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> shownItems() const; // hidden widgets take no place
    static QList<QSizeF> idealSizes(const QList<QLayoutItem*>& shown);

    QList<QLayoutItem*> items;
    qreal gap;
};
