#include "ui/web/pixels.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>

namespace ui::web {

bool Pixels::opaque() const {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

namespace {

constexpr long long kMaxPixels = 1LL << 26;

std::uint32_t u16(std::string_view b, std::size_t at) {
    return at + 2 <= b.size() ? std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 : 0;
}
std::uint32_t u32(std::string_view b, std::size_t at) { return at + 4 <= b.size() ? u16(b, at) | u16(b, at + 2) << 16 : 0; }

std::optional<Pixels> stb(std::string_view bytes) {
    int w = 0, h = 0, n = 0;
    if (bytes.size() > 0x7fffffff) return std::nullopt;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &n)) return std::nullopt;
    if (w <= 0 || h <= 0 || (long long)w * h > kMaxPixels) return std::nullopt;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Pixels p{w, h, std::vector<std::uint8_t>(data, data + std::size_t(w) * h * 4)};
    stbi_image_free(data);
    return p;
}

// One image of an icon or cursor file: a PNG, or a bitmap of twice its height (colours, then the
// one-bit mask of what is see-through).
std::optional<Pixels> iconImage(std::string_view img) {
    if (img.size() >= 8 && img.substr(0, 8) == "\x89PNG\r\n\x1a\n") return stb(img);
    const std::uint32_t header = u32(img, 0);
    if (header < 40 || header > img.size()) return std::nullopt;
    const int w = int(u32(img, 4));
    const int h = int(u32(img, 8)) / 2;
    const int bpp = int(u16(img, 14));
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || u32(img, 16) != 0) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    std::uint32_t colors = u32(img, 32);
    if (bpp <= 8 && colors == 0) colors = 1u << bpp;
    if (bpp > 8) colors = 0;
    if (colors > 256) return std::nullopt;
    const std::size_t palette = header;
    const std::size_t xorAt = palette + colors * 4;
    const std::size_t xorStride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    const std::size_t andAt = xorAt + xorStride * h;
    const std::size_t andStride = ((std::size_t(w) + 31) / 32) * 4;
    if (andAt > img.size()) return std::nullopt;
    const bool hasMask = andAt + andStride * h <= img.size();
    Pixels p{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        const std::size_t row = xorAt + xorStride * std::size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* out = &p.rgba[(std::size_t(y) * w + x) * 4];
            std::uint32_t bgra = 0;
            if (bpp <= 8) {
                const std::size_t bit = std::size_t(x) * bpp;
                const int shift = 8 - bpp - int(bit % 8);
                const std::uint32_t index = (std::uint8_t(img[row + bit / 8]) >> shift) & ((1u << bpp) - 1);
                bgra = index < colors ? u32(img, palette + index * 4) & 0xFFFFFF : 0;
                bgra |= 0xFF000000u;
            } else if (bpp == 24) {
                const std::size_t at = row + std::size_t(x) * 3;
                bgra = 0xFF000000u | u16(img, at) | std::uint32_t(std::uint8_t(img[at + 2])) << 16;
            } else {
                bgra = u32(img, row + std::size_t(x) * 4);
                if (bgra >> 24) anyAlpha = true;
            }
            out[0] = std::uint8_t(bgra >> 16);
            out[1] = std::uint8_t(bgra >> 8);
            out[2] = std::uint8_t(bgra);
            out[3] = std::uint8_t(bgra >> 24);
        }
    }
    for (int y = 0; y < h; ++y) {
        const std::size_t row = andAt + andStride * std::size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* out = &p.rgba[(std::size_t(y) * w + x) * 4];
            if (bpp == 32 && anyAlpha) continue;
            const bool clear = hasMask && (std::uint8_t(img[row + std::size_t(x) / 8]) >> (7 - x % 8)) & 1;
            out[3] = clear ? 0 : 255;
        }
    }
    return p;
}

struct IconEntry {
    std::string_view image;
    int hotX, hotY;
};

// The largest image of an icon (type 1) or cursor (type 2) file.
std::optional<IconEntry> iconEntry(std::string_view b, std::uint32_t type) {
    if (b.size() < 6 || u16(b, 0) != 0 || u16(b, 2) != type) return std::nullopt;
    const std::uint32_t count = u16(b, 4);
    std::optional<IconEntry> best;
    int bestSize = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + i * 16;
        if (e + 16 > b.size()) return std::nullopt;
        const int size = std::uint8_t(b[e]) == 0 ? 256 : std::uint8_t(b[e]);
        const std::uint32_t length = u32(b, e + 8), offset = u32(b, e + 12);
        if (offset > b.size() || length > b.size() - offset) return std::nullopt;
        if (size > bestSize) {
            bestSize = size;
            best = IconEntry{b.substr(offset, length), int(u16(b, e + 4)), int(u16(b, e + 6))};
        }
    }
    return best;
}

}  // namespace

std::optional<Pixels> decodePixels(std::string_view bytes) {
    for (std::uint32_t type : {1u, 2u})
        if (auto e = iconEntry(bytes, type)) return iconImage(e->image);
    return stb(bytes);
}

std::optional<Pixels> designPixels(const DesignPicture& d) {
    if (d.kind == DesignData::Png) return stb(std::string_view(reinterpret_cast<const char*>(d.data), d.size));
    if (d.width <= 0 || d.height <= 0 || d.size < std::size_t(d.width) * d.height * 4) return std::nullopt;
    Pixels p{d.width, d.height, std::vector<std::uint8_t>(std::size_t(d.width) * d.height * 4)};
    for (std::size_t i = 0; i < std::size_t(d.width) * d.height; ++i) {
        std::uint32_t argb;
        std::memcpy(&argb, d.data + i * 4, 4);
        std::uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
        if (d.kind == DesignData::Premultiplied && a != 0 && a != 255) {
            r = std::min<std::uint32_t>(255, r * 255 / a);
            g = std::min<std::uint32_t>(255, g * 255 / a);
            b = std::min<std::uint32_t>(255, b * 255 / a);
        }
        p.rgba[i * 4] = std::uint8_t(r);
        p.rgba[i * 4 + 1] = std::uint8_t(g);
        p.rgba[i * 4 + 2] = std::uint8_t(b);
        p.rgba[i * 4 + 3] = std::uint8_t(a);
    }
    return p;
}

std::optional<PointerPixels> decodePointer(std::string_view bytes) {
    auto e = iconEntry(bytes, 2);
    if (!e) return std::nullopt;
    auto p = iconImage(e->image);
    if (!p) return std::nullopt;
    return PointerPixels{std::move(*p), e->hotX, e->hotY};
}

}  // namespace ui::web
