// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fit.h"

#include <algorithm>

namespace ui {

// Narrows a font by measuring again after each step, with a floor of 6 pixels: size 15 may shrink
// to 11, size 7 only to 6.
int smallestFittingSize(int pixelSize) { return std::max(6, pixelSize * 3 / 4); }

Font fitToRoom(Font font, int room, const std::function<int(const Font&)>& widest) {
    if (room <= 0 || widest(font) <= room) return font;
    font.condensed = true;
    // A font already below 6 pixels, say 4, is condensed but keeps its size.
    const int smallest = std::min(font.pixelSize, smallestFittingSize(font.pixelSize));
    while (widest(font) > room && font.pixelSize > smallest) --font.pixelSize;
    return font;
}

}  // namespace ui
