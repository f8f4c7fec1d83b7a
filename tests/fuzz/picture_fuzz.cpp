// Fuzz target: the picture decoder alone, the input being any picture file of the game (a JPEG or
// PNG read by the decoder itself, a bitmap or an icon read through Qt). A file decodes to a whole
// picture or to none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ui/decode/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = ui::decodePictureData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image && (image->isNull() || image->width() <= 0 || image->height() <= 0)) {
        std::fputs("broken: a picture came out empty\n", stderr);
        std::abort();
    }
    return 0;
}
