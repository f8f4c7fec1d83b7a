// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures as the page takes them: R, G, B, A bytes row by row, not premultiplied, decoded by the
// game's decoder from its files and from the design pictures compiled into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/design.h"

namespace ui::web {

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool opaque() const;
};

// A JPEG, bitmap, icon, cursor or PNG file decoded, or empty when it does not decode.
std::optional<RgbaPicture> decodePixels(std::string_view bytes);
std::optional<RgbaPicture> designPixels(const DesignPicture& picture);

struct RgbaPointer {
    RgbaPicture pixels;
    int hotX = 0;
    int hotY = 0;
};
// A .cur file with its hot spot, or empty.
std::optional<RgbaPointer> decodePointer(std::string_view bytes);

}  // namespace ui::web
