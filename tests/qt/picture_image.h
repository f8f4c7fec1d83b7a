// SPDX-License-Identifier: GPL-3.0-or-later
// A decoded picture looked at through Qt: a copy of its pixels as a QImage, straight alpha.
#pragma once

#include <QImage>

#include "ui/decode/pictures.h"

inline QImage imageOf(const ui::Picture& p) {
    return QImage(reinterpret_cast<const uchar*>(p.pixels.data()), p.width, p.height, qsizetype(p.width) * 4,
                  QImage::Format_ARGB32)
        .copy();
}
