#pragma once

#include <QColor>
#include <QWidget>

// A short text in its colour on a capsule of the same colour at low opacity.
class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& text, const QColor& color, bool small = false, QWidget* parent = nullptr);
    static QSizeF sizeFor(const QString& text, bool small);
    // Chips in `width` from (0, 0), every one at its natural size and in order, `gap` apart
    // on a line and `lineGap` apart between lines: a chip that does not fit after the
    // others starts a new line. Only a chip wider than `width` on its own is shortened,
    // at its end, so a number leading it stays whole.
    struct Placed {
        QRectF rect;
        QString text;
    };
    static QList<Placed> flow(const QStringList& texts, bool small, qreal width, qreal gap, qreal lineGap);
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
