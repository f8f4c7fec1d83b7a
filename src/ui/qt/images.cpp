// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/images.h"

#include <QPixmap>
#include <QRgb>
#include <cstdint>
#include <cstdlib>

namespace ui::qt {

std::optional<QImage> toImage(std::optional<Picture> picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0) return std::nullopt;
    // The image takes the pixels over without copying them; a picture with see-through parts is
    // premultiplied where it lies, as Qt would do it into a copy.
    if (!picture->opaque)
        for (std::uint32_t& v : picture->pixels) v = qPremultiply(v);
    std::uint32_t* pixels = picture->pixels.release();
    QImage image(reinterpret_cast<uchar*>(pixels), picture->width, picture->height, qsizetype(picture->width) * 4,
                 picture->opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                 [](void* p) { std::free(p); }, pixels);
    if (image.isNull()) {
        std::free(pixels);
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> designImage(const DesignPicture& d) {
    if (d.kind == DesignData::Png)
        return toImage(decodePictureData(std::string_view(reinterpret_cast<const char*>(d.data), d.size)));
    if (d.width <= 0 || d.height <= 0 || d.size != std::size_t(d.width) * std::size_t(d.height) * 4) return std::nullopt;
    const auto format = d.kind == DesignData::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    return QImage(d.data, d.width, d.height, qsizetype(d.width) * 4, format);
}

std::optional<QCursor> toCursor(std::optional<Cursor> cursor) {
    if (!cursor) return std::nullopt;
    const int x = cursor->hotX, y = cursor->hotY;
    auto image = toImage(std::move(cursor->picture));
    if (!image) return std::nullopt;
    return QCursor(QPixmap::fromImage(*image), x, y);
}

}  // namespace ui::qt
