/*
 * Resolves a tone to a theme colour at the asked opacity; safe and review come from Theme and pass
 * through ViewTheme::color.
 */
#include "ui/detail/DetailTone.h"

#include "ui/kit/ViewTheme.h"

QColor DetailToneColor::color(DetailTone tone, double opacity) {
    switch (tone) {
    case DetailTone::primary:
        return ViewTheme::primaryLabel(opacity);
    case DetailTone::secondary:
        return ViewTheme::secondaryLabel(opacity);
    case DetailTone::tertiary:
        return ViewTheme::tertiaryLabel(opacity);
    case DetailTone::safe:
        return ViewTheme::color(Theme::safe().withOpacity(opacity));
    case DetailTone::review:
        return ViewTheme::color(Theme::review().withOpacity(opacity));
    case DetailTone::blue:
        return ViewTheme::systemBlue(opacity);
    case DetailTone::red:
        return ViewTheme::systemRed(opacity);
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new tone is not handled.
    return ViewTheme::primaryLabel(opacity);
}
