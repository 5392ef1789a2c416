#pragma once

#include <QWidget>

// The common look of the dashboard's cards: a rounded card-coloured panel with a
// hairline border and a faint shadow. Children are laid out inside it as usual.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    static constexpr qreal radius = 14;

protected:
    void paintEvent(QPaintEvent*) override;
};
