#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A modal question the model asks. The model builds the texts; the window shows
// them (tests answer in its place).
struct AlertSpec {
    enum class Style { informational, warning, critical };
    Style style = Style::informational;
    QString message;
    QString informative;
    QStringList buttons;             // in order; empty means the one default button
    bool firstIsDestructive = false; // the first button deletes something for good
};

// Shows the alert and returns the index of the button pressed; -1 when it was
// dismissed without one.
using AlertPresenter = std::function<int(const AlertSpec&)>;
