// SPDX-License-Identifier: GPL-3.0-or-later
#include "writers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace assetc {

namespace {

// Encodes in memory, so the caller can compare the bytes with a file before touching it. A
// negative quality leaves the encoder's default. A failed write gives an empty array, which
// writeIfChanged reports as an error.
QByteArray viaWriter(const QImage& image, const char* format, int quality = -1, const QString& comment = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!comment.isEmpty()) writer.setText("Comment", comment);
    if (!writer.write(image)) return {};
    return bytes;
}

// Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12.
void put16(QByteArray& b, unsigned v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// The device-independent bitmap of an icon entry: a BITMAPINFOHEADER of twice the height, the
// colour rows bottom-up in 32-bit BGRA, then the 1-bit mask rows (set where transparent), each
// padded to four bytes.
QByteArray iconImage(const QImage& source) {
    // Straight, not premultiplied, alpha: the loops below read each row as QRgb and store its
    // colours unchanged.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // One bit a pixel, rounded up to whole 32-bit words: a width of 32 takes 4 bytes, 33 takes 8.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray b;
    put32(b, 40);
    put32(b, quint32(w));
    put32(b, quint32(h * 2));
    put16(b, 1);   // planes
    put16(b, 32);  // bits per pixel
    put32(b, 0);   // no compression
    // Both bitmaps together: for 32 x 32 that is 4096 bytes of colour and 128 of mask, 4224 in
    // all.
    put32(b, quint32(w * h * 4 + maskStride * h));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            b.append(char(qBlue(p)));
            b.append(char(qGreen(p)));
            b.append(char(qRed(p)));
            b.append(char(qAlpha(p)));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Alpha 127 counts as
        // transparent, 128 as opaque.
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) < 128) mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        b.append(mask);
    }
    return b;
}

// Builds a whole one-image file: a 6-byte header, a 16-byte entry, then the bitmap. Icons and
// pointers differ only in the type and the two fields passed in.
QByteArray directory(const QImage& image, unsigned type, unsigned field1, unsigned field2) {
    const QByteArray dib = iconImage(image);
    QByteArray b;
    put16(b, 0);
    put16(b, type);
    put16(b, 1);
    // The size has a single byte, in which 0 stands for 256.
    b.append(char(image.width() >= 256 ? 0 : image.width()));
    b.append(char(image.height() >= 256 ? 0 : image.height()));
    b.append(char(0));  // no palette
    b.append(char(0));
    put16(b, field1);  // icon: planes; pointer: hot spot x
    put16(b, field2);  // icon: bits per pixel; pointer: hot spot y
    put32(b, quint32(dib.size()));
    // Where the bitmap starts, 6 + 16 bytes in; it must change if anything is added before it.
    put32(b, 22);
    b.append(dib);
    return b;
}

}  // namespace

QByteArray jpegBytes(const QImage& image, bool placeholder) {
    return viaWriter(image.convertToFormat(QImage::Format_RGB32), "jpg", 92,
                     placeholder ? QStringLiteral("druven placeholder") : QString());
}

QByteArray bitmapBytes(const QImage& image) { return viaWriter(image.convertToFormat(QImage::Format_RGB32), "bmp"); }

QByteArray pngBytes(const QImage& image) { return viaWriter(image, "png"); }

QByteArray readyPixels(const QImage& image, bool& opaque) {
    QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The scan stops at the first pixel that is not fully opaque.
    opaque = true;
    for (int y = 0; y < pixels.height() && opaque; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width() && opaque; ++x) opaque = qAlpha(row[x]) == 255;
    }
    // Every alpha is 255 here, so the change of format leaves the colours as they are.
    if (opaque) pixels = pixels.convertToFormat(QImage::Format_RGB32);
    // Four bytes a pixel leave no padding at the ends of the rows.
    return QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
}

QByteArray iconBytes(const QImage& image) { return directory(image, 1, 1, 32); }

QByteArray cursorBytes(const QImage& image, QPoint hotSpot) {
    return directory(image, 2, unsigned(hotSpot.x()), unsigned(hotSpot.y()));
}

bool writeIfChanged(const QString& path, const QByteArray& bytes, QString& error) {
    if (bytes.isEmpty()) {
        error = "nothing encoded for " + path;
        return false;
    }
    QFile old(path);
    // A missing or unreadable file falls through and is written anew.
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes) return true;
    old.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The bytes go to a temporary file that replaces the old one only on commit, so a failed write
    // leaves the earlier picture whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assetc
