// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the windows' design, compiled into the program by the asset build: the
// ground-floor corridor, the people, the overlays, the title and ending pictures, the verb
// buttons, the inventory icons, the window's icon. Looked up by the name the component gives in
// its designPicture (or the window's designIcon), as PNG bytes or, for the pictures of the first
// screen (which must not wait to be decoded), as pixels ready to draw.
#pragma once

#include <cstddef>
#include <string>

namespace ui {

// How a design picture's data hold it.
enum class DesignData {
    Png,            // the bytes of a PNG file
    Opaque,         // its pixels, row by row, four bytes each: 0xFFRRGGBB in the machine's byte order
    Premultiplied,  // the same for a picture with see-through parts: 0xAARRGGBB, colours times alpha
};

struct DesignPicture {
    const char* name;
    const unsigned char* data;
    std::size_t size;
    int width;
    int height;
    DesignData kind = DesignData::Png;
};

// Null when the program holds no design picture of that name.
const DesignPicture* findDesignPicture(const std::string& name);

// The picture as the game shows it in a language ("ru", "en"): the pictures with words in them are
// held once more for the English edition, under "en/" and the name; a picture without words of its
// own in that language is the Russian one.
inline const DesignPicture* findDesignPicture(const std::string& name, const std::string& language) {
    if (!language.empty() && language != "ru")
        if (const DesignPicture* p = findDesignPicture(language + "/" + name)) return p;
    return findDesignPicture(name);
}

}  // namespace ui
