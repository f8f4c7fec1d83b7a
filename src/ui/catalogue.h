// SPDX-License-Identifier: GPL-3.0-or-later
// A compiled message catalogue in GNU gettext's .mo format, read whole and checked: every table
// and string must lie inside the file. A text with a context is kept under "context\x04text", as
// gettext keeps it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {

class Catalogue {
public:
    // The catalogue in bytes of a .mo file; empty when they are not one, or a table or string
    // reaches outside them.
    static std::optional<Catalogue> read(std::string_view bytes);

    // The translation of a text (the key as gettext writes it), or null where there is none or it
    // is empty.
    const char* find(std::string_view key) const;
    size_t size() const { return texts_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts_;
};

}  // namespace ui
