// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the game's picture and pointer files: JPEG, Windows bitmaps and icons, cursors with
// their hot spots, and the PNG pictures of the window design. Free of any toolkit, so that every
// backend (the Qt windows, the headless runner, the web page) reads a file alike.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "ui/design.h"

namespace ui {

// The pixels of a picture in one block of memory from std::malloc, which a toolkit's image can take
// over as it is (decoded pictures are large; copying them costs as much as decoding).
class Pixels {
public:
    Pixels() = default;
    // So many pixels, their values not set yet; empty when there is no memory for them.
    explicit Pixels(std::size_t count) : block_(static_cast<std::uint32_t*>(std::malloc(count * 4))), size_(block_ ? count : 0) {}
    // Takes over a block of so many pixels from std::malloc.
    Pixels(std::uint32_t* block, std::size_t count) : block_(block), size_(block ? count : 0) {}

    std::uint32_t* data() { return block_.get(); }
    const std::uint32_t* data() const { return block_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint32_t& operator[](std::size_t i) { return block_[i]; }
    std::uint32_t operator[](std::size_t i) const { return block_[i]; }
    std::uint32_t* begin() { return data(); }
    std::uint32_t* end() { return data() + size_; }
    const std::uint32_t* begin() const { return data(); }
    const std::uint32_t* end() const { return data() + size_; }
    // Gives the block up; the caller frees it with std::free.
    std::uint32_t* release() {
        size_ = 0;
        return block_.release();
    }

private:
    struct Free {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint32_t[], Free> block_;
    std::size_t size_ = 0;
};

// A decoded picture: width x height pixels row by row, top row first, each 0xAARRGGBB in the
// machine's byte order, the colours not multiplied by alpha.
struct Picture {
    int width = 0;
    int height = 0;
    Pixels pixels;
    bool opaque = true;  // every alpha is 0xFF
};

// A picture file decoded whole, or empty when it is missing or does not decode. The kind is told
// by the file's first bytes, not by its name.
std::optional<Picture> decodePicture(const std::filesystem::path& path);
// The same for a picture held in memory.
std::optional<Picture> decodePictureData(std::string_view bytes);

// A picture of the window design: its PNG bytes decoded, or a copy of its ready pixels (their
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
