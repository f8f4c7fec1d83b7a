// The pictures of the windows' design, compiled into the program by the asset build: the
// ground-floor corridor, the people, the overlays, the title and ending pictures, the verb
// buttons, the inventory icons, the window's icon. Looked up by the name the component gives in
// its designPicture (or the window's designIcon), as PNG bytes.
#pragma once

#include <cstddef>
#include <string>

namespace ui {

struct DesignPicture {
    const char* name;
    const unsigned char* data;
    std::size_t size;
    int width;
    int height;
};

// Null when the program holds no design picture of that name.
const DesignPicture* findDesignPicture(const std::string& name);

}  // namespace ui
