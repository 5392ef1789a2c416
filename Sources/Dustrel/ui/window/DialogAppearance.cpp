#include "ui/window/DialogAppearance.h"

QFileDialog::Options DialogAppearance::fileDialogOptions(Appearance appearance) {
    if (appearance == Appearance::dark) return QFileDialog::DontUseNativeDialog;
    return {};
}
