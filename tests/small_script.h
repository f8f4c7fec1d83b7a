// SPDX-License-Identifier: GPL-3.0-or-later
// A small conversation script that does everything right (three endings, a good node, a bad node),
// and a way to spoil it in one place, for the tests of the script tools.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline const std::string kSmallScript =
    "01Привет.\n"
    "Привет!85\n"
    "Отстань.~60\n"
    "Пока.~00\n"
    "85Как дела?\n"
    "Отлично.99\n"
    "Никак.~00\n"
    "Ужасно.~-1\n"
    "60Грубиян.\n"
    "Извини.85\n"
    "Сам такой.~-1\n"
    "Ну и ладно.~00\n";

// The text with the first `from` in it replaced by `to` (a test fails where there is none).
inline std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}
