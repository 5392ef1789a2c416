#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Calls back when a widget moves or grows on the screen because a widget around
// it did (a window going full screen, a card pushed down by a layout): Qt tells
// the widget itself nothing then. It keeps watching when the widget or one of
// the widgets around it gets a new parent.
class AncestorWatch : public QObject {
public:
    AncestorWatch(QWidget* widget, std::function<void()> moved);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();

    QWidget* widget;
    std::function<void()> moved;
    QList<QPointer<QWidget>> ancestors; // up to and with the widget's window
};
