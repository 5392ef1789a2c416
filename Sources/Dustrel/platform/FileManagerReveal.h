#pragma once

#include <QString>
#include <functional>

// Shows a file or folder in the desktop's file manager: selected through the
// org.freedesktop.FileManager1 D-Bus service where one runs, else by opening the
// folder (or the file's folder) with xdg-open.
namespace FileManagerReveal {
void show(const QString& existingPath);

// Replaces show() (for tests, which must not open windows); an empty function
// restores the desktop.
void setHandlerForTesting(std::function<void(const QString&)> handler);
} // namespace FileManagerReveal
