// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the picture decoder alone, the input being any picture file of the game (a JPEG, a
// PNG, a bitmap, an icon), read as a picture and as a pointer. A file decodes to a whole picture
// or to none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/decode/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto whole = [](const ui::Picture& p) {
        return p.width > 0 && p.height > 0 && p.pixels.size() == std::size_t(p.width) * std::size_t(p.height);
    };
    const auto image = ui::decodePictureData(bytes);
    if (image && !whole(*image)) {
        std::fputs("broken: a picture came out empty or of the wrong size\n", stderr);
        std::abort();
    }
    // The same bytes as a pointer: the icon directory with the type of a cursor.
    std::string asCursor(bytes);
    if (asCursor.size() > 2) asCursor[2] = 2;
    const auto cursor = ui::decodeCursorData(asCursor);
    if (cursor && (!whole(cursor->picture) || cursor->hotX < 0 || cursor->hotY < 0 ||
                   cursor->hotX >= cursor->picture.width || cursor->hotY >= cursor->picture.height)) {
        std::fputs("broken: a pointer came out empty or with its hot spot outside\n", stderr);
        std::abort();
    }
    return 0;
}
