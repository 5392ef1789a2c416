#pragma once

#include "app/Highlight.h"
#include "app/ProjectChoices.h"
#include "model/Theme.h"

#include <optional>

// The colours of one treemap tile, as theme values with opacities, decided from
// its node, the colour mode and how it relates to the model's highlight.
struct TileStyle {
    struct Outline {
        DynamicColor color;
        double width = 1;
        bool dashed = false; // 5 on, 3 off
        friend bool operator==(const Outline&, const Outline&) = default;
    };

    DynamicColor fill;
    std::optional<DynamicColor> hatch;     // the safety hatching
    std::optional<DynamicColor> tint;      // a full match: the highlight fill …
    std::optional<DynamicColor> tintHatch; // … and the highlight hatching over it
    DynamicColor border;                   // the outline while not hovered, width 1
    std::optional<Outline> highlightOutline;
    double opacity = 1; // the whole tile

    // The grey of unflagged and remainder tiles, #9CA3AF.
    static const Color neutralGrey;

    // `match` is none of the optional when the model has no highlight.
    static TileStyle make(const FolderNode& node, ColorMode mode, std::optional<Highlight::Match> match,
                          Color highlightColor);
    static DynamicColor baseColor(const FolderNode& node, ColorMode mode);
    // Theme.safe or Theme.review for the node's safety.
    static DynamicColor safetyColor(Safety safety);
};
