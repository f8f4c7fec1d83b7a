// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/decode/complete.h"

#include <array>
#include <cstdint>

#include "ui/decode/bytes.h"

namespace ui {

namespace {

using bytes::be16;
using bytes::be32;
using bytes::byteAt;
using bytes::le16;
using bytes::le32;

}  // namespace

// Starts at offset 2 without looking at the first two bytes, so the caller must have recognised
// the start-of-image marker. Each turn of the outer loop begins with `pos` on the 0xFF that
// introduces a marker.
JpegWalk walkJpeg(std::string_view b, const std::function<bool(std::uint32_t, std::string_view)>& each) {
    size_t pos = 2;
    while (pos < b.size()) {
        if (byteAt(b, pos) != 0xFF) return JpegWalk::Broken;
        while (pos < b.size() && byteAt(b, pos) == 0xFF) ++pos;  // fill bytes
        if (pos >= b.size()) return JpegWalk::CutShort;
        const std::uint32_t marker = byteAt(b, pos++);
        if (marker == 0xD9) return JpegWalk::Ended;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (pos + 2 > b.size()) return JpegWalk::CutShort;
        // The length counts its own two bytes but not the marker: a length of 2 is an empty
        // segment, and anything less could not even cover the field.
        const size_t length = be16(b, pos);
        if (length < 2) return JpegWalk::Broken;
        if (pos + length > b.size()) return JpegWalk::CutShort;
        if (!each(marker, b.substr(pos + 2, length - 2))) return JpegWalk::Broken;
        pos += length;
        if (marker != 0xDA) continue;
        // The scan's data, up to the next marker.
        while (true) {
            if (pos + 1 >= b.size()) return JpegWalk::CutShort;
            if (byteAt(b, pos) == 0xFF) {
                const std::uint32_t next = byteAt(b, pos + 1);
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
                // After a fill byte only one byte is passed, because the second 0xFF may itself
                // introduce the marker: in FF FF D9, a step of two would jump over the 0xFF that
                // belongs to D9.
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            ++pos;
        }
    }
    // Reached when the last segment ends exactly where the bytes do, with no end-of-image marker
    // after it.
    return JpegWalk::CutShort;
}

namespace {

// A JPEG is complete when its end-of-image marker is reached.
bool jpegComplete(std::string_view b) {
    return walkJpeg(b, [](std::uint32_t, std::string_view) { return true; }) == JpegWalk::Ended;
}

// The CRC-32 that guards each chunk of a PNG file (ISO 3309, reflected, as zlib computes it).
std::uint32_t crc32(std::string_view b) {
    // Built on the first call and kept: entry n is the remainder of the byte n after eight shifts,
    // so the loop below can take a whole byte at a time.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : b) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A PNG is complete when its chunks, each whole and matching its checksum, lead to the end chunk.
bool pngComplete(std::string_view b) {
    size_t pos = 8;
    // Twelve bytes is the smallest chunk: length, type and checksum of four bytes each, with no
    // data.
    while (pos + 12 <= b.size()) {
        const std::uint64_t length = be32(b, pos);
        if (length > 0x7FFFFFFFu || pos + 12 + length > b.size()) return false;
        // The checksum covers the type and the data, but not the length field before them.
        const std::string_view typed = b.substr(pos + 4, 4 + size_t(length));
        if (crc32(typed) != be32(b, pos + 8 + size_t(length))) return false;
        if (typed.substr(0, 4) == "IEND") return true;
        pos += 12 + size_t(length);
    }
    return false;
}

bool bitmapComplete(std::string_view b) {
    // 26 bytes hold the 14-byte file header and the 12-byte OS/2 header, the shorter of the two
    // layouts read here.
    if (b.size() < 26) return false;
    const std::uint64_t pixels = le32(b, 10);
    const std::uint32_t header = le32(b, 14);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0;
    if (header == 12) {  // the old OS/2 header
        width = le16(b, 18);
        height = le16(b, 20);
        bits = le16(b, 24);
    } else {
        if (b.size() < 34) return false;
        width = std::int32_t(le32(b, 18));
        height = std::int32_t(le32(b, 22));
        bits = le16(b, 28);
        compression = le32(b, 30);
    }
    if (compression == 0 || compression == 3) {  // rows stored as they are
        if (width < 0) return false;
        // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
        // words, so 12 bytes.
        const std::uint64_t row = (std::uint64_t(width) * bits + 31) / 32 * 4;
        // A negative height marks rows stored top to bottom; only their number matters here.
        const std::uint64_t rows = std::uint64_t(height < 0 ? -height : height);
        return pixels + row * rows <= b.size();
    }
    const std::uint64_t fileSize = le32(b, 2);  // run-length coded: the size the header gives
    return fileSize <= b.size() && pixels <= b.size();
}

// An icon or cursor directory, and each image it lists inside the file.
bool iconComplete(std::string_view b) {
    const std::uint32_t count = le16(b, 4);
    // Six bytes of directory, then 16 for each entry: two images need at least 38 bytes before any
    // picture data.
    if (count == 0 || b.size() < 6 + 16 * std::uint64_t(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * size_t(i);
        const std::uint64_t size = le32(b, entry + 8), offset = le32(b, entry + 12);
        if (offset + size > b.size()) return false;
    }
    return true;
}

}  // namespace

// Tells the formats apart by their first bytes alone. Input too short for a signature, even empty,
// falls through to true, so callers must handle empty input themselves.
bool pictureComplete(std::string_view b) {
    if (b.size() >= 2 && byteAt(b, 0) == 0xFF && byteAt(b, 1) == 0xD8) return jpegComplete(b);
    if (b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return pngComplete(b);
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return bitmapComplete(b);
    if (b.size() >= 6 && le16(b, 0) == 0 && (le16(b, 2) == 1 || le16(b, 2) == 2)) return iconComplete(b);
    return true;
}

bool midiComplete(std::string_view b) {
    if (b.size() < 14 || b.substr(0, 4) != "MThd") return false;
    const std::uint64_t headerLength = be32(b, 4);
    if (headerLength < 6) return false;
    const std::uint32_t tracks = be16(b, 10);
    // Steps over the header by its announced length, so one longer than the usual six bytes still
    // leads to the first chunk.
    std::uint64_t pos = 8 + headerLength;
    std::uint32_t found = 0;
    // Stops at the last announced track, so bytes after it are not examined; a header announcing
    // no tracks passes at once.
    while (found < tracks) {
        if (pos + 8 > b.size()) return false;
        const std::uint64_t length = be32(b, size_t(pos) + 4);
        if (pos + 8 + length > b.size()) return false;
        if (b.substr(size_t(pos), 4) == "MTrk") ++found;  // chunks of other kinds are skipped
        pos += 8 + length;
    }
    return true;
}

}  // namespace ui
