// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/decode/pictures.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stb_image.h>
#include <vector>

#include "ui/decode/bytes.h"
#include "ui/decode/complete.h"
#include "ui/files.h"

namespace ui {

namespace {

enum class Kind { None, Jpeg, Png, Bitmap, Icon, Cursor };

bool startsWith(std::string_view b, std::string_view magic) { return b.substr(0, magic.size()) == magic; }

// The kind of picture its first bytes announce.
Kind kindOf(std::string_view b) {
    if (startsWith(b, "\xFF\xD8\xFF")) return Kind::Jpeg;
    if (startsWith(b, "\x89PNG\r\n\x1A\n")) return Kind::Png;
    if (startsWith(b, "BM")) return Kind::Bitmap;
    if (startsWith(b, std::string_view("\0\0\1\0", 4))) return Kind::Icon;
    if (startsWith(b, std::string_view("\0\0\2\0", 4))) return Kind::Cursor;
    return Kind::None;
}

// The largest picture decoded: 256 MB of pixels. A damaged or foreign file may announce any size
// in a few bytes.
bool tooLarge(std::uint64_t width, std::uint64_t height) { return width * height * 4 > 256u * 1024 * 1024; }

using bytes::byteAt;
using bytes::le16;
using bytes::le32;

std::uint32_t argb(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return a << 24 | r << 16 | g << 8 | b;
}

// ---- JPEG and PNG ----

// Whether the tables of a JPEG hold together: every Huffman table of the file (a progressive one
// defines them between its scans) of no more than the 256 codes a table can have, and every
// quantization table the frame names defined before the first scan. stb_image relies on both
// without checking them: with too many codes it writes past its tables, and without the
// quantization tables it decodes a plain grey picture (libjpeg refuses both).
bool jpegTablesSound(std::string_view b) {
    std::uint32_t defined = 0;  // a bit for each quantization table of the four
    std::uint32_t used = 0;
    bool scanned = false;
    const JpegWalk end = walkJpeg(b, [&](std::uint32_t marker, std::string_view segment) {
        if (marker == 0xDB) {
            for (size_t i = 0; i < segment.size(); i += 1 + (byteAt(segment, i) >> 4 ? 128 : 64))
                defined |= 1u << (byteAt(segment, i) & 3);
        } else if (marker == 0xC4) {
            for (size_t i = 0; i < segment.size();) {
                if (i + 17 > segment.size()) return false;
                size_t codes = 0;
                for (size_t k = 1; k <= 16; ++k) codes += byteAt(segment, i + k);
                if (codes > 256) return false;
                i += 17 + codes;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC) {
            if (segment.size() < 6) return false;
            const size_t components = byteAt(segment, 5);
            if (segment.size() < 6 + 3 * components) return false;
            for (size_t c = 0; c < components; ++c) used |= 1u << (byteAt(segment, 6 + 3 * c + 2) & 3);
        } else if (marker == 0xDA) {
            if (!scanned && !(used && (used & defined) == used)) return false;
            scanned = true;
        }
        return true;
    });
    // A file cut short is the completeness check's to refuse; its tables are sound as far as they go.
    return end != JpegWalk::Broken && scanned;
}

std::optional<Picture> decodeCompressed(std::string_view bytes) {
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = int(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return std::nullopt;
    if (width <= 0 || height <= 0 || tooLarge(std::uint64_t(width), std::uint64_t(height))) return std::nullopt;
    stbi_uc* rgba = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!rgba) return std::nullopt;
    // The bytes R, G, B, A of each pixel become 0xAARRGGBB in place, and the picture takes them over.
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels = Pixels(reinterpret_cast<std::uint32_t*>(rgba), std::size_t(width) * std::size_t(height));
    std::uint32_t alphas = 0xFF000000u;
    static_assert(std::endian::native == std::endian::little, "the bytes R, G, B, A read as one word");
    for (std::uint32_t& v : p.pixels) {
        v = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
        alphas &= v;
    }
    p.opaque = (alphas & 0xFF000000u) == 0xFF000000u;
    return p;
}

// ---- Windows bitmaps, and the bitmaps inside icons and cursors ----

// A channel held under a bit mask of a pixel, brought to eight bits as Windows and Qt's reader
// do it: the value's bits become the top bits of the eight (31 of five bits is 248).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        // Only a run of bits makes a channel; a mask with holes is taken up to its first hole.
        bits = std::countr_one(m >> shift);
    }
    std::uint32_t of(std::uint32_t pixel, std::uint32_t absent) const {
        if (!mask) return absent;
        const std::uint32_t v = std::uint32_t((pixel >> shift) & ((std::uint64_t(1) << bits) - 1));
        return bits <= 8 ? v << (8 - bits) : v >> (bits - 8);
    }
};

// The device-independent bitmap whose header starts `b`: as a file holds it after its own header
// (pixelsAt then says where its rows begin), or as an icon entry holds it, twice as high, the
// colour rows followed by the rows of the mask (set where the icon is see-through).
std::optional<Picture> decodeDib(std::string_view b, std::optional<std::uint64_t> pixelsAt, bool icon) {
    if (b.size() < 16) return std::nullopt;
    const std::uint32_t header = le32(b, 0);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, colours = 0, paletteEntry = 4;
    if (header == 12) {  // the old OS/2 header
        width = le16(b, 4);
        height = le16(b, 6);
        bits = le16(b, 10);
        paletteEntry = 3;
    } else if (header >= 40 && header <= b.size()) {
        width = std::int32_t(le32(b, 4));
        height = std::int32_t(le32(b, 8));
        bits = le16(b, 14);
        compression = le32(b, 16);
        colours = le32(b, 32);
    } else {
        return std::nullopt;
    }
    std::uint64_t at = header;
    // The channel masks: in the header when it is long enough to hold them, else right after it.
    Channel red, green, blue, alpha;
    const bool fields = compression == 3 || compression == 6;
    if (bits == 16 || bits == 32) {
        if (fields) {
            const std::uint64_t inHeader = header >= 52 ? header : 0;
            const std::uint64_t masksAt = inHeader ? 40 : header;
            const int masks = header >= 56 || compression == 6 ? 4 : 3;
            if (masksAt + 4 * std::uint64_t(masks) > b.size()) return std::nullopt;
            red = Channel(le32(b, masksAt));
            green = Channel(le32(b, masksAt + 4));
            blue = Channel(le32(b, masksAt + 8));
            if (masks == 4) alpha = Channel(le32(b, masksAt + 12));
            if (!inHeader) at += 4 * std::uint64_t(masks);
        } else if (compression == 0 && bits == 16) {
            red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
        } else if (compression == 0) {
            red = Channel(0xFF0000), green = Channel(0xFF00), blue = Channel(0xFF);
            // A bitmap file's fourth byte is padding; an icon's is its alpha.
            if (icon) alpha = Channel(0xFF000000u);
        } else {
            return std::nullopt;
        }
    } else if (!((bits == 1 || bits == 4 || bits == 8) && compression == 0) && !(bits == 24 && compression == 0)) {
        return std::nullopt;  // run-length coded bitmaps, and depths no bitmap has
    }
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        const std::uint32_t count = colours == 0 || colours > most ? most : colours;
        if (at + std::uint64_t(count) * paletteEntry > b.size()) return std::nullopt;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t e = std::size_t(at) + std::size_t(i) * paletteEntry;
            palette.push_back(argb(byteAt(b, e + 2), byteAt(b, e + 1), byteAt(b, e), 0xFF));
        }
        at += std::uint64_t(count) * paletteEntry;
    }
    if (icon) {
        if (height <= 0 || height % 2) return std::nullopt;
        height /= 2;
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || tooLarge(std::uint64_t(width), std::uint64_t(height))) return std::nullopt;
    const std::uint64_t start = pixelsAt ? *pixelsAt : at;
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const std::uint64_t maskStride = (std::uint64_t(width) + 31) / 32 * 4;
    if (start + stride * std::uint64_t(height) > b.size()) return std::nullopt;
    const std::uint64_t maskStart = start + stride * std::uint64_t(height);
    const bool hasMask = icon && maskStart + maskStride * std::uint64_t(height) <= b.size();

    Picture p;
    p.width = int(width);
    p.height = int(height);
    p.pixels = Pixels(std::size_t(width) * std::size_t(height));
    if (p.pixels.empty()) return std::nullopt;
    const std::uint32_t black = argb(0, 0, 0, 0xFF);
    bool anyAlpha = false;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(start + stride * std::uint64_t(topDown ? y : height - 1 - y));
        std::uint32_t* out = p.pixels.data() + std::size_t(y) * std::size_t(width);
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t px = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = std::size_t(x) * bits;
                const std::uint32_t index = (byteAt(b, row + bit / 8) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                out[x] = index < palette.size() ? palette[index] : black;
                continue;
            }
            case 16: px = le16(b, row + 2 * std::size_t(x)); break;
            case 24: {
                const std::size_t e = row + 3 * std::size_t(x);
                out[x] = argb(byteAt(b, e + 2), byteAt(b, e + 1), byteAt(b, e), 0xFF);
                continue;
            }
            default: px = le32(b, row + 4 * std::size_t(x)); break;
            }
            const std::uint32_t a = alpha.of(px, 0xFF);
            anyAlpha |= a != 0;
            out[x] = argb(red.of(px, 0), green.of(px, 0), blue.of(px, 0), a);
        }
    }
    // The mask makes an icon see-through, unless its pixels carry an alpha of their own: as Windows
    // draws them, an icon whose alphas are all zero has none (it would be invisible), and one of 24
    // bits is see-through by its mask too. (Qt's reader ignores the mask of both.)
    const bool ownAlpha = alpha.mask && anyAlpha;
    if (icon && !ownAlpha) {
        for (std::int64_t y = 0; y < height && hasMask; ++y) {
            const std::size_t row = std::size_t(maskStart + maskStride * std::uint64_t(height - 1 - y));
            std::uint32_t* out = p.pixels.data() + std::size_t(y) * std::size_t(width);
            for (std::int64_t x = 0; x < width; ++x) {
                const bool clear = (byteAt(b, row + std::size_t(x) / 8) >> (7 - x % 8)) & 1;
                out[x] = (out[x] & 0xFFFFFFu) | (clear ? 0u : 0xFF000000u);
            }
        }
    }
    p.opaque = std::all_of(p.pixels.begin(), p.pixels.end(), [](std::uint32_t v) { return v >> 24 == 0xFF; });
    return p;
}

std::optional<Picture> decodeBitmap(std::string_view b) {
    if (b.size() < 14) return std::nullopt;
    const std::uint64_t pixelsAt = le32(b, 10);
    if (pixelsAt < 14) return std::nullopt;
    return decodeDib(b.substr(14), pixelsAt - 14, false);
}

// The first picture of an icon or cursor directory (ICONDIR, then an ICONDIRENTRY for each
// picture), held as a bitmap without its file header or as a PNG file.
std::optional<Picture> decodeIconEntry(std::string_view b) {
    if (b.size() < 22 || le16(b, 4) < 1) return std::nullopt;
    const std::uint64_t size = le32(b, 14), offset = le32(b, 18);
    if (offset + size > b.size()) return std::nullopt;
    const std::string_view image = b.substr(std::size_t(offset), std::size_t(size));
    if (kindOf(image) == Kind::Png) return pictureComplete(image) ? decodeCompressed(image) : std::nullopt;
    return decodeDib(image, std::nullopt, true);
}

}  // namespace

std::optional<Picture> decodePictureData(std::string_view bytes) {
    // A file cut short is not shown in part.
    if (bytes.empty() || !pictureComplete(bytes)) return std::nullopt;
    switch (kindOf(bytes)) {
    case Kind::Jpeg:
        if (!jpegTablesSound(bytes)) return std::nullopt;
        return decodeCompressed(bytes);
    case Kind::Png: return decodeCompressed(bytes);
    case Kind::Bitmap: return decodeBitmap(bytes);
    case Kind::Icon: return decodeIconEntry(bytes);
    case Kind::Cursor:
    case Kind::None: break;
    }
    return std::nullopt;
}

std::optional<Picture> decodePicture(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return decodePictureData(*bytes);
}

std::optional<Picture> decodeDesignPicture(const DesignPicture& d) {
    if (d.kind == DesignData::Png) return decodePictureData(std::string_view(reinterpret_cast<const char*>(d.data), d.size));
    if (d.width <= 0 || d.height <= 0 || d.size != std::size_t(d.width) * std::size_t(d.height) * 4) return std::nullopt;
    Picture p;
    p.width = d.width;
    p.height = d.height;
    p.pixels = Pixels(std::size_t(d.width) * std::size_t(d.height));
    if (p.pixels.empty()) return std::nullopt;
    std::memcpy(p.pixels.data(), d.data, d.size);
    p.opaque = d.kind == DesignData::Opaque;
    if (p.opaque) return p;
    for (std::uint32_t& v : p.pixels) {
        const std::uint32_t a = v >> 24;
        auto straight = [a](std::uint32_t c) { return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u; };
        v = argb(straight(v >> 16 & 0xFF), straight(v >> 8 & 0xFF), straight(v & 0xFF), a);
    }
    p.opaque = std::all_of(p.pixels.begin(), p.pixels.end(), [](std::uint32_t v) { return v >> 24 == 0xFF; });
    return p;
}

std::optional<Cursor> decodeCursorData(std::string_view bytes) {
    // ICONDIR of type 2; the first ICONDIRENTRY holds the hot spot where an icon keeps its planes
    // and bit count.
    if (kindOf(bytes) != Kind::Cursor || !pictureComplete(bytes)) return std::nullopt;
    auto picture = decodeIconEntry(bytes);
    if (!picture) return std::nullopt;
    Cursor c;
    c.hotX = std::clamp(int(le16(bytes, 10)), 0, picture->width - 1);
    c.hotY = std::clamp(int(le16(bytes, 12)), 0, picture->height - 1);
    c.picture = std::move(*picture);
    return c;
}

std::optional<Cursor> decodeCursor(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return decodeCursorData(*bytes);
}

}  // namespace ui
