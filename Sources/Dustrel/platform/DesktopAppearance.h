#pragma once

#include "model/Theme.h"

#include <QString>
#include <optional>

class QDBusConnection;

// Whether the desktop prefers a dark or a light window. Read from the
// freedesktop portal's "org.freedesktop.appearance" "color-scheme" setting
// (1 prefers dark, 2 prefers light, 0 states no preference); where the portal
// states none, a GTK_THEME variable ending in ":dark" asks for dark. Anything
// else, and any failure, means light.
namespace DesktopAppearance {
// The appearance for a portal value (none when the portal could not be read)
// and the GTK_THEME variable's value.
Appearance choose(std::optional<uint> portalValue, const QString& gtkTheme);

// The portal's "color-scheme" value on `bus`, or none when there is no portal,
// it fails, it sends something other than a uint32, or it does not answer
// within `timeoutMs` (the whole read, including the fallback to the older
// Read method, stays within that time).
std::optional<uint> portalColorScheme(const QDBusConnection& bus, int timeoutMs = 300);

// The appearance of the user's desktop: the session bus's portal and the
// environment. Never waits longer than a few hundred milliseconds.
Appearance current();
} // namespace DesktopAppearance
