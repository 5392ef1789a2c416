#pragma once

#include <QColor>

// The colours the sheets' texts and marks take, as roles that the pure wording
// functions name and the widgets resolve for the current appearance.
enum class Tone { primary, secondary, tertiary, safe, review, red, blue, agent };

namespace SheetTone {
QColor color(Tone tone, double opacity = 1.0);
}
