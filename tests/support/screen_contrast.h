// How well one screen colour reads against another, as a player's eye
// sees it: the relative luminance of an sRGB colour, and the contrast
// ratio of two (1 for the same colour, 21 for black on white; 4.5 is
// plain reading, 3 large text). Any colour type with int members r, g, b.
#pragma once

#include <algorithm>
#include <cmath>

inline double Screen_Luminance(int r, int g, int b)
{
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

template <class Colour>
double Screen_Contrast(const Colour &a, const Colour &b)
{
    const double la = Screen_Luminance(a.r, a.g, a.b), lb = Screen_Luminance(b.r, b.g, b.b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
