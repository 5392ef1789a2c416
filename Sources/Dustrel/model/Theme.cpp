/*
 * Builds the interface's palette: each accessor passes a light and a dark RGB value to
 * Color::dynamic, directly or through same(), and hands out a reference to the result, from which
 * callers pick a value with resolve().
 */
#include "model/Theme.h"

// The masks keep the low 24 bits, so an alpha byte is dropped: 0xFF16A34A and 0x16A34A give the
// same colour. Opacity stays at its default of 1.0.
DynamicColor Color::dynamic(quint32 light, quint32 dark) {
    return DynamicColor{Color{light & 0xFFFFFF}, Color{dark & 0xFFFFFF}};
}

namespace {
DynamicColor same(quint32 rgb) {
    return Color::dynamic(rgb, rgb);
}
} // namespace

// Function-local statics: made once, thread-safely, on first use.
const DynamicColor& Theme::window() {
    static const DynamicColor c = Color::dynamic(0xF4F4F5, 0x141416);
    return c;
}
const DynamicColor& Theme::card() {
    static const DynamicColor c = Color::dynamic(0xFFFFFF, 0x1F1F22);
    return c;
}
const DynamicColor& Theme::free() {
    static const DynamicColor c = Color::dynamic(0x3B82F6, 0x60A5FA);
    return c;
}
const DynamicColor& Theme::system() {
    static const DynamicColor c = Color::dynamic(0x6B7280, 0x9CA3AF);
    return c;
}
const DynamicColor& Theme::border() {
    // The primary label colour: black text on light, white text on dark.
    static const DynamicColor c = Color::dynamic(0x000000, 0xFFFFFF).withOpacity(0.09);
    return c;
}
const DynamicColor& Theme::safe() {
    static const DynamicColor c = same(0x16A34A);
    return c;
}
const DynamicColor& Theme::review() {
    static const DynamicColor c = same(0xE58A0C);
    return c;
}
const DynamicColor& Theme::ink() {
    static const DynamicColor c = Color::dynamic(0x111111, 0xF2F2F2);
    return c;
}
// Not an exact swap of ink(): its light value is 0xFFFFFF, while ink() on dark is 0xF2F2F2.
const DynamicColor& Theme::inkInverse() {
    static const DynamicColor c = Color::dynamic(0xFFFFFF, 0x111111);
    return c;
}
