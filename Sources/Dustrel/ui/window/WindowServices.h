#pragma once

#include "app/AppServices.h"

// The user's side of the model's services in the window: alerts as message
// boxes, the clipboard, and a save dialog.
namespace WindowServices {
void install(AppServices& services);
// The message box buttons for an alert, in the order of its button texts.
int runAlert(const AlertSpec& alert);
// The window that owns alerts and dialogs: the top one of the active window,
// never a sheet that the model may close while they are open.
QWidget* alertOwner();
} // namespace WindowServices
