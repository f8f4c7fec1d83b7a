// Decoding the game's picture and pointer files: JPEG, Windows icons and bitmaps, and cursors
// with their hot spots. The one decoder both backends use.
#pragma once

#include <QImage>
#include <QPoint>
#include <filesystem>
#include <optional>

namespace ui {

// A picture file decoded whole, or empty when it is missing or does not decode.
std::optional<QImage> decodePicture(const std::filesystem::path& path);

struct CursorImage {
    QImage image;
    QPoint hotSpot;
};
// A .cur file (an icon directory of type 2 whose entries carry the hot spot), or empty.
std::optional<CursorImage> decodeCursor(const std::filesystem::path& path);

}  // namespace ui
