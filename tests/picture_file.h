// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files for the tests' own game folders: a Windows bitmap, icon or pointer of one colour,
// made here byte by byte (the game's decoder reads a picture by its contents, whatever its name).
#pragma once

#include <cstdint>
#include <string>

namespace testfiles {

inline void put(std::string& b, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) b += char(v >> (8 * k) & 0xFF);
}

// The bitmap's header (its height doubled for an icon) and its rows of 24 bits; an icon's empty
// mask follows.
inline std::string dibOfOneColour(int width, int height, std::uint32_t rgb, bool icon) {
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) / 4 * 4;
    const std::uint32_t maskStride = (std::uint32_t(width) + 31) / 32 * 4;
    std::string b;
    put(b, 40, 4);
    put(b, std::uint32_t(width), 4);
    put(b, std::uint32_t(icon ? 2 * height : height), 4);
    put(b, 1, 2);
    put(b, 24, 2);
    put(b, 0, 4);
    put(b, stride * std::uint32_t(height), 4);
    put(b, 2835, 4);
    put(b, 2835, 4);
    put(b, 0, 4);
    put(b, 0, 4);
    std::string row;
    for (int x = 0; x < width; ++x) put(row, rgb, 3);
    row.resize(stride, '\0');
    for (int y = 0; y < height; ++y) b += row;
    if (icon) b.append(maskStride * std::uint32_t(height), '\0');
    return b;
}

inline std::string bitmapOfOneColour(int width, int height, std::uint32_t rgb) {
    const std::string dib = dibOfOneColour(width, height, rgb, false);
    std::string b = "BM";
    put(b, std::uint32_t(14 + dib.size()), 4);
    put(b, 0, 4);
    put(b, 54, 4);
    return b + dib;
}

// An icon, or with a hot spot a pointer (an icon directory of type 2).
inline std::string iconOfOneColour(int width, int height, std::uint32_t rgb, bool pointer = false, int hotX = 0, int hotY = 0) {
    const std::string dib = dibOfOneColour(width, height, rgb, true);
    std::string b;
    put(b, 0, 2);
    put(b, pointer ? 2 : 1, 2);
    put(b, 1, 2);
    put(b, std::uint32_t(width), 1);
    put(b, std::uint32_t(height), 1);
    put(b, 0, 2);
    put(b, pointer ? std::uint32_t(hotX) : 1, 2);
    put(b, pointer ? std::uint32_t(hotY) : 24, 2);
    put(b, std::uint32_t(dib.size()), 4);
    put(b, 22, 4);
    return b + dib;
}

}  // namespace testfiles
