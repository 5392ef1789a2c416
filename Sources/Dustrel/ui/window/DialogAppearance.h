#pragma once

#include "model/Theme.h"

#include <QFileDialog>

// How the window's standard dialogs follow the light or dark appearance.
namespace DialogAppearance {
// The desktop's own file dialog is drawn by its toolkit in that toolkit's theme,
// which need not be the desktop's dark preference (GNOME's dark style leaves the
// GTK theme light). In the dark appearance the program's own dialog, drawn in
// its palette, is used instead.
QFileDialog::Options fileDialogOptions(Appearance appearance);
} // namespace DialogAppearance
