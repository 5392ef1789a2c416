#pragma once

#include <QColor>
#include <QWidget>

// A short text in its colour on a capsule of the same colour at low opacity.
class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& text, const QColor& color, bool small = false, QWidget* parent = nullptr);
    static QSizeF sizeFor(const QString& text, bool small);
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
