// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the rendered pictures in the formats the game reads.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

namespace assetc {

QByteArray jpegBytes(const QImage& image, bool placeholder);
QByteArray bitmapBytes(const QImage& image);
QByteArray pngBytes(const QImage& image);
// A design picture's pixels ready to draw (see ui/design.h): 0xFFRRGGBB where the picture is opaque
// throughout (opaque is then set), otherwise premultiplied 0xAARRGGBB.
QByteArray readyPixels(const QImage& image, bool& opaque);
// A Windows icon with one 32-bit image and its mask.
QByteArray iconBytes(const QImage& image);
// A Windows pointer: the icon directory of type 2 whose entry holds the hot spot.
QByteArray cursorBytes(const QImage& image, QPoint hotSpot);

// Writes the file only when its bytes differ, so that an unchanged picture keeps its time stamp.
bool writeIfChanged(const QString& path, const QByteArray& bytes, QString& error);

}  // namespace assetc
