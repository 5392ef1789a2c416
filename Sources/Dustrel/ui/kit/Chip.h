#pragma once

#include <QColor>
#include <QWidget>

// A short text in its colour on a capsule of the same colour at low opacity.
class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& text, const QColor& color, bool small = false, QWidget* parent = nullptr);
    static QSizeF sizeFor(const QString& text, bool small);
    // A row of chips in `width`, `gap` apart, from x 0: each at its natural size while it
    // fits; the first that does not is shortened with an ellipsis when enough of it shows,
    // and the chips after it are left out.
    struct Placed {
        QRectF rect;
        QString text;
    };
    static QList<Placed> fitRow(const QStringList& texts, bool small, qreal width, qreal gap);
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
                      bool small);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text;
    QColor color;
    bool small;
};
