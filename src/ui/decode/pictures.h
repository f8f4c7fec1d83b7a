// Decoding the game's picture and pointer files: JPEG, Windows icons and bitmaps, and cursors
// with their hot spots; and the PNG pictures of the window design. The one decoder both backends use.
#pragma once

#include <QImage>
#include <QPoint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "ui/design.h"

namespace ui {

// A picture file decoded whole, or empty when it is missing or does not decode.
std::optional<QImage> decodePicture(const std::filesystem::path& path);
// The same for a picture held in memory.
std::optional<QImage> decodePictureData(std::string_view bytes);

// A picture of the window design: its PNG bytes decoded, or its ready pixels taken as they stand
// (the picture then shares the program's own copy of them); empty when they do not make a picture.
std::optional<QImage> decodeDesignPicture(const DesignPicture& picture);

// Whether the decoder reads pictures of this kind by itself (JPEG and PNG), without Qt's picture
// plugins: those can be decoded on any thread at any time, even while the Qt application is still
// being made. Other kinds go through Qt's readers.
bool decodedWithoutPlugins(std::string_view bytes);

struct CursorImage {
    QImage image;
    QPoint hotSpot;
};
// A .cur file (an icon directory of type 2 whose entries carry the hot spot), or empty.
std::optional<CursorImage> decodeCursor(const std::filesystem::path& path);

}  // namespace ui
