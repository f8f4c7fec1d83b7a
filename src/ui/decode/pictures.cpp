#include "ui/decode/pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#include <png.h>

#include "ui/decode/complete.h"
#include "ui/files.h"

namespace ui {

namespace {

// The kind of picture its first bytes announce, as Qt names its reader; empty for any other kind.
const char* formatOf(std::string_view b) {
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("\xFF\xD8\xFF")) return "jpeg";
    if (starts("\x89PNG\r\n\x1A\n")) return "png";
    if (starts("BM")) return "bmp";
    if (starts(std::string_view("\0\0\1\0", 4))) return "ico";
    return "";
}

// The largest picture decoded, as Qt's readers limit it (256 MB of pixels): a damaged or foreign
// file may announce any size in a few bytes.
bool tooLarge(std::uint64_t width, std::uint64_t height) { return width * height * 4 > 256u * 1024 * 1024; }

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back out of
// the decoding. Warnings (damaged data within a complete file) are let pass, as Qt's reader does.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};

[[noreturn]] void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }
void jpegSilent(j_common_ptr) {}

// Decodes into image, straight in the layout Qt draws fastest; false where libjpeg gave up. Keeps
// nothing of its own across the jump back (the picture lives with the caller). Colour spaces other
// than grey, RGB and YCbCr (a CMYK print file) are left to Qt's reader.
bool readJpeg(jpeg_decompress_struct& info, JpegErrors& errors, std::string_view bytes, QImage& image, bool& leftToQt) {
    if (setjmp(errors.back)) return false;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_RGB &&
        info.jpeg_color_space != JCS_YCbCr) {
        leftToQt = true;
        return false;
    }
    if (tooLarge(info.image_width, info.image_height)) return false;
    info.out_color_space = JCS_EXT_BGRA;  // QImage::Format_RGB32 in memory, alpha 0xFF
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull()) return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

std::optional<QImage> decodeJpeg(std::string_view bytes, bool& leftToQt) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFailed;
    errors.mgr.output_message = jpegSilent;
    jpeg_create_decompress(&info);
    QImage image;
    const bool ok = readJpeg(info, errors, bytes, image, leftToQt);
    jpeg_destroy_decompress(&info);
    if (!ok) return std::nullopt;
    return image;
}

// Decodes eight-bit PNG files (those of the window design among them) into QImage::Format_ARGB32;
// deeper ones, which libpng's simple reader would take for linear light, are left to Qt's reader.
std::optional<QImage> decodePng(std::string_view bytes, bool& leftToQt) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    if (tooLarge(png.width, png.height)) {
        png_image_free(&png);
        return std::nullopt;
    }
    if (png.format & PNG_FORMAT_FLAG_LINEAR) {
        png_image_free(&png);
        leftToQt = true;
        return std::nullopt;
    }
    png.format = PNG_FORMAT_BGRA;  // QImage::Format_ARGB32 in memory
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return std::nullopt;
    }
    // On failure as on success the reader frees what it holds.
    if (!png_image_finish_read(&png, nullptr, image.bits(), int(image.bytesPerLine()), nullptr)) return std::nullopt;
    return image;
}

std::optional<QImage> decodeWithQt(std::string_view bytes, const char* format) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Naming the kind spares Qt from asking every picture plugin it has (each loaded for the
    // question, the SVG one with its library) whether it reads the file; a file of a kind not named
    // here is still read if Qt recognizes it by its contents.
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(*format == 0);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

unsigned le16(const QByteArray& b, int at) {
    return unsigned(static_cast<unsigned char>(b[at])) | unsigned(static_cast<unsigned char>(b[at + 1])) << 8;
}

}  // namespace

std::optional<QImage> decodePictureData(std::string_view bytes) {
    // A file cut short is not shown in part.
    if (bytes.empty() || !pictureComplete(bytes)) return std::nullopt;
    const std::string_view format = formatOf(bytes);
    bool leftToQt = false;
    std::optional<QImage> image;
    if (format == "jpeg")
        image = decodeJpeg(bytes, leftToQt);
    else if (format == "png")
        image = decodePng(bytes, leftToQt);
    else
        leftToQt = true;
    return leftToQt ? decodeWithQt(bytes, format.data()) : image;
}

std::optional<QImage> decodePicture(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return decodePictureData(*bytes);
}

std::optional<QImage> decodeDesignPicture(const DesignPicture& d) {
    if (d.kind == DesignData::Png) return decodePictureData(std::string_view(reinterpret_cast<const char*>(d.data), d.size));
    if (d.width <= 0 || d.height <= 0 || d.size != std::size_t(d.width) * std::size_t(d.height) * 4) return std::nullopt;
    const auto format = d.kind == DesignData::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    return QImage(d.data, d.width, d.height, qsizetype(d.width) * 4, format);
}

bool decodedWithoutPlugins(std::string_view bytes) {
    const std::string_view format = formatOf(bytes);
    return format == "jpeg" || format == "png";
}

std::optional<CursorImage> decodeCursor(const std::filesystem::path& path) {
    auto raw = readWholeFile(path);
    if (!raw || raw->size() < 22) return std::nullopt;
    QByteArray bytes(raw->data(), qsizetype(raw->size()));
    // ICONDIR: reserved 0, type 2 (cursor), count >= 1; the first ICONDIRENTRY holds the hot spot
    // where an icon keeps its planes and bit count.
    if (le16(bytes, 0) != 0 || le16(bytes, 2) != 2 || le16(bytes, 4) < 1) return std::nullopt;
    const QPoint hot(int(le16(bytes, 10)), int(le16(bytes, 12)));
    // Qt's icon reader takes the same directory read as an icon.
    QByteArray asIcon = bytes;
    asIcon[2] = 1;
    asIcon[10] = 1;
    asIcon[11] = 0;
    asIcon[12] = 32;
    asIcon[13] = 0;
    auto image = decodePictureData(std::string_view(asIcon.constData(), size_t(asIcon.size())));
    if (!image) return std::nullopt;
    const QPoint clamped(std::clamp(hot.x(), 0, image->width() - 1), std::clamp(hot.y(), 0, image->height() - 1));
    return CursorImage{*image, clamped};
}

}  // namespace ui
