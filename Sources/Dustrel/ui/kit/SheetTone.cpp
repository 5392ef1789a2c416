/*
 * Resolves a tone to a concrete colour through ViewTheme on each call, so callers should ask again
 * when the appearance changes.
 */
#include "ui/kit/SheetTone.h"

#include "ui/kit/ViewTheme.h"

QColor SheetTone::color(Tone tone, double opacity) {
    switch (tone) {
    case Tone::primary:
        return ViewTheme::primaryLabel(opacity);
    case Tone::secondary:
        return ViewTheme::secondaryLabel(opacity);
    case Tone::tertiary:
        return ViewTheme::tertiaryLabel(opacity);
    case Tone::safe:
        // The requested opacity scales the theme colour's own: 0.8 in the theme and 0.5 here give
        // 0.4.
        return ViewTheme::color(Theme::safe().withOpacity(Theme::safe().opacity * opacity));
    case Tone::review:
        return ViewTheme::color(Theme::review().withOpacity(Theme::review().opacity * opacity));
    case Tone::red:
        return ViewTheme::systemRed(opacity);
    case Tone::blue:
        return ViewTheme::systemBlue(opacity);
    case Tone::agent:
        return ViewTheme::color(Color{0xEC4899}, opacity);
    }
    return ViewTheme::primaryLabel(opacity);
}
