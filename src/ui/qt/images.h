// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's pictures as the Qt backend draws them.
#pragma once

#include <QCursor>
#include <QImage>
#include <optional>

#include "ui/decode/pictures.h"
#include "ui/design.h"

namespace ui::qt {

// The picture's own pixels, kept without an alpha channel when it is opaque throughout (it draws
// faster, and what lies wholly beneath it need not be drawn at all) and premultiplied, as the
// painter draws it, when it has see-through parts.
std::optional<QImage> toImage(std::optional<Picture> picture);

// A picture of the window design: its PNG bytes decoded, or its ready pixels taken as they stand
// (the picture then shares the program's own copy of them); empty when they do not make a picture.
std::optional<QImage> designImage(const DesignPicture& picture);

// A pointer from a .cur file, with its hot spot; empty when the file does not decode.
std::optional<QCursor> toCursor(std::optional<Cursor> cursor);

}  // namespace ui::qt
