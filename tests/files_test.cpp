// SPDX-License-Identifier: GPL-3.0-or-later
// Game file names: resolved inside the game folder only, without regard to case; the save
// location; the installed game folder; writes that never destroy what was there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "harness.h"
#include "ui/design.h"
#include "ui/files.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p, const std::string& bytes = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

TEST(GameFiles, ResolvesWindowsStyleNamesWithoutRegardToCase) {
    const fs::path root = test::scratchDir(), saves = test::scratchDir();
    touch(root / "pict" / "ico7.ico");
    touch(root / "pict" / "CR_drop.cur");
    ui::GameFiles files(root, saves);
    EXPECT_EQ(*files.resolve("pict\\ico7.ico"), root / "pict" / "ico7.ico");
    EXPECT_EQ(*files.resolve("Pict\\ICO7.ICO"), root / "pict" / "ico7.ico");
    EXPECT_EQ(*files.resolve("Pict\\cr_DROP.cur"), root / "pict" / "CR_drop.cur");
    EXPECT_EQ(*files.resolve("save.sav"), saves / "save.sav");
    EXPECT_EQ(*files.read("PICT/ico7.ico"), "x");
    // Names that could lead outside the game folder are refused.
    for (const char* bad : {"..\\secret", "pict\\..\\..\\etc\\passwd", "c:\\windows\\temp\\r.dat", "\\etc\\passwd",
                            "/etc/passwd", "pict\\\\ico7.ico", "", "pict\\.\\ico7.ico"})
        EXPECT_FALSE(files.resolve(bad).has_value()) << bad;
    fs::remove_all(root);
    fs::remove_all(saves);
}

TEST(GameFiles, AWriteReplacesTheFileWhole) {
    const fs::path root = test::scratchDir();
    ui::GameFiles files(root, root);
    ASSERT_TRUE(files.write("save.sav", "first"));
    ASSERT_TRUE(files.write("save.sav", "2nd"));
    EXPECT_EQ(*files.read("save.sav"), "2nd");
    // A write that cannot be made leaves the old file alone and leaves no temporary file behind.
    fs::create_directories(root / "data");
    touch(root / "data" / "keep.dat", "old");
    fs::permissions(root / "data", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((root / "data").c_str(), W_OK) != 0) {  // root may write anywhere
        EXPECT_FALSE(files.write("data\\keep.dat", "new"));
        EXPECT_EQ(*files.read("data\\keep.dat"), "old");
    }
    fs::permissions(root / "data", fs::perms::owner_all);
    int entries = 0;
    for (auto& e : fs::directory_iterator(root / "data")) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
    fs::remove_all(root);
}

TEST(GameFiles, ScratchFilesArePrivateAndGoneAtTheEnd) {
    const fs::path root = test::scratchDir();
    fs::path where;
    {
        ui::GameFiles files(root, root);
        const std::string h = files.createScratch("page");
        ASSERT_FALSE(h.empty());
        EXPECT_EQ(*files.readScratch(h), "page");
        where = files.scratchPath(h);
        ASSERT_TRUE(fs::exists(where));
        EXPECT_EQ(fs::status(where).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(where));
    fs::remove_all(root);
}

TEST(GameFiles, FindsTheInstalledGameFolder) {
    const fs::path top = test::scratchDir();
    touch(top / "share" / "druven2002" / "pict" / "pictc.jpg");
    fs::create_directories(top / "bin");
    EXPECT_EQ(ui::GameFiles::findGameFolder(top / "bin", "../share/druven2002"), top / "share" / "druven2002");
    touch(top / "bin" / "pict" / "pictc.jpg");
    EXPECT_EQ(ui::GameFiles::findGameFolder(top / "bin", "../share/druven2002"), top / "bin");
    fs::remove_all(top);
}

// A name's place is remembered for the whole program, over every game it plays: a file that goes,
// comes back under another spelling, or appears where nothing was, is still found as it is now.
TEST(GameFiles, ARememberedPlaceFollowsTheFolderAsItIsNow) {
    const fs::path root = test::scratchDir();
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* name;
        std::optional<std::string> read;
    };
    const std::vector<Step> steps = {
        {"found", [&] { touch(root / "pict" / "ico7.ico", "a"); }, "Pict\\ICO7.ICO", "a"},
        {"changed in place", [&] { touch(root / "pict" / "ico7.ico", "bb"); }, "Pict\\ICO7.ICO", "bb"},
        {"removed", [&] { fs::remove(root / "pict" / "ico7.ico"); }, "Pict\\ICO7.ICO", std::nullopt},
        {"back under another spelling", [&] { touch(root / "pict" / "ICO7.ico", "c"); }, "Pict\\ICO7.ICO", "c"},
        {"its folder renamed", [&] { fs::rename(root / "pict", root / "PICT"); }, "Pict\\ICO7.ICO", "c"},
        {"nowhere yet", [] {}, "data\\later.dat", std::nullopt},
        {"there now", [&] { touch(root / "Data" / "Later.DAT", "d"); }, "data\\later.dat", "d"},
        {"a folder of that name", [&] { fs::create_directories(root / "data" / "dir.dat"); }, "data\\dir.dat", std::nullopt},
    };
    for (const Step& s : steps) {
        s.change();
        // Each game of the program has files of its own over the same folder.
        ui::GameFiles game(root, root);
        EXPECT_EQ(game.read(s.name), s.read) << s.what;
        if (s.read) {
            EXPECT_TRUE(fs::exists(*game.locate(s.name))) << s.what;
        }
    }
    // Removing goes to the file as it is now, too.
    fs::rename(root / "PICT" / "ICO7.ico", root / "PICT" / "ico7.ICO");
    ui::GameFiles game(root, root);
    EXPECT_TRUE(game.remove("pict\\ico7.ico"));
    EXPECT_FALSE(fs::exists(root / "PICT" / "ico7.ICO"));
    fs::remove_all(root);
}

TEST(GameFiles, OnlyAFileIsRead) {
    const fs::path root = test::scratchDir();
    fs::create_directories(root / "data");
    ASSERT_EQ(::mkfifo((root / "data" / "pipe.dat").c_str(), 0600), 0);
    touch(root / "data" / "empty.dat", "");
    ui::GameFiles files(root, root);
    EXPECT_FALSE(files.read("data\\pipe.dat").has_value());  // and does not wait for a writer
    EXPECT_FALSE(files.read("data").has_value());
    EXPECT_EQ(files.read("data\\empty.dat"), std::string());
    fs::remove_all(root);
}

// What was read is kept while the disk reports no change; every kind of change is seen at the next
// read, even one that keeps the size and comes within the same moment (a file rewritten between two
// inputs of a fuzz run), one made through another name of the file, or a folder swapped for another.
TEST(GameFiles, AReadFileIsReadAgainAfterAnyChange) {
    const fs::path root = test::scratchDir(), elsewhere = test::scratchDir();
    const fs::path file = root / "data" / "data4.dat";
    touch(file, "aaaa");
    struct Step {
        const char* what;
        std::function<void()> change;
        std::optional<std::string> read;
    };
    const std::vector<Step> steps = {
        {"first read", [] {}, "aaaa"},
        {"read again unchanged", [] {}, "aaaa"},
        {"rewritten at once, same size", [&] { touch(file, "bbbb"); }, "bbbb"},
        {"written through another name", [&] {
             fs::create_hard_link(file, elsewhere / "link.dat");
             std::ofstream(elsewhere / "link.dat", std::ios::binary | std::ios::in) << "c";
         }, "cbbb"},
        {"cut short", [&] { fs::resize_file(file, 2); }, "cb"},
        {"replaced by a rename", [&] {
             touch(root / "data" / "new.tmp", "dd");
             fs::rename(root / "data" / "new.tmp", file);
         }, "dd"},
        {"its folder swapped for another", [&] {
             fs::rename(root / "data", root / "data.old");
             touch(file, "ee");
         }, "ee"},
        {"removed", [&] { fs::remove(file); }, std::nullopt},
        {"back", [&] { touch(file, "ff"); }, "ff"},
    };
    for (const Step& s : steps) {
        s.change();
        ui::GameFiles game(root, root);
        EXPECT_EQ(game.read("Data\\DATA4.dat"), s.read) << s.what;
    }
    fs::remove_all(root);
    fs::remove_all(elsewhere);
}

// Within one span of LookOnce the disk watch is looked at once: what the game itself writes or
// removes is still read back as it is now, and a change made in the span is seen once it is over.
TEST(GameFiles, LookingOnceStillSeesTheGamesOwnWritesAndLaterChanges) {
    const fs::path root = test::scratchDir();
    touch(root / "data" / "data4.dat", "aaaa");
    ui::GameFiles game(root, root);
    {
        ui::GameFiles::LookOnce span;
        EXPECT_EQ(game.read("data\\data4.dat"), "aaaa");
        ASSERT_TRUE(game.write("data\\data4.dat", "bb"));
        EXPECT_EQ(game.read("data\\data4.dat"), "bb");
        ASSERT_TRUE(game.remove("data\\data4.dat"));
        EXPECT_EQ(game.read("data\\data4.dat"), std::nullopt);
        ASSERT_TRUE(game.write("data\\data4.dat", "cc"));
        EXPECT_EQ(game.read("data\\data4.dat"), "cc");
        touch(root / "data" / "data4.dat", "dd");
    }
    EXPECT_EQ(game.read("data\\data4.dat"), "dd");
    {
        // A span inside another is the same span; the next one looks afresh.
        ui::GameFiles::LookOnce outer;
        EXPECT_EQ(game.read("data\\data4.dat"), "dd");
        { ui::GameFiles::LookOnce inner; }
        touch(root / "data" / "data4.dat", "ee");
    }
    ui::GameFiles::LookOnce next;
    EXPECT_EQ(game.read("data\\data4.dat"), "ee");
    fs::remove_all(root);
}

// With a language folder in use, a game file is taken from it where it has one and from the game
// folder where it has none; the matching without regard to case and the refusals are the same, the
// saved game is where it always is, and what was read is kept apart for each language.
TEST(GameFiles, ALanguageFolderIsLookedInFirst) {
    const fs::path root = test::scratchDir();
    touch(root / "data" / "data1.dat", "ru");
    touch(root / "En" / "Data" / "DATA1.dat", "en");
    touch(root / "pict" / "pictc.jpg", "picture");
    ui::GameFiles files(root, root);
    struct Case {
        const char* language;
        const char* name;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {"", "data\\data1.dat", "ru"},
        {"en", "data\\data1.dat", "en"},
        {"en", "DATA/Data1.DAT", "en"},
        {"EN", "data\\data1.dat", "en"},
        {"en", "pict\\pictc.jpg", "picture"},      // no English variant: the game folder's own
        {"en", "data\\later.dat", std::nullopt},  // in neither
        {"de", "data\\data1.dat", "ru"},          // a language without a folder
        {"..", "data\\data1.dat", "ru"},          // not a folder name: no language
        {"en/../..", "data\\data1.dat", "ru"},
        {"", "data\\data1.dat", "ru"},            // back to the Russian, read before
    };
    for (const Case& c : cases) {
        ui::useLanguageFolder(c.language);
        EXPECT_EQ(files.read(c.name), c.read) << c.language << " " << c.name;
        EXPECT_FALSE(files.resolve("..\\data\\data1.dat")) << c.language;
        EXPECT_EQ(*files.resolve("save.sav"), root / "save.sav") << c.language;
    }
    EXPECT_EQ(ui::languageFolder(), "");
    // A name missing in both leads to the game folder's own place, where it would be written.
    ui::useLanguageFolder("en");
    EXPECT_EQ(*files.resolve("data\\later.dat"), root / "data" / "later.dat");
    // An English variant that is gone is looked for afresh, and the game folder's file read.
    EXPECT_EQ(files.read("data\\data1.dat"), "en");
    fs::remove(root / "En" / "Data" / "DATA1.dat");
    EXPECT_EQ(files.read("data\\data1.dat"), "ru");
    EXPECT_EQ(*files.locate("data\\data1.dat"), root / "data" / "data1.dat");
    // A change to an English file is seen as any other.
    touch(root / "En" / "pict" / "bilet.jpg", "a");
    EXPECT_EQ(files.read("pict\\bilet.jpg"), "a");
    touch(root / "En" / "pict" / "bilet.jpg", "b");
    EXPECT_EQ(files.read("pict\\bilet.jpg"), "b");
    ui::useLanguageFolder("");
    EXPECT_EQ(files.read("pict\\bilet.jpg"), std::nullopt);
    fs::remove_all(root);
}

// The window-design pictures of a language edition are taken where the program holds them, and
// the others are the same in every edition.
TEST(DesignPictures, ALanguageFolderTakesItsOwnPictures) {
    const ui::DesignPicture* title = ui::findDesignPicture("Image0", "en");
    const ui::DesignPicture* girl = ui::findDesignPicture("devka1", "en");
    ASSERT_TRUE(title && girl);
    EXPECT_STREQ(title->name, "en/Image0");
    EXPECT_STREQ(girl->name, "devka1");
    EXPECT_STREQ(ui::findDesignPicture("Image0")->name, "Image0");
}
