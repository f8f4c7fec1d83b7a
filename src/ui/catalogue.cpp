// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/catalogue.h"

#include <cstdint>

namespace ui {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;

// The file's 32-bit words, in the byte order its magic number shows.
struct Words {
    std::string_view bytes;
    bool swapped = false;

    std::optional<std::uint32_t> at(std::uint64_t offset) const {
        if (offset + 4 > bytes.size()) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
        const std::uint32_t little = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
        const std::uint32_t big = p[3] | p[2] << 8 | p[1] << 16 | std::uint32_t(p[0]) << 24;
        return swapped ? big : little;
    }

    // The string described at a table entry (its length, then its offset), which must lie inside
    // the file with the terminating zero byte after it. A plural entry holds its forms one after
    // the other, each ended by a zero: the first one is taken.
    std::optional<std::string_view> string(std::uint64_t entry) const {
        const auto length = at(entry);
        const auto offset = at(entry + 4);
        if (!length || !offset || std::uint64_t(*offset) + *length + 1 > bytes.size()) return std::nullopt;
        if (bytes[*offset + *length] != '\0') return std::nullopt;
        std::string_view s = bytes.substr(*offset, *length);
        return s.substr(0, s.find('\0'));
    }
};

}  // namespace

std::optional<Catalogue> Catalogue::read(std::string_view bytes) {
    Words w{bytes};
    const auto magic = w.at(0);
    if (!magic) return std::nullopt;
    if (*magic != kMagic) {
        w.swapped = true;
        if (w.at(0) != kMagic) return std::nullopt;
    }
    const auto revision = w.at(4), count = w.at(8), originals = w.at(12), translations = w.at(16);
    if (!revision || !count || !originals || !translations) return std::nullopt;
    // Major revisions 0 and 1 share the tables read here.
    if ((*revision >> 16) > 1) return std::nullopt;
    if (std::uint64_t(*originals) + std::uint64_t(*count) * 8 > bytes.size() ||
        std::uint64_t(*translations) + std::uint64_t(*count) * 8 > bytes.size())
        return std::nullopt;
    Catalogue c;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto key = w.string(*originals + std::uint64_t(i) * 8);
        const auto text = w.string(*translations + std::uint64_t(i) * 8);
        if (!key || !text) return std::nullopt;
        // The empty key is the catalogue's header; an empty translation is none.
        if (key->empty() || text->empty()) continue;
        c.texts_.emplace(std::string(*key), std::string(*text));
    }
    return c;
}

const char* Catalogue::find(std::string_view key) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : it->second.c_str();
}

}  // namespace ui
