// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/images.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QPixmap>
#include <QRgb>
#include <cstdint>
#include <cstdlib>

namespace ui::qt {

namespace {

// The read-only part of a loaded program file that holds an address range.
struct Segment {
    std::uintptr_t from = 0, to = 0;
};

int findSegment(dl_phdr_info* info, size_t, void* data) {
    auto* want = static_cast<Segment*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W)) continue;
        const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr, to = from + ph.p_memsz;
        if (want->from >= from && want->to <= to) {
            *want = {from, to};
            return 1;
        }
    }
    return 0;
}

// Once a design picture's PNG bytes are decoded, the pages of the program's read-only data that hold
// them go back to the system, and with them those of every other design picture the system brought
// in beside them (it maps a file's pages in large runs, hundreds of kilobytes around each one read).
// They are the program file's own unchanged pages: whatever is read there later (the ready pixels
// of a picture being drawn, another picture decoded) is read again from the file, as it was the
// first time. Bytes that lie in no read-only part of a loaded program file are left alone.
void releaseDesignBytes(const unsigned char* data, std::size_t size) {
    if (!data || !size) return;
    Segment segment{std::uintptr_t(data), std::uintptr_t(data) + size};
    if (!::dl_iterate_phdr(findSegment, &segment)) return;
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (segment.from + page - 1) / page * page;
    const std::uintptr_t to = segment.to / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace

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
    if (d.kind == DesignData::Png) {
        auto image = toImage(decodePictureData(std::string_view(reinterpret_cast<const char*>(d.data), d.size)));
        releaseDesignBytes(d.data, d.size);
        return image;
    }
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
