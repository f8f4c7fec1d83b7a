// SPDX-License-Identifier: GPL-3.0-or-later
// Little- and big-endian numbers read out of a file's bytes (the caller checks the bounds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ui::bytes {

inline std::uint32_t byteAt(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
inline std::uint32_t le16(std::string_view b, std::size_t at) { return byteAt(b, at) | byteAt(b, at + 1) << 8; }
inline std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
inline std::uint32_t be16(std::string_view b, std::size_t at) { return byteAt(b, at) << 8 | byteAt(b, at + 1); }
inline std::uint32_t be32(std::string_view b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

}  // namespace ui::bytes
