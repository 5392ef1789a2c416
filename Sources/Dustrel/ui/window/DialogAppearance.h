#pragma once

#include "app/Alert.h"
#include "model/Theme.h"

#include <QFileDialog>
#include <QPixmap>

// How the window's standard dialogs follow the light or dark appearance.
namespace DialogAppearance {
// The desktop's own file dialog is drawn by its toolkit in that toolkit's theme,
// which need not be the desktop's dark preference (GNOME's dark style leaves the
// GTK theme light). In the dark appearance the program's own dialog, drawn in
// its palette, is used instead.
QFileDialog::Options fileDialogOptions(Appearance appearance);
// Gives the application the current appearance's palette, tooltips included:
// they keep a palette of their own, which the platform sets light.
void applyToApplication();
// The picture beside an alert's text, in the flat look of the window rather
// than the style's stock icons: the application's icon, with a caution sign for
// a warning (in the review tone) or a critical question (in red).
QPixmap alertIcon(AlertSpec::Style style, qreal devicePixelRatio);
// Its side in points.
inline constexpr int alertIconSide = 48;
} // namespace DialogAppearance
