// SPDX-License-Identifier: GPL-3.0-or-later
// A compiled message catalogue made in a test, as msgfmt writes one.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A catalogue in the .mo format, little-endian, from pairs of key and translation (in key order,
// as msgfmt writes them; no hash table).
inline std::string moFile(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string out;
    auto word = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    };
    const std::uint32_t n = std::uint32_t(texts.size());
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t at = translations + 8 * n;
    word(0x950412de), word(0), word(n), word(originals), word(translations), word(0), word(at);
    std::string strings;
    for (int side = 0; side < 2; ++side)
        for (const auto& t : texts) {
            const std::string& s = side ? t.second : t.first;
            word(std::uint32_t(s.size())), word(at);
            at += std::uint32_t(s.size()) + 1;
            strings += s;
            strings += '\0';
        }
    return out + strings;
}

}  // namespace test
