/*
 * Gives small windows their closing keys and makes Return act on the focused button. The closing
 * keys are shortcuts owned by the window; Return is caught by an event filter owned by the button,
 * so both end with their owner.
 */
#include "ui/kit/WindowKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {
class ReturnOnFocus : public QObject {
public:
    ReturnOnFocus(QAbstractButton* button, bool presses) : QObject(button), presses(presses) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !WindowKeys::isReturn(static_cast<QKeyEvent*>(event)))
            return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (presses && button->isEnabled()) button->click();
        // The key is consumed even when nothing is pressed; passed on, it could reach the window's
        // default button.
        return true;
    }

private:
    bool presses;
};
} // namespace

void WindowKeys::closeOnEscape(QWidget* window) {
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

bool WindowKeys::isReturn(const QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // The keypad's Enter carries the keypad modifier, so that one is ignored; Shift+Return is
    // refused.
    return !(event->modifiers() & ~Qt::KeypadModifier);
}

void WindowKeys::returnPressesFocused(QAbstractButton* button, bool presses) {
    button->installEventFilter(new ReturnOnFocus(button, presses));
}
