// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/web/pixels.h"

#include "ui/decode/pictures.h"

namespace ui::web {

bool RgbaPicture::opaque() const {
    // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on. A picture without pixels
    // counts as opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

namespace {

// Splits each 0xAARRGGBB value by shifts, so the result does not depend on the machine's byte
// order: 0x80FF4020 becomes FF, 40, 20, 80.
RgbaPicture bytesOf(const Picture& p) {
    RgbaPicture out{p.width, p.height, std::vector<std::uint8_t>(p.pixels.size() * 4)};
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const std::uint32_t argb = p.pixels[i];
        out.rgba[i * 4] = std::uint8_t(argb >> 16);
        out.rgba[i * 4 + 1] = std::uint8_t(argb >> 8);
        out.rgba[i * 4 + 2] = std::uint8_t(argb);
        out.rgba[i * 4 + 3] = std::uint8_t(argb >> 24);
    }
    return out;
}

}  // namespace

std::optional<RgbaPicture> decodePixels(std::string_view bytes) {
    auto p = decodePictureData(bytes);
    if (!p) return std::nullopt;
    return bytesOf(*p);
}

std::optional<RgbaPicture> designPixels(const DesignPicture& picture) {
    auto p = decodeDesignPicture(picture);
    if (!p) return std::nullopt;
    return bytesOf(*p);
}

std::optional<RgbaPointer> decodePointer(std::string_view bytes) {
    auto c = decodeCursorData(bytes);
    if (!c) return std::nullopt;
    // The hot spot is passed on unchanged, since the conversion keeps the picture's width and
    // height.
    return RgbaPointer{bytesOf(c->picture), c->hotX, c->hotY};
}

}  // namespace ui::web
