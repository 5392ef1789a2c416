#pragma once

#include "model/Models.h"

// The appearance a colour is resolved for: the light one, the dark one, or one
// that matches neither (which gets the light values).
enum class Appearance { light, dark, other };

// A colour with a value for each appearance, and an opacity shared by both.
struct DynamicColor {
    Color light;
    Color dark;
    double opacity = 1.0;

    Color resolve(Appearance appearance) const { return appearance == Appearance::dark ? dark : light; }
    DynamicColor withOpacity(double value) const { return {light, dark, value}; }
    friend bool operator==(const DynamicColor&, const DynamicColor&) = default;
};

// The interface's named colours, each made once on first use.
namespace Theme {
const DynamicColor& window();     // window background
const DynamicColor& card();       // card background
const DynamicColor& free();       // free disk space
const DynamicColor& system();     // the system and applications share of the disk
const DynamicColor& border();     // card borders: the primary colour at opacity 0.09
const DynamicColor& safe();       // things safe to remove
const DynamicColor& review();     // things to review first
const DynamicColor& ink();        // strong foreground (text and filled controls)
const DynamicColor& inkInverse(); // foreground drawn on ink
} // namespace Theme
