#pragma once

#include <QAbstractButton>

// A 17-point square check box without platform chrome. It keeps no state of its
// own: the owner sets `on` and reacts to clicked().
class CheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit CheckBox(bool on, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on; }
    static void paint(QPainter& painter, const QRectF& square, bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on;
};
