// SPDX-License-Identifier: GPL-3.0-or-later
// Picture and music files cut short are told from whole ones, whatever their kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ui/decode/complete.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool complete(const fs::path& p, const std::string& bytes) {
    return p.extension() == ".mid" ? ui::midiComplete(bytes) : ui::pictureComplete(bytes);
}

}  // namespace

TEST(FileComplete, EveryFileOfTheTreeIsWholeAndNoneCutShortIs) {
    int checked = 0;
    for (const char* dir : {"pict", "cards", "music"}) {
        for (const auto& e : fs::directory_iterator(fs::path(DRUVEN_RUNTIME_DIR) / dir)) {
            const std::string bytes = bytesOf(e.path());
            ASSERT_GT(bytes.size(), 16u) << e.path();
            EXPECT_TRUE(complete(e.path(), bytes)) << e.path();
            // Cut anywhere past the bytes that tell its kind, up to the last byte (shorter than
            // that, it is of no known kind, and no decoder takes it).
            for (size_t cut : {size_t(7), bytes.size() / 4, bytes.size() / 2, bytes.size() - 2, bytes.size() - 1})
                EXPECT_FALSE(complete(e.path(), bytes.substr(0, cut))) << e.path() << " cut to " << cut;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(FileComplete, WhatMayFollowOrPrecedeTheData) {
    const fs::path tree = DRUVEN_RUNTIME_DIR;
    // Bytes after a picture's end, or after a MIDI file's last track, do not make it incomplete.
    const std::string jpeg = bytesOf(tree / "pict" / "pict1.jpg");
    EXPECT_TRUE(ui::pictureComplete(jpeg + "trailing bytes"));
    EXPECT_TRUE(ui::midiComplete(bytesOf(tree / "music" / "mus1.mid") + std::string(20, '\0')));
    // A chunk of an unknown kind between the tracks is skipped.
    const std::string header("MThd\0\0\0\6\0\1\0\2\0\x60", 14);
    const std::string track("MTrk\0\0\0\4\0\xFF\x2F\0", 12);
    const std::string alien("XYZW\0\0\0\2ab", 10);
    EXPECT_TRUE(ui::midiComplete(header + track + alien + track));
    EXPECT_FALSE(ui::midiComplete(header + track + alien));
    EXPECT_FALSE(ui::midiComplete(std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14)));  // a track announced, none there
    // Kinds the checks do not know are left to their decoder; a PNG needs its chunks up to the end.
    EXPECT_TRUE(ui::pictureComplete("GIF89a"));
    EXPECT_FALSE(ui::pictureComplete("\x89PNG\r\n\x1a\n"));
    // A bitmap whose rows run past the end, and one whose header is shorter than its kind's.
    const std::string bmp = bytesOf(tree / "pict" / "eye.bmp");
    ASSERT_GT(bmp.size(), 54u);
    std::string wide = bmp;
    wide[18] = char(0x7f);  // far wider than the rows stored
    EXPECT_FALSE(ui::pictureComplete(wide));
    EXPECT_FALSE(ui::pictureComplete(bmp.substr(0, 30)));
}
