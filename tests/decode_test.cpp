// The picture decoder reads JPEG and PNG files itself (with libjpeg and libpng, so that the first
// pictures can be decoded while Qt is still starting) and every other kind through Qt's readers.
// What it reads itself must come out exactly as Qt's readers give it; a damaged file comes out as
// no picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/decode/pictures.h"
#include "ui/design.h"
#include "ui/files.h"

namespace {

const std::filesystem::path kRoot = DRUVEN_RUNTIME_DIR;

std::string encoded(const QImage& image, const char* format, int quality = -1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return buffer.data().toStdString();
}

QImage readByQt(const std::string& bytes, const char* format) {
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

// A picture with smooth colour changes, some hard edges and, where asked, see-through parts.
QImage sample(int w, int h, bool alpha) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255,
                                     alpha ? ((x + y) % 9 == 0 ? 0 : 128 + (x & 127)) : 255));
    return img;
}

void expectSameAsQt(const std::string& name, const std::string& bytes, const char* format, QImage::Format as) {
    SCOPED_TRACE(name);
    const auto ours = ui::decodePictureData(bytes);
    const QImage theirs = readByQt(bytes, format);
    ASSERT_FALSE(theirs.isNull());
    ASSERT_TRUE(ours.has_value());
    EXPECT_TRUE(ours->convertToFormat(as) == theirs.convertToFormat(as));
}

TEST(Decoder, ReadsTheGamesJpegAndPngFilesAsQtsReadersDo) {
    int jpegs = 0;
    for (const char* folder : {"pict", "cards"})
        for (const auto& entry : std::filesystem::directory_iterator(kRoot / folder)) {
            if (entry.path().extension() != ".jpg") continue;
            expectSameAsQt(entry.path().string(), *ui::readWholeFile(entry.path()), "jpeg", QImage::Format_RGB32);
            ++jpegs;
        }
    EXPECT_GT(jpegs, 60);
    // The pictures of the window design, compiled into the program as PNG.
    for (const char* name : {"corr", "devka1", "Image2", "Image5", "SpeedButton1", "shoko"}) {
        const ui::DesignPicture* d = ui::findDesignPicture(name);
        ASSERT_NE(d, nullptr) << name;
        expectSameAsQt(name, std::string(reinterpret_cast<const char*>(d->data), d->size), "png", QImage::Format_ARGB32);
    }
}

TEST(Decoder, ReadsOtherKindsOfJpegAndPngAsQtsReadersDo) {
    const QImage colours = sample(61, 37, false);
    expectSameAsQt("grey JPEG", encoded(colours.convertToFormat(QImage::Format_Grayscale8), "jpeg"), "jpeg", QImage::Format_RGB32);
    expectSameAsQt("JPEG of low quality", encoded(colours, "jpeg", 10), "jpeg", QImage::Format_RGB32);
    expectSameAsQt("progressive JPEG", [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        EXPECT_TRUE(writer.write(colours));
        return buffer.data().toStdString();
    }(), "jpeg", QImage::Format_RGB32);
    expectSameAsQt("PNG with see-through parts", encoded(sample(33, 20, true), "png"), "png", QImage::Format_ARGB32);
    expectSameAsQt("opaque PNG", encoded(colours.convertToFormat(QImage::Format_RGB32), "png"), "png", QImage::Format_ARGB32);
    expectSameAsQt("PNG with a palette", encoded(colours.convertToFormat(QImage::Format_Indexed8), "png"), "png", QImage::Format_ARGB32);
    expectSameAsQt("grey PNG", encoded(colours.convertToFormat(QImage::Format_Grayscale8), "png"), "png", QImage::Format_ARGB32);
    // Sixteen bits a channel go to Qt's reader.
    expectSameAsQt("deep PNG", encoded(colours.convertToFormat(QImage::Format_RGBA64), "png"), "png", QImage::Format_ARGB32);
}

TEST(Decoder, DamagedJpegAndPngFilesAreNoPicture) {
    const std::string jpeg = encoded(sample(40, 30, false), "jpeg");
    const std::string png = encoded(sample(40, 30, true), "png");
    auto without = [](std::string bytes, const std::string& marker) {
        // The segment that starts with the marker, taken out by its length.
        const size_t at = bytes.find(marker);
        EXPECT_NE(at, std::string::npos);
        const size_t length = size_t(static_cast<unsigned char>(bytes[at + 2])) << 8 | static_cast<unsigned char>(bytes[at + 3]);
        return bytes.erase(at, 2 + length);
    };
    auto huge = [](std::string bytes) {
        // The frame header announces 60000 x 60000 pixels (14 GB) for the same few bytes of data.
        const size_t at = bytes.find("\xFF\xC0");
        EXPECT_NE(at, std::string::npos);
        for (size_t i : {at + 5, at + 7}) {
            bytes[i] = char(0xEA);
            bytes[i + 1] = char(0x60);
        }
        return bytes;
    };
    auto changed = [](std::string bytes, const std::string& after, int by) {
        const size_t at = bytes.find(after);
        EXPECT_NE(at, std::string::npos);
        bytes[at + after.size() + 2] = char(bytes[at + after.size() + 2] ^ by);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2)},
        {"JPEG without its quantization tables", without(jpeg, "\xFF\xDB")},
        {"JPEG without its frame header", without(jpeg, "\xFF\xC0")},
        {"JPEG that announces a picture of 14 GB", huge(jpeg)},
        {"PNG cut short", png.substr(0, png.size() - 20)},
        {"PNG whose pixel data fails its checksum", changed(png, "IDAT", 0x55)},
        {"PNG with a damaged header", changed(png, "IHDR", 0x7F)},
        {"nothing but the JPEG signature", std::string("\xFF\xD8\xFF", 3)},
        {"nothing but the PNG signature", std::string("\x89PNG\r\n\x1A\n", 8)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ui::decodePictureData(c.bytes).has_value()) << c.what;
}

}  // namespace
