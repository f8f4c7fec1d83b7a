// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that keeps a text to its room, with a measure of its own: every character is as wide as
// the font's size, four fifths of that in the condensed face.
#include <gtest/gtest.h>

#include <string>

#include "ui/fit.h"

namespace {

int widthOf(const std::string& text, const ui::Font& f) {
    const int perChar = f.condensed ? f.pixelSize * 4 / 5 : f.pixelSize;
    return int(text.size()) * perChar;
}

}  // namespace

TEST(TextFit, ALineWiderThanItsRoomIsCondensedThenSmaller) {
    struct Case {
        int chars, room;
        bool condensed;
        int pixelSize;
    };
    // 24 px characters, 19 px condensed (a 21 px font: 16 px condensed; 18 px, the smallest: 14 px).
    const Case cases[] = {
        {10, 240, false, 24},  // fits as it is, to the pixel
        {10, 239, true, 24},   // one pixel too wide: condensed (190 px)
        {10, 190, true, 24},   // condensed fits to the pixel
        {10, 189, true, 23},   // then a pixel smaller (18 px characters)
        {10, 160, true, 21},
        {10, 100, true, 18},   // never below three quarters of its size, even when it still does not fit
        {10, 0, false, 24},    // no room given: left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chars) + " characters in " + std::to_string(c.room));
        const std::string text(size_t(c.chars), 'x');
        ui::Font font;
        font.pixelSize = 24;
        font.bold = true;
        const ui::Font got = ui::fitToRoom(font, c.room, [&](const ui::Font& f) { return widthOf(text, f); });
        EXPECT_EQ(got.condensed, c.condensed);
        EXPECT_EQ(got.pixelSize, c.pixelSize);
        EXPECT_TRUE(got.bold);
    }
    EXPECT_EQ(ui::smallestFittingSize(24), 18);
    EXPECT_EQ(ui::smallestFittingSize(7), 6);
}
