#include "ui/decode/pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>

#include "ui/decode/complete.h"
#include "ui/files.h"

namespace ui {

namespace {

std::optional<QImage> decodeBytes(const QByteArray& bytes) {
    // A file cut short is not shown in part.
    if (!pictureComplete(std::string_view(bytes.constData(), size_t(bytes.size())))) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

unsigned le16(const QByteArray& b, int at) {
    return unsigned(static_cast<unsigned char>(b[at])) | unsigned(static_cast<unsigned char>(b[at + 1])) << 8;
}

}  // namespace

std::optional<QImage> decodePicture(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    return decodeBytes(QByteArray(bytes->data(), qsizetype(bytes->size())));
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
    auto image = decodeBytes(asIcon);
    if (!image) return std::nullopt;
    const QPoint clamped(std::clamp(hot.x(), 0, image->width() - 1), std::clamp(hot.y(), 0, image->height() - 1));
    return CursorImage{*image, clamped};
}

}  // namespace ui
