#pragma once

// Whether the screen blends translucent windows with what lies under them. On
// X11 that takes a compositing manager; without one (openbox or i3 on their
// own) a translucent window's clear pixels show black.
namespace Compositing {
bool active();
} // namespace Compositing
