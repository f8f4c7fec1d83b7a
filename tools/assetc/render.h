// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one manifest entry: its layers in order, or the marked placeholder while it has none.
#pragma once

#include <QImage>
#include <QString>

#include "manifest.h"

namespace assetc {

// The placeholder's tag: a 4 x 4 magenta square at the top-left corner with a 4 x 4 green one to
// its right. Finished pictures never start with it, so a check can tell the two apart.
void drawPlaceholder(QImage& image, const QString& name);

// Renders the entry at its size; on a fault (a drawing that cannot be read) sets error.
QImage renderEntry(const Entry& entry, const QString& assetsDir, QString& error);

// Card face n of the deck, 0..52, drawn into the whole image.
void drawCard(QImage& image, int n);

}  // namespace assetc
