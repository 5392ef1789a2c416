/*
 * Picks a tile's colours in two passes. The first sets fill, border and safety hatching from the
 * node and the colour mode; the second lays the highlight match over them or fades the tile. The
 * safety border and hatching stay visible in category mode, where the fill shows the category
 * instead.
 */
#include "ui/treemap/TileStyle.h"

const Color TileStyle::neutralGrey{0x9CA3AF};

namespace {
DynamicColor plain(Color color, double opacity) {
    return DynamicColor{color, color, opacity};
}
} // namespace

DynamicColor TileStyle::safetyColor(Safety safety) {
    return safety == Safety::review ? Theme::review() : Theme::safe();
}

DynamicColor TileStyle::baseColor(const FolderNode& node, ColorMode mode) {
    if (mode == ColorMode::category) return plain(CategoryInfo::color(node.category), 1);
    if (node.safety) return safetyColor(*node.safety);
    return plain(neutralGrey, 1);
}

TileStyle TileStyle::make(const FolderNode& node, ColorMode mode, std::optional<Highlight::Match> match,
                          Color highlightColor) {
    TileStyle style;
    const DynamicColor base = baseColor(node, mode);
    const bool flagged = node.safety.has_value();

    if (node.isSynthetic)
        style.fill = plain(neutralGrey, 0.08);
    else if (mode == ColorMode::cleanup)
        style.fill = base.withOpacity(flagged ? 0.2 : 0.12);
    else
        style.fill = base.withOpacity(node.category == Category::other ? 0.14 : 0.17);

    // A flagged remainder tile also comes here: outside category mode its base is still the safety
    // colour, at 0.2 instead of 0.75.
    if (!flagged || node.isSynthetic)
        style.border = base.withOpacity(node.isSynthetic ? 0.2 : 0.42);
    else
        style.border = safetyColor(*node.safety).withOpacity(0.75);

    if (flagged && !node.isSynthetic)
        style.hatch = safetyColor(*node.safety).withOpacity(mode == ColorMode::category ? 0.45 : 0.3);

    // An empty match means no highlight at all and must not be confused with Match::none, which
    // fades the tile.
    if (!match) return style;
    switch (*match) {
    case Highlight::Match::full:
        style.tint = plain(highlightColor, 0.28);
        style.tintHatch = plain(highlightColor, 0.7);
        style.highlightOutline = Outline{plain(highlightColor, 1), 2, false};
        break;
    case Highlight::Match::partial:
        // A remainder tile gets no outline for a partial match, but it is not faded either.
        if (!node.isSynthetic) style.highlightOutline = Outline{plain(highlightColor, 0.8), 1.5, true};
        break;
    case Highlight::Match::none:
        style.opacity = 0.28;
        break;
    }
    return style;
}
