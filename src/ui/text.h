// SPDX-License-Identifier: GPL-3.0-or-later
// Text at the file boundary: the game's files are Windows-1251, its strings UTF-8.
#pragma once

#include <string>

namespace ui {

std::string fromCp1251(const std::string& bytes);
// Characters that Windows-1251 cannot hold become '?'.
std::string toCp1251(const std::string& utf8);

// The number of characters of a UTF-8 string, and its first n characters.
size_t utf8Length(const std::string& s);
std::string utf8Left(const std::string& s, size_t n);

}  // namespace ui
