#pragma once

#include <QLineEdit>

// A one-line text field in the rounded-border style. The style derives its
// border from the surface colour, which leaves it barely visible on a dark card;
// here the border takes the theme's field colour instead (the focus ring stays
// the style's).
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
