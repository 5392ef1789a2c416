/*
 * Calls a function when a widget around the watched one moves or changes size. It filters the
 * events of the widget and its ancestors up to the window, and belongs to the widget as its child
 * object.
 */
#include "ui/kit/AncestorWatch.h"

#include <QEvent>
#include <QWidget>

AncestorWatch::AncestorWatch(QWidget* widget, std::function<void()> moved)
    : QObject(widget), widget(widget), moved(std::move(moved)) {
    widget->installEventFilter(this);
    attach();
}

void AncestorWatch::attach() {
    // Old filters go first, or former ancestors would keep calling back. A destroyed ancestor has
    // become null and is skipped.
    for (const QPointer<QWidget>& ancestor : std::as_const(ancestors))
        if (ancestor) ancestor->removeEventFilter(this);
    ancestors.clear();
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        ancestors.append(ancestor);
        if (ancestor->isWindow()) break;
    }
}

bool AncestorWatch::eventFilter(QObject* watched, QEvent* event) {
    // The list is stale as soon as any link in the chain changes, so it is rebuilt from the widget
    // upwards.
    if (event->type() == QEvent::ParentChange)
        attach();
    else if (watched != widget && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        moved();
    return QObject::eventFilter(watched, event);
}
