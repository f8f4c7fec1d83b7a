// SPDX-License-Identifier: GPL-3.0-or-later
// Text that keeps to its room. A line of text wider than the room it has is drawn narrower: first
// in the condensed face of its font, then a pixel smaller at a time, down to three quarters of its
// size; it is never cut off and never wrapped onto the line below. The rule is the same for every
// backend; each measures the text with its own fonts.
#pragma once

#include <functional>

#include "ui/component.h"

namespace ui {

// The smallest size a font of that size is set in to make its text fit.
int smallestFittingSize(int pixelSize);

// The font to draw a text in so that it keeps to room pixels: font itself when its text fits, else
// the narrower font the rule gives (the smallest one, when even that is too wide). widest(f) is the
// width of the text's widest line in f. A room of 0 or less leaves the font as it is.
Font fitToRoom(Font font, int room, const std::function<int(const Font&)>& widest);

}  // namespace ui
