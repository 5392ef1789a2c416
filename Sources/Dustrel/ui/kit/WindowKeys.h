#pragma once

class QWidget;

// Keys every small window of the application answers.
namespace WindowKeys {
// Escape and Ctrl+W close `window`.
void closeOnEscape(QWidget* window);
} // namespace WindowKeys
