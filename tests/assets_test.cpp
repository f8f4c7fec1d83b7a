// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures, icons, pointers and cards the game loads, and the pictures of the windows' design:
// each one present, decoded by the game's own decoder, at the size its place on screen needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "ui/decode/pictures.h"
#include "ui/design.h"
#include "ui/files.h"

namespace {

// One row of the tables below: the name a picture is looked up by and its exact size in pixels.
// Rows from pictures() go through place() to a file on disk, while rows from designPictures() go
// to findDesignPicture(), so there the name is a design name and not a path.
struct Expected {
    std::string file;  // as the game names it
    int width, height;
};

const std::filesystem::path kRoot = DRUVEN_RUNTIME_DIR;

// Built on the first call and kept for the whole run, so every lookup shares one object.
ui::GameFiles& files() {
    static ui::GameFiles f(kRoot, std::filesystem::temp_directory_path());
    return f;
}

// A name that does not resolve gives an empty path and no failure here. The tests pass the result
// straight to a decoder and check the optional that comes back.
std::filesystem::path place(const std::string& gameName) {
    auto p = files().resolve(gameName);
    return p ? *p : std::filesystem::path();
}

// Pixels lie row by row with no padding: in a picture 32 wide, x 3 and y 2 is index 2 * 32 + 3 =
// 67. Nothing is range-checked, so callers must keep x and y inside the picture.
std::uint32_t pixel(const ui::Picture& p, int x, int y) { return p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)]; }
// The bytes from the top are alpha, red, green and blue: 0xFF800000 is opaque with red 128. The
// value is unsigned, so the shift brings in zeros.
int alpha(std::uint32_t v) { return int(v >> 24); }
int red(std::uint32_t v) { return int(v >> 16 & 0xFF); }
int green(std::uint32_t v) { return int(v >> 8 & 0xFF); }
int blue(std::uint32_t v) { return int(v & 0xFF); }

// The pipeline marks a picture that is not drawn yet with a 4 x 4 magenta square in the top-left
// corner and a green one beside it.
bool isPlaceholder(const ui::Picture& image) {
    // The furthest sample below is at x 6, y 2, so this bound keeps every read inside the picture.
    // Anything smaller counts as drawn.
    if (image.width < 8 || image.height < 4) return false;
    // JPEG does not keep colours exactly, so each channel may be off by up to 59: red 200 still
    // passes for 255 (off by 55), red 190 does not (off by 65).
    auto near = [&](int x, int y, int r, int g, int b) {
        const std::uint32_t c = pixel(image, x, y);
        return std::abs(red(c) - r) < 60 && std::abs(green(c) - g) < 60 && std::abs(blue(c) - b) < 60;
    };
    // Two samples in each square, all at least one pixel in from its border, where compression
    // blends neighbouring colours.
    return near(1, 1, 255, 0, 255) && near(2, 2, 255, 0, 255) && near(5, 1, 0, 255, 0) && near(6, 2, 0, 255, 0);
}

std::vector<Expected> pictures() {
    std::vector<Expected> v = {
        {"pict\\pictc.jpg", 640, 480}, {"pict\\picta.jpg", 640, 480}, {"pict\\pictb.jpg", 640, 480},
        {"pict\\pict5.jpg", 128, 146}, {"pict\\pict6.jpg", 128, 146}, {"pict\\pict7.jpg", 200, 434},
        {"pict\\pict8.jpg", 200, 434}, {"pict\\pict9.jpg", 29, 113},  {"pict\\pict10.jpg", 85, 84},
        {"pict\\pict11.jpg", 29, 113}, {"pict\\pict12.jpg", 77, 66},  {"pict\\pict13.jpg", 77, 66},
        {"pict\\pict14.jpg", 77, 66},  {"pict\\eye.bmp", 35, 35},
    };
    for (int i = 1; i <= 4; ++i) v.push_back({"pict\\pict" + std::to_string(i) + ".jpg", 137, 137});
    // There is no number 5 in this list, which leaves ten icons.
    for (int i = 0; i <= 10; ++i)
        if (i != 5) v.push_back({"pict\\ico" + std::to_string(i) + ".ico", 32, 32});
    // Both ends count: 0 to 52 makes 53 files.
    for (int i = 0; i <= 52; ++i) v.push_back({"cards\\" + std::to_string(i) + ".jpg", 90, 113});
    return v;
}

std::vector<std::string> pointers() {
    std::vector<std::string> v = {"Pict\\CR_VIEW.cur", "Pict\\eye.cur", "Pict\\CR_USE.cur", "Pict\\CR_TALK.cur",
                                  "Pict\\CR_drop.cur"};
    for (int i = 1; i <= 19; ++i) v.push_back("Pict\\" + std::to_string(i) + ".cur");
    return v;
}

// A dotted name and a plain one are separate entries: Image1 is 353 x 312, Form4.Image1 is 100 x
// 75.
std::vector<Expected> designPictures() {
    std::vector<Expected> v = {
        {"corr", 640, 481},        {"devka1", 160, 395},      {"otlichnik", 96, 332},    {"otlichnik2", 65, 105},
        {"dvoechnik2", 180, 425},  {"devka3", 160, 395},      {"breast", 142, 87},       {"bottom", 144, 94},
        {"bottom2", 111, 83},      {"legleft", 59, 113},      {"legright", 69, 106},     {"doorc", 60, 244},
        {"bil1", 17, 32},          {"bil2", 55, 36},          {"bil3", 46, 31},          {"melondoska", 17, 13},
        {"triapkafront", 65, 28},  {"zachetkamy", 36, 30},    {"melfront", 17, 13},      {"triapkaondoska", 32, 56},
        {"poster", 81, 121},       {"fuckoff", 85, 84},       {"dzyn", 165, 188},        {"Form1", 32, 32},
        {"Image0", 353, 312},      {"Image1", 353, 312},      {"Image2", 353, 312},      {"Image3", 77, 66},
        {"Form4.Image1", 100, 75}, {"Form4.Image2", 100, 75}, {"Form4.Image3", 100, 75}, {"Form4.Image4", 28, 66},
        {"Form4.Image5", 13, 18},
    };
    for (const char* item :
         {"shoko", "triapka", "mel", "zachetka", "dengi", "bilet", "list", "ruchka", "shpora", "bottle", "portf"})
        v.push_back({item, 32, 32});
    for (int i = 1; i <= 4; ++i) v.push_back({"SpeedButton" + std::to_string(i), 35, 35});
    // Starts at 4 because Image0 to Image3 are in the table above, Image3 with a size of its own.
    // A repeated name would fail the duplicate check in EveryDesignPictureIsCompiledIn.
    for (int i = 4; i <= 13; ++i) v.push_back({"Image" + std::to_string(i), 353, 312});
    return v;
}

// An unknown name and a picture that does not decode both come back empty. A test that must tell
// them apart calls findDesignPicture() itself first.
std::optional<ui::Picture> designImage(const std::string& name) {
    const ui::DesignPicture* d = ui::findDesignPicture(name);
    if (!d) return std::nullopt;
    return ui::decodeDesignPicture(*d);
}

TEST(Assets, EveryPictureDecodesAtItsSize) {
    for (const Expected& e : pictures()) {
        SCOPED_TRACE(e.file);
        const auto image = ui::decodePicture(place(e.file));
        // An assertion that leaves the test, because the picture is dereferenced next. The size
        // checks only record a failure, so the loop goes on to the other files.
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, e.width);
        EXPECT_EQ(image->height, e.height);
    }
}

TEST(Assets, PointersCarryASensibleHotSpot) {
    for (const std::string& file : pointers()) {
        SCOPED_TRACE(file);
        const auto cursor = ui::decodeCursor(place(file));
        ASSERT_TRUE(cursor.has_value());
        const ui::Picture& img = cursor->picture;
        EXPECT_EQ(img.width, 32);
        EXPECT_EQ(img.height, 32);
        // The hot spot is written into the file, not clamped into place by the decoder.
        const auto raw = ui::readWholeFile(place(file));
        // A .cur file opens with a 6-byte header and a 16-byte directory entry, 22 bytes together,
        // so the offsets read below exist.
        ASSERT_TRUE(raw && raw->size() > 22);
        // The hot spot is stored as two little-endian 16-bit numbers, x at bytes 10 and 11, y at
        // 12 and 13: bytes 5 and 0 give 5. The casts matter where plain char is signed, since a
        // byte above 127 would turn negative.
        const int hx = static_cast<unsigned char>((*raw)[10]) | static_cast<unsigned char>((*raw)[11]) << 8;
        const int hy = static_cast<unsigned char>((*raw)[12]) | static_cast<unsigned char>((*raw)[13]) << 8;
        EXPECT_EQ(hx, cursor->hotX);
        EXPECT_EQ(hy, cursor->hotY);
        ASSERT_TRUE(hx >= 0 && hy >= 0 && hx < img.width && hy < img.height);
        // It lies on the drawing: some visible pixel within two pixels of it.
        bool onDrawing = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = hx + dx, y = hy + dy;
                // With a hot spot at 0, 0 the search starts at -2, so the bounds have to be tested
                // before pixel() is called.
                if (x >= 0 && y >= 0 && x < img.width && y < img.height && alpha(pixel(img, x, y)) > 128) onDrawing = true;
            }
        EXPECT_TRUE(onDrawing);
        // And the pointer is not a solid block: most of it is see-through.
        int visible = 0;
        for (std::uint32_t v : img.pixels) visible += alpha(v) > 128;
        // A placeholder is left to NoPictureIsAPlaceholder to report. For a 32 x 32 pointer the
        // limit is 768, so at most 767 pixels may be visible.
        if (!isPlaceholder(img)) {
            EXPECT_LT(visible, img.width * img.height * 3 / 4);
        }
    }
}

TEST(Assets, TheFiftyThreeCardsAreDistinct) {
    std::vector<ui::Picture> cards;
    for (int i = 0; i <= 52; ++i) {
        auto image = ui::decodePicture(place("cards\\" + std::to_string(i) + ".jpg"));
        ASSERT_TRUE(image.has_value()) << i;
        // Equal sizes let the comparison below use one index for both cards.
        ASSERT_EQ(image->pixels.size(), std::size_t(90 * 113)) << i;
        cards.push_back(std::move(*image));
    }
    // Starting b after a compares each pair once and no card with itself: 53 * 52 / 2 = 1378
    // pairs.
    for (size_t a = 0; a < cards.size(); ++a)
        for (size_t b = a + 1; b < cards.size(); ++b) {
            int differing = 0;
            for (size_t i = 0; i < cards[a].pixels.size(); ++i) {
                const std::uint32_t p = cards[a].pixels[i], q = cards[b].pixels[i];
                // The three channel differences are added up, so slight compression noise does not
                // count: 40 in each channel makes 120 and is ignored, 50, 40 and 40 make 130 and
                // count.
                if (std::abs(red(p) - red(q)) + std::abs(green(p) - green(q)) + std::abs(blue(p) - blue(q)) > 120)
                    ++differing;
            }
            EXPECT_GT(differing, 60) << "cards " << a << " and " << b << " look alike";
        }
}

TEST(Assets, EveryDesignPictureIsCompiledIn) {
    std::set<std::string> seen;
    for (const Expected& e : designPictures()) {
        SCOPED_TRACE(e.file);
        // insert() reports false for a name already seen, which catches a row entered twice in the
        // table.
        EXPECT_TRUE(seen.insert(e.file).second);
        const ui::DesignPicture* d = ui::findDesignPicture(e.file);
        ASSERT_NE(d, nullptr);
        // The size in the record and the size of the decoded picture are checked separately, so
        // the two cannot drift apart unnoticed.
        EXPECT_EQ(d->width, e.width);
        EXPECT_EQ(d->height, e.height);
        const auto image = designImage(e.file);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, e.width);
        EXPECT_EQ(image->height, e.height);
    }
    // designImage() depends on null for an unknown name, as it tests for that before decoding.
    EXPECT_EQ(ui::findDesignPicture("no such picture"), nullptr);
    EXPECT_EQ(ui::findDesignPicture(""), nullptr);
}

// Names are gathered first and reported one by one at the end, so a single run lists them all. A
// picture that does not decode is passed over here, because the tests above fail on it.
TEST(Assets, NoPictureIsAPlaceholder) {
    std::vector<std::string> placeholders;
    for (const Expected& e : pictures()) {
        const auto image = ui::decodePicture(place(e.file));
        if (image && isPlaceholder(*image)) placeholders.push_back(e.file);
    }
    for (const std::string& file : pointers()) {
        const auto cursor = ui::decodeCursor(place(file));
        if (cursor && isPlaceholder(cursor->picture)) placeholders.push_back(file);
    }
    for (const Expected& e : designPictures()) {
        const auto image = designImage(e.file);
        if (image && isPlaceholder(*image)) placeholders.push_back(e.file);
    }
    for (const std::string& p : placeholders) ADD_FAILURE() << p << " is still a placeholder";
}

}  // namespace

// Channels are plain ints from 0 to 255, so differences can go negative and be squared.
struct Rgb {
    int r, g, b, a;
};

Rgb rgbAt(const ui::Picture& picture, int x, int y) {
    const std::uint32_t v = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
    return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF), int(v >> 24)};
}

// "#rrggbb" as written in the drawings.
Rgb rgbOfHex(const std::string& hex) {
    // The leading # is dropped and the rest read as hexadecimal: #800000 gives red 128, green 0,
    // blue 0. The caller's pattern guarantees six digits, without which stoul could throw.
    const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF), 255};
}

// The corridor door (open or closed again) stands at the top 47 of the main window and is 434
// high: its last row lies over the window's maroon strip below the picture, and is that maroon.
TEST(Assets, TheDoorsLastRowIsTheStripsMaroon) {
    for (const char* file : {"pict\\pict7.jpg", "pict\\pict8.jpg"}) {
        SCOPED_TRACE(file);
        const auto image = ui::decodePicture(place(file));
        ASSERT_TRUE(image.has_value());
        // The main picture covers window rows 0 to 479. With the door's top at 47, its row 433
        // lands on window row 480, the first one below the picture.
        const int row = 480 - 47;
        ASSERT_EQ(image->height, row + 1);
        for (int x = 0; x < image->width; ++x) {
            const Rgb c = rgbAt(*image, x, row);
            // Maroon is 0x80, 0, 0, so red may run from 81 to 175 and the others up to 47. The
            // first wrong pixel ends the test instead of giving a message for each column.
            ASSERT_TRUE(std::abs(c.r - 0x80) < 48 && c.g < 48 && c.b < 48)
                << "x " << x << ": " << c.r << "," << c.g << "," << c.b;
        }
    }
}

// The rag at the desk: the top student's desk picture covers all of it but its top rows, and
// those rows alone must read as a rag, not as anyone's hair. The drawing fills most of them, in a
// colour far from the hair of every person drawn (read from their drawings).
TEST(Assets, TheRagSeenFromTheDeskIsNoHair) {
    test::Game g;
    const ui::Component& rag = *g.f1().triapkafront;
    const ui::Component& student = *g.f1().otlichnik2;
    // The rag's rows that show above the student's top edge: tops at 100 and 112 would give 12.
    const int rows = student.absTop() - rag.absTop();
    ASSERT_GT(rows, 0);
    const auto image = designImage(rag.designPicture);
    ASSERT_TRUE(image.has_value());
    long r = 0, gr = 0, b = 0, drawn = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < image->width; ++x) {
            const Rgb c = rgbAt(*image, x, y);
            // Pixels less than half opaque neither count as drawn nor tint the mean.
            if (c.a < 128) continue;
            r += c.r;
            gr += c.g;
            b += c.b;
            ++drawn;
        }
    // At least 60 percent must be drawn, written without division: 10 rows of a picture 65 wide
    // are 650 pixels, of which 390 are needed.
    EXPECT_GE(drawn * 10, long(rows) * image->width * 6) << "the rag fills too little of what a click reaches";
    ASSERT_GT(drawn, 0);
    const Rgb mean{int(r / drawn), int(gr / drawn), int(b / drawn), 255};

    const std::filesystem::path people = std::filesystem::path(DRUVEN_SOURCE_DIR) / "assets" / "pictures" / "people";
    // Matches only this exact spelling, without spaces and with six digits; group 1 is the colour.
    const std::regex hairFill(R"(\.hair\{fill:(#[0-9a-fA-F]{6})\})");
    int hairs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(people)) {
        // An unreadable drawing becomes empty text and adds nothing to the count checked at the
        // end.
        const std::string svg = ui::readWholeFile(entry.path()).value_or("");
        for (std::sregex_iterator it(svg.begin(), svg.end(), hairFill), end; it != end; ++it) {
            const Rgb hair = rgbOfHex((*it)[1].str());
            const int dr = hair.r - mean.r, dg = hair.g - mean.g, db = hair.b - mean.b;
            // Squared distance against 6400: differences of 60, 50 and 30 give 7000 and pass, 40,
            // 40 and 40 give 4800 and fail.
            EXPECT_GT(dr * dr + dg * dg + db * db, 80 * 80)
                << entry.path().filename() << ": the rag is coloured like this hair " << (*it)[1].str();
            ++hairs;
        }
    }
    // Without this the test would pass having compared nothing, for instance if the drawings
    // spelled the rule differently.
    EXPECT_GE(hairs, 4);
}
