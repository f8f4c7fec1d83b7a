// SPDX-License-Identifier: GPL-3.0-or-later
// Text at the file boundary: Windows-1251 bytes to UTF-8 and back.
#include <gtest/gtest.h>

#include <thread>

#include "ui/text.h"

TEST(Text, Cp1251BytesBecomeTheirCharacters) {
    const struct {
        std::string bytes, utf8;
    } cases[] = {
        {"", ""},
        {"plain ASCII 0-9 ~", "plain ASCII 0-9 ~"},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"\xC0\xDF\xE0\xFF", "АЯая"},
        {"\xA8\xB8\xB9\x88", "Ёё№€"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\x98", "?"},  // the one byte that stands for no character
        {"x\x98y\xC0", "x?yА"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::fromCp1251(c.bytes), c.utf8) << c.utf8;
        if (c.utf8.find('?') == std::string::npos) EXPECT_EQ(ui::toCp1251(c.utf8), c.bytes) << c.utf8;
    }
    // Every byte but that one comes back as itself.
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;
        const std::string byte(1, char(b));
        EXPECT_EQ(ui::toCp1251(ui::fromCp1251(byte)), byte) << b;
    }
}

TEST(Text, WhatCp1251CannotHoldBecomesAQuestionMarkAndTheRestIsUnharmed) {
    const struct {
        std::string utf8, bytes;
    } cases[] = {
        {"中文", "??"},
        {"Я\xD0", "\xDF?"},          // cut off in the middle of a character
        {"\xFF\xFEок", "??\xEE\xEA"},  // bytes that are no UTF-8
        {"ok", "ok"},                 // after the faults above, the converter starts afresh
        {"a中b", "a?b"},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) EXPECT_EQ(ui::toCp1251(c.utf8), c.bytes) << c.utf8;
    // Each thread converts on its own.
    std::string onThread;
    std::thread([&] { onThread = ui::toCp1251("Я\xD0") + ui::toCp1251("ёж"); }).join();
    EXPECT_EQ(onThread, "\xDF?\xB8\xE6");
}
