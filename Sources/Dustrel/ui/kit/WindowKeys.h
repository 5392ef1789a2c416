#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

// Keys every small window of the application answers.
namespace WindowKeys {
// Escape and Ctrl+W close `window`.
void closeOnEscape(QWidget* window);
// Return or Enter (the keypad's too), without another modifier.
bool isReturn(const QKeyEvent* event);
// As on the Linux desktops, Return on the focused `button` presses that button,
// never the window's default button behind it; with `presses` false it presses
// nothing at all (a button that deletes has no key binding).
void returnPressesFocused(QAbstractButton* button, bool presses = true);
} // namespace WindowKeys
