// SPDX-License-Identifier: GPL-3.0-or-later
// The picture decoder reads every kind of picture file the game has by itself, without Qt: JPEG
// and PNG through stb_image, bitmaps, icons and cursors through its own reader. Qt's readers are
// the measure here: what the decoder gives must be what they give (a JPEG within the rounding of
// two different inverse transforms), and a damaged file comes out as no picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/decode/pictures.h"
#include "ui/design.h"
#include "ui/files.h"
#include "picture_image.h"

namespace {

// The tests get picture files as byte strings, from the game's folders, from Qt's encoders or put
// together by Dib, bitmapFile and iconFile, and hand them to ui::decodePictureData or
// ui::decodeCursorData. expectAsQt gives the same bytes to both readers and compares size, opacity
// and pixels, so no expected pictures need to be stored. Dib::bytes writes the part that bitmaps
// and icons have in common, and bitmapFile or iconFile puts the file's own header before it. The
// last test starts from such valid files, damages them at known byte offsets and expects an empty
// result.
const std::filesystem::path kRoot = DRUVEN_RUNTIME_DIR;

std::string encoded(const QImage& image, const char* format, int quality = -1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An ASSERT would not compile here, as it returns without a value. After a failed save the
    // failure is recorded and the bytes written so far are still handed on. A quality of -1 leaves
    // the choice to Qt.
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return buffer.data().toStdString();
}

// Gives a null picture when Qt cannot read the bytes, so callers have to check for that before
// they use it as the measure.
QImage readByQt(const std::string& bytes, const char* format) {
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

// A picture with smooth colour changes, some hard edges and, where asked, see-through parts.
QImage sample(int w, int h, bool alpha) {
    // Alpha is 0 on every ninth diagonal and otherwise 128 to 255: pixel (4, 5) has the sum 9 and
    // gets 0, pixel (5, 5) has the sum 10 and gets 128 + 5 = 133.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255,
                                     alpha ? ((x + y) % 9 == 0 ? 0 : 128 + (x & 127)) : 255));
    return img;
}

// The largest difference of one channel between the two pictures, both premultiplied (the colour
// of a pixel that cannot be seen does not count); -1 when their sizes differ.
int difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    // Premultiplying turns every pixel of alpha 0 into plain zero, whatever colour its file kept.
    // It also scales faint pixels down: a red of 255 at alpha 128 counts as 128.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // The shift of 24 takes in alpha as well, so a wrong transparency counts like a wrong
            // colour.
            for (int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
        }
    return most;
}

// JPEG decoders differ in the rounding of their inverse transform and colour conversion.
constexpr int kJpegRounding = 6;

// The decoder gives what Qt's reader gives for the same file (to the tolerance).
void expectAsQt(const std::string& name, const std::string& bytes, const char* format, int tolerance = 0) {
    SCOPED_TRACE(name);
    const auto ours = ui::decodePictureData(bytes);
    const QImage theirs = readByQt(bytes, format);
    // Without Qt's picture there is nothing to measure against. A failed ASSERT leaves only this
    // helper, so the calling test goes on to its next picture.
    ASSERT_FALSE(theirs.isNull());
    ASSERT_TRUE(ours.has_value());
    // A format without an alpha channel becomes 255 everywhere here, so one loop serves every kind
    // of picture.
    const QImage straight = theirs.convertToFormat(QImage::Format_ARGB32);
    bool opaque = true;
    for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x) opaque = opaque && qAlpha(straight.pixel(x, y)) == 255;
    // Opacity goes by the pixels, not by the format: a file with an alpha channel that is 255
    // throughout has to be reported as opaque.
    EXPECT_EQ(ours->opaque, opaque);
    const int d = difference(imageOf(*ours), theirs);
    // The -1 for differing sizes would pass the upper limit below, so it needs this check of its
    // own.
    EXPECT_GE(d, 0) << "sizes differ";
    EXPECT_LE(d, tolerance);
}

TEST(Decoder, ReadsTheGamesPicturesAsQtsReadersDo) {
    int jpegs = 0, icons = 0;
    for (const char* folder : {"pict", "cards"})
        for (const auto& entry : std::filesystem::directory_iterator(kRoot / folder)) {
            // The comparison is exact, so an ending in capitals would be passed over and not
            // counted.
            const std::string ext = entry.path().extension().string();
            const std::string bytes = *ui::readWholeFile(entry.path());
            if (ext == ".jpg") {
                expectAsQt(entry.path().string(), bytes, "jpeg", kJpegRounding);
                ++jpegs;
            } else if (ext == ".ico") {
                expectAsQt(entry.path().string(), bytes, "ico");
                ++icons;
            } else if (ext == ".bmp") {
                expectAsQt(entry.path().string(), bytes, "bmp");
            }
        }
    // The counts keep the test from passing on folders that are empty or hold hardly any pictures
    // of these kinds.
    EXPECT_GT(jpegs, 60);
    EXPECT_GT(icons, 5);
    // The pictures of the window design, compiled into the program as PNG.
    for (const char* name : {"corr", "devka1", "Image2", "Image5", "SpeedButton1", "shoko"}) {
        const ui::DesignPicture* d = ui::findDesignPicture(name);
        ASSERT_NE(d, nullptr) << name;
        // The size is given because PNG data contains zero bytes, at which a plain C string would
        // end.
        expectAsQt(name, std::string(reinterpret_cast<const char*>(d->data), d->size), "png");
    }
}

TEST(Decoder, ReadsOtherKindsOfJpegAndPngAsQtsReadersDo) {
    // Neither side is a multiple of 8 (61 = 7 * 8 + 5, 37 = 4 * 8 + 5), so the JPEGs made from it
    // end in partly filled blocks on the right and at the bottom.
    const QImage colours = sample(61, 37, false);
    expectAsQt("grey JPEG", encoded(colours.convertToFormat(QImage::Format_Grayscale8), "jpeg"), "jpeg", kJpegRounding);
    expectAsQt("JPEG of low quality", encoded(colours, "jpeg", 10), "jpeg", kJpegRounding);
    // QImage::save has no switch for progressive scans, so this file goes through a QImageWriter.
    expectAsQt("progressive JPEG", [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        EXPECT_TRUE(writer.write(colours));
        return buffer.data().toStdString();
    }(), "jpeg", kJpegRounding);
    expectAsQt("PNG with see-through parts", encoded(sample(33, 20, true), "png"), "png");
    expectAsQt("opaque PNG", encoded(colours.convertToFormat(QImage::Format_RGB32), "png"), "png");
    // Colours lost in going down to a palette do not matter: both readers are compared on the
    // finished PNG, not with the picture it was made from.
    expectAsQt("PNG with a palette", encoded(colours.convertToFormat(QImage::Format_Indexed8), "png"), "png");
    expectAsQt("grey PNG", encoded(colours.convertToFormat(QImage::Format_Grayscale8), "png"), "png");
    // Sixteen bits a channel have to come down to eight. Each value was widened by repeating its
    // byte (0x12 became 0x1212), so the high byte alone gives the old value back and no tolerance
    // is needed.
    expectAsQt("deep PNG", encoded(colours.convertToFormat(QImage::Format_RGBA64), "png"), "png");
}

// ---- Bitmaps and icons made byte by byte ----

void put16(std::string& b, std::uint32_t v) {
    // Low byte first, as bitmap and icon files store their numbers: 0x1234 becomes 34 12.
    b += char(v & 0xFF);
    b += char(v >> 8 & 0xFF);
}
// Negative numbers arrive already cast to unsigned, so -4 is stored as 0xFFFFFFFC.
void put32(std::string& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A device-independent bitmap: its header, masks and palette, then its rows, each padded to four
// bytes. `value` gives the stored value of each pixel (a palette index, or the packed bits).
struct Dib {
    // The tests fill these fields by name, and C++ wants the names in the order of declaration:
    // moving a field breaks those initializers.
    int width = 7, height = 5;
    int bits = 24;
    // 0 stores plain pixels, 3 says that masks tell where each colour's bits lie.
    std::uint32_t compression = 0;
    int header = 40;             // 12 (OS/2), 40, 108 or 124
    std::vector<std::uint32_t> masks;  // red, green, blue (and alpha): after a header of 40, else in it
    // Colours are given as 0xRRGGBB. The list may be shorter than the depth allows, as its length
    // goes into the header.
    std::vector<std::uint32_t> palette;
    bool topDown = false;
    // Has to be set, since calling an empty std::function throws. y counts from the top of the
    // picture in either row order.
    std::function<std::uint32_t(int x, int y)> value;
    // An icon's: the rows of its mask follow, set where it is see-through.
    std::function<bool(int x, int y)> clear;

    std::string bytes() const {
        std::string b;
        // An icon's header counts the colour rows and the mask rows together: a picture 16 high is
        // stored as 32.
        const int storedHeight = clear ? height * 2 : height;
        put32(b, std::uint32_t(header));
        // The old header has 16-bit sizes and no fields for compression or number of colours. The
        // height is written without a sign here, so topDown does not go with it.
        if (header == 12) {
            put16(b, std::uint32_t(width));
            put16(b, std::uint32_t(storedHeight));
            put16(b, 1);
            put16(b, std::uint32_t(bits));
        } else {
            put32(b, std::uint32_t(width));
            // A negative height is how the format says that the top row comes first.
            put32(b, std::uint32_t(topDown ? -storedHeight : storedHeight));
            put16(b, 1);
            put16(b, std::uint32_t(bits));
            put32(b, compression);
            put32(b, 0);
            put32(b, 2835);
            put32(b, 2835);
            put32(b, std::uint32_t(palette.size()));
            put32(b, 0);
            if (header > 40) {
                // The longer headers have room for all four masks whether or not they are used, so
                // missing ones are written as 0 to keep the later fields in place.
                for (size_t i = 0; i < 4; ++i) put32(b, i < masks.size() ? masks[i] : 0);
                put32(b, 0x73524742);  // sRGB
                // 60 bytes are written by now: 40, four masks of 4 and the colour space. A header
                // of 124 gets 64 zeros more. A length between 40 and 60 would make the subtraction
                // wrap round.
                b.append(size_t(header) - 60, '\0');
            } else {
                // After a header of 40 the masks stand between it and the palette, and only when
                // there are some.
                for (std::uint32_t m : masks) put32(b, m);
            }
        }
        for (std::uint32_t c : palette) {
            // Palette entries are stored blue, green, red. The fourth, unused byte is left out
            // after the old header, whose entries have three.
            b += char(c & 0xFF);
            b += char(c >> 8 & 0xFF);
            b += char(c >> 16 & 0xFF);
            if (header != 12) b += '\0';
        }
        // Rounds up to whole groups of 32 bits: 7 pixels of 24 bits are 168 bits, (168 + 31) / 32
        // = 6 groups, so 24 bytes of which 21 are used.
        const int stride = (width * bits + 31) / 32 * 4;
        for (int i = 0; i < height; ++i) {
            // Bottom-up is the usual order: the first row stored is then y = height - 1.
            const int y = topDown ? i : height - 1 - i;
            std::string row(size_t(stride), '\0');
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = value(x, y);
                if (bits < 8) {
                    // The leftmost pixel takes the highest bits. With 4 bits, x = 2 goes to byte 1
                    // shifted by 4 and x = 3 to the same byte shifted by 0. A value too large for
                    // its bits would spill into its neighbour.
                    row[size_t(x * bits / 8)] = char(row[size_t(x * bits / 8)] | v << (8 - bits - x * bits % 8));
                } else {
                    // Low byte first, so 0x112233 at 24 bits is stored as 33 22 11: blue, green,
                    // red. Bits above the depth are dropped.
                    for (int k = 0; k < bits / 8; ++k) row[size_t(x * bits / 8 + k)] = char(v >> (8 * k) & 0xFF);
                }
            }
            b += row;
        }
        if (clear) {
            // The mask has one bit a pixel and its own padding to four bytes: 16 pixels need 2
            // bytes and take 4. Its rows are written bottom-up whatever topDown says. Pixel x = 10
            // is bit 0x20 of byte 1.
            const int maskStride = (width + 31) / 32 * 4;
            for (int y = height - 1; y >= 0; --y) {
                std::string row(size_t(maskStride), '\0');
                for (int x = 0; x < width; ++x)
                    if (clear(x, y)) row[size_t(x / 8)] = char(row[size_t(x / 8)] | 0x80 >> (x % 8));
                b += row;
            }
        }
        return b;
    }
};

std::string bitmapFile(const Dib& d) {
    const std::string dib = d.bytes();
    const int stride = (d.width * d.bits + 31) / 32 * 4;
    std::string b = "BM";
    put32(b, std::uint32_t(14 + dib.size()));
    put32(b, 0);
    // The offset of the rows is counted back from the end, which takes in any header, masks and
    // palette: 7 x 5 at 24 bits gives 14 + 160 - 24 * 5 = 54. This holds only while the rows come
    // last, so for a Dib without `clear`.
    put32(b, std::uint32_t(14 + dib.size() - size_t(stride) * size_t(d.height)));
    return b + dib;
}

// An icon (type 1) or cursor (type 2) directory of one picture.
std::string iconFile(const std::string& image, int width, int height, int type = 1, int hotX = 0, int hotY = 0) {
    std::string b;
    put16(b, 0);
    put16(b, std::uint32_t(type));
    put16(b, 1);
    b += char(width);
    b += char(height);
    b += '\0';
    b += '\0';
    // The same two fields hold the hot spot in a cursor, and the planes and bits a pixel in an
    // icon. The 32 is written whatever depth the picture really has.
    put16(b, type == 2 ? std::uint32_t(hotX) : 1);
    put16(b, type == 2 ? std::uint32_t(hotY) : 32);
    put32(b, std::uint32_t(image.size()));
    // The picture starts right after the directory's 6 bytes and its single entry of 16.
    put32(b, 22);
    return b + image;
}

// The top byte stays 0, which at 32 bits means an alpha of 0 everywhere. Pixel (2, 3) gives 74,
// 153, 78, so 0x4A994E.
std::uint32_t rgb(int x, int y) { return std::uint32_t((x * 37) & 255) << 16 | std::uint32_t((y * 51) & 255) << 8 | std::uint32_t((x * y * 13) & 255); }
std::uint32_t packed555(int x, int y) { return std::uint32_t(x * 3 & 31) << 10 | std::uint32_t(y * 5 & 31) << 5 | std::uint32_t((x + y) & 31); }
// Green has six bits here, hence the 63 and the shift of 11 for red: pixel (2, 3) gives 6, 27, 5,
// so 0x3365.
std::uint32_t packed565(int x, int y) { return std::uint32_t(x * 3 & 31) << 11 | std::uint32_t(y * 9 & 63) << 5 | std::uint32_t((x + y) & 31); }
// From x = 9 the alpha passes 255 and only its low eight bits survive the shift: 90 + 180 = 270
// becomes 14.
std::uint32_t withAlpha(int x, int y) { return rgb(x, y) | std::uint32_t((x + y) % 3 == 0 ? 0 : 90 + 20 * x) << 24; }
// No colour occurs twice, so a wrongly read index shows up as a wrong colour.
const std::vector<std::uint32_t> kPalette = {0x000000, 0xFFFFFF, 0xC03020, 0x20A040, 0x3050D0, 0x808080, 0xD4D0C8, 0x101010,
                                             0xF0E000, 0x00FFFF, 0x7F007F, 0x654321, 0xABCDEF, 0x0F0F0F, 0xF00F0F, 0x123456};
auto index(int most) {
    // Indices stay below `most`, which therefore must not exceed the length of the palette: with
    // 5, pixel (2, 3) gives 21 % 5 = 1.
    return [most](int x, int y) { return std::uint32_t((x * 3 + y * 5) % most); };
}
bool holes(int x, int y) { return (x + 2 * y) % 5 == 0; }

TEST(Decoder, ReadsBitmapsAndIconsOfEveryDepthAsQtsReadersDo) {
    const std::vector<std::uint32_t> eight(kPalette.begin(), kPalette.end());
    // Most widths leave a row that needs padding, and 19 pixels of 1 bit or 11 of 4 bits even end
    // inside a byte. Where the fourth byte is padding it still varies, so a decoder that took it
    // for alpha would be found out.
    const struct {
        const char* what;
        Dib dib;
    } bitmaps[] = {
        {"24 bits, rows bottom-up, padded", {.width = 7, .height = 5, .value = rgb}},
        {"24 bits, rows top-down", {.width = 6, .height = 4, .topDown = true, .value = rgb}},
        {"32 bits, the fourth byte padding", {.bits = 32, .value = withAlpha}},
        {"16 bits of 5-5-5", {.bits = 16, .value = packed555}},
        {"16 bits of 5-6-5 by masks", {.bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}, .value = packed565}},
        {"32 bits with alpha by masks", {.width = 9, .height = 3, .bits = 32, .compression = 3, .header = 124,
                                         .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, .value = withAlpha}},
        {"1 bit of two colours", {.width = 19, .height = 6, .bits = 1, .palette = {0x102030, 0xF0E0D0}, .value = index(2)}},
        {"4 bits of fewer colours than sixteen", {.width = 11, .bits = 4, .palette = {kPalette.begin(), kPalette.begin() + 5}, .value = index(5)}},
        {"8 bits", {.width = 13, .bits = 8, .palette = eight, .value = index(16)}},
        {"the old OS/2 header", {.width = 5, .height = 3, .header = 12, .value = rgb}},
    };
    for (const auto& b : bitmaps) expectAsQt(b.what, bitmapFile(b.dib), "bmp");

    // The same picture with alphas of its own where the mask is: what an icon that has only its mask
    // shows (Qt's reader ignores the mask of an icon of 24 bits, and of one whose alphas are all zero).
    auto maskedAsAlpha = [](int w, int h) {
        // Alpha is 0 exactly where the mask is set and 255 elsewhere, so Qt finds alphas that are
        // not all zero and shows the holes by them.
        return iconFile(Dib{.width = w, .height = h, .bits = 32,
                            .value = [](int x, int y) { return rgb(x, y) | (holes(x, y) ? 0u : 0xFF000000u); },
                            .clear = holes}.bytes(), w, h);
    };
    const struct {
        const char* what;
        std::string file;
        // Left empty, the file itself is given to Qt. Otherwise Qt reads this one in its place,
        // while the decoder still gets `file`.
        std::string asQtReads = {};
    } icons[] = {
        {"icon of 32 bits with alpha", iconFile(Dib{.width = 16, .height = 16, .bits = 32, .value = withAlpha, .clear = holes}.bytes(), 16, 16)},
        {"icon of 32 bits whose alphas are all zero, see-through by its mask",
         iconFile(Dib{.width = 16, .height = 16, .bits = 32, .value = rgb, .clear = holes}.bytes(), 16, 16), maskedAsAlpha(16, 16)},
        {"icon of 8 bits and a mask",
         iconFile(Dib{.width = 16, .height = 16, .bits = 8, .palette = eight, .value = index(16), .clear = holes}.bytes(), 16, 16)},
        {"icon of 4 bits and a mask",
         iconFile(Dib{.width = 32, .height = 32, .bits = 4, .palette = eight, .value = index(16), .clear = holes}.bytes(), 32, 32)},
        {"icon of 24 bits and a mask", iconFile(Dib{.width = 8, .height = 8, .value = rgb, .clear = holes}.bytes(), 8, 8), maskedAsAlpha(8, 8)},
        {"icon holding a PNG", iconFile(encoded(sample(24, 24, true), "png"), 24, 24)},
    };
    for (const auto& i : icons) {
        if (i.asQtReads.empty()) {
            expectAsQt(i.what, i.file, "ico");
            continue;
        }
        SCOPED_TRACE(i.what);
        const auto ours = ui::decodePictureData(i.file);
        ASSERT_TRUE(ours.has_value());
        // holes() is true at (0, 0), so each of these pictures has a see-through pixel.
        EXPECT_FALSE(ours->opaque);
        EXPECT_EQ(difference(imageOf(*ours), readByQt(i.asQtReads, "ico")), 0);
    }
}

TEST(Decoder, APointerIsItsPictureAndItsHotSpot) {
    const std::string image = Dib{.width = 32, .height = 32, .bits = 32, .value = withAlpha, .clear = holes}.bytes();
    // 5 and 27 differ so that swapped coordinates are noticed. A hot spot outside the 32 x 32
    // picture is brought back to its last pixel: 40 and 300 both become 31.
    const struct {
        int x, y, wantX, wantY;
    } cases[] = {{5, 27, 5, 27}, {0, 0, 0, 0}, {31, 31, 31, 31}, {40, 300, 31, 31}};
    for (const auto& c : cases) {
        const auto cursor = ui::decodeCursorData(iconFile(image, 32, 32, 2, c.x, c.y));
        ASSERT_TRUE(cursor.has_value());
        EXPECT_EQ(cursor->hotX, c.wantX);
        EXPECT_EQ(cursor->hotY, c.wantY);
        // Qt gets the same picture bytes in an icon's directory; only the type and the hot spot
        // fields differ from the cursor.
        EXPECT_EQ(difference(imageOf(cursor->picture), readByQt(iconFile(image, 32, 32), "ico")), 0);
    }
    // An icon is no pointer, and a pointer is no picture.
    EXPECT_FALSE(ui::decodeCursorData(iconFile(image, 32, 32)).has_value());
    EXPECT_FALSE(ui::decodePictureData(iconFile(image, 32, 32, 2, 3, 3)).has_value());
}

TEST(Decoder, DamagedFilesAreNoPicture) {
    const std::string jpeg = encoded(sample(40, 30, false), "jpeg");
    const std::string png = encoded(sample(40, 30, true), "png");
    const std::string bmp = bitmapFile(Dib{.width = 7, .height = 5, .value = rgb});
    const std::string paletted = bitmapFile(Dib{.width = 13, .bits = 8, .palette = kPalette, .value = index(16)});
    const std::string icon = iconFile(Dib{.width = 16, .height = 16, .bits = 32, .value = withAlpha, .clear = holes}.bytes(), 16, 16);
    auto without = [](std::string bytes, const std::string& marker) {
        // The segment that starts with the marker, taken out by its length.
        const size_t at = bytes.find(marker);
        EXPECT_NE(at, std::string::npos);
        // A JPEG segment's length is stored high byte first and counts its own two bytes but not
        // the marker, hence the 2 added when erasing. The casts keep bytes from 0x80 up from
        // turning negative where char is signed.
        const size_t length = size_t(static_cast<unsigned char>(bytes[at + 2])) << 8 | static_cast<unsigned char>(bytes[at + 3]);
        return bytes.erase(at, 2 + length);
    };
    auto huge = [](std::string bytes) {
        // The frame header announces 60000 x 60000 pixels (14 GB) for the same few bytes of data.
        const size_t at = bytes.find("\xFF\xC0");
        EXPECT_NE(at, std::string::npos);
        // Marker, length and precision take 5 bytes, then come height and width of two bytes each,
        // high byte first: 0xEA60 is 60000.
        for (size_t i : {at + 5, at + 7}) {
            bytes[i] = char(0xEA);
            bytes[i + 1] = char(0x60);
        }
        return bytes;
    };
    auto changed = [](std::string bytes, const std::string& after, int by) {
        const size_t at = bytes.find(after);
        EXPECT_NE(at, std::string::npos);
        // Flips bits in the third byte after the chunk's name and leaves the stored checksum as it
        // was. After IHDR that is a byte of the width: 40 becomes 0x7F28, so 32552.
        bytes[at + after.size() + 2] = char(bytes[at + after.size() + 2] ^ by);
        return bytes;
    };
    auto overlongHuffman = [](std::string bytes) {
        // The first Huffman table's counts of codes of each length, all at 255: 4080 codes.
        const size_t at = bytes.find("\xFF\xC4");
        EXPECT_NE(at, std::string::npos);
        // The counts begin after the marker, the length and one byte naming the table. at() throws
        // if the file should end before them.
        for (size_t k = 0; k < 16; ++k) bytes.at(at + 5 + k) = char(0xFF);
        return bytes;
    };
    auto set32 = [](std::string bytes, size_t at, std::uint32_t v) {
        std::string word;
        put32(word, v);
        // Overwrites in place, so the file keeps its length. The offsets count from the start of
        // the file: in a bitmap 10 is where the rows begin, 14 the header's length, 18 and 22 the
        // width and height, 30 the compression and 46 the number of colours; in an icon 18 is
        // where its picture begins.
        return bytes.replace(at, 4, word);
    };
    auto set16 = [](std::string bytes, size_t at, std::uint32_t v) {
        std::string word;
        put16(word, v);
        return bytes.replace(at, 2, word);
    };
    // Signatures with zero bytes in them are built with their length, as the literal alone would
    // end at the first zero.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2)},
        {"JPEG without its quantization tables", without(jpeg, "\xFF\xDB")},
        {"JPEG without its frame header", without(jpeg, "\xFF\xC0")},
        {"JPEG that announces a picture of 14 GB", huge(jpeg)},
        {"JPEG whose Huffman table holds more codes than a table can", overlongHuffman(jpeg)},
        {"JPEG of two frames", [&] {
             // The frame header once more, before the first scan.
             const size_t at = jpeg.find("\xFF\xC0");
             const size_t length = size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
             std::string twice = jpeg;
             // Inserting the copy at the header's own place puts the two directly after one
             // another.
             return twice.insert(at, jpeg.substr(at, 2 + length));
         }()},
        {"PNG cut short", png.substr(0, png.size() - 20)},
        {"PNG whose pixel data fails its checksum", changed(png, "IDAT", 0x55)},
        {"PNG with a damaged header", changed(png, "IHDR", 0x7F)},
        {"nothing but the JPEG signature", std::string("\xFF\xD8\xFF", 3)},
        {"nothing but the PNG signature", std::string("\x89PNG\r\n\x1A\n", 8)},
        {"bitmap cut short", bmp.substr(0, bmp.size() - 3)},
        {"bitmap whose rows begin past its end", set32(bmp, 10, 0xFFFFFF00u)},
        {"bitmap of 70000 x 70000 pixels", set32(set32(bmp, 18, 70000), 22, 70000)},
        {"bitmap of no width", set32(bmp, 18, 0)},
        {"bitmap of a negative width", set32(bmp, 18, 0xFFFFFFF0u)},
        {"bitmap of 7 bits a pixel", set16(bmp, 28, 7)},
        {"bitmap coded by runs", set32(paletted, 30, 1)},
        {"bitmap whose palette runs past its end", set32(bmp.substr(0, 60), 46, 200)},
        {"bitmap whose header is longer than the file", set32(bmp, 14, 4000)},
        {"nothing but the bitmap signature", "BM"},
        {"icon cut short", icon.substr(0, icon.size() / 2)},
        {"icon whose picture lies past its end", set32(icon, 18, 0x7FFFFFFF)},
        {"icon of no pictures", set16(icon, 4, 0)},
        {"icon of an odd height", set32(icon, 22 + 8, 33)},
        {"icon whose picture is a damaged PNG", iconFile(changed(png, "IDAT", 0x55), 40, 30)},
        {"nothing but the icon signature", std::string("\0\0\1\0", 4)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ui::decodePictureData(c.bytes).has_value()) << c.what;
        // Icons are known by their first four bytes. With the type changed to 2 the same damage
        // also goes through the cursor reader, which would otherwise refuse the file for being an
        // icon.
        if (c.bytes.substr(0, 4) == std::string("\0\0\1\0", 4)) {
            std::string asCursor = c.bytes;
            asCursor[2] = 2;
            EXPECT_FALSE(ui::decodeCursorData(asCursor).has_value()) << c.what << ", as a pointer";
        }
    }
}

}  // namespace
