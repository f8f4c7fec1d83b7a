// Decoding the game's picture and pointer files: JPEG, Windows bitmaps and icons, cursors with
// their hot spots, and the PNG pictures of the window design. Free of any toolkit, so that every
// backend (the Qt windows, the headless runner, the web page) reads a file alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/design.h"

namespace ui {

// A decoded picture: width x height pixels row by row, top row first, each 0xAARRGGBB in the
// machine's byte order, the colours not multiplied by alpha.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool opaque = true;  // every alpha is 0xFF
};

// A picture file decoded whole, or empty when it is missing or does not decode. The kind is told
// by the file's first bytes, not by its name.
std::optional<Picture> decodePicture(const std::filesystem::path& path);
// The same for a picture held in memory.
std::optional<Picture> decodePictureData(std::string_view bytes);

// A picture of the window design: its PNG bytes decoded, or its ready pixels taken over (their
// colours no longer multiplied by alpha); empty when they do not make a picture.
std::optional<Picture> decodeDesignPicture(const DesignPicture& picture);

struct Cursor {
    Picture picture;
    int hotX = 0;
    int hotY = 0;
};
// A .cur file (an icon directory of type 2 whose entries carry the hot spot), or empty. The hot
// spot lies inside the picture.
std::optional<Cursor> decodeCursor(const std::filesystem::path& path);
std::optional<Cursor> decodeCursorData(std::string_view bytes);

}  // namespace ui
