// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one manifest entry: its layers in order, or the marked placeholder while it has none.
#pragma once

#include <QImage>
#include <QString>
#include <set>

#include "manifest.h"

namespace assetc {

// The placeholder's tag: a 4 x 4 magenta square at the top-left corner with a 4 x 4 green one to
// its right. Finished pictures never start with it, so a check can tell the two apart.
void drawPlaceholder(QImage& image, const QString& name);

// Renders the entry at its size; on a fault (a drawing that cannot be read) sets error. The texts
// of the entry's words are swapped in its drawings; the lines of the manifest whose text was
// found are added to wordsUsed when given.
QImage renderEntry(const Entry& entry, const QString& assetsDir, QString& error, std::set<int>* wordsUsed = nullptr);

// A drawing's source with each text element that holds exactly a text of words holding its
// translation instead; the manifest lines of the texts found are added to used.
QByteArray swapWords(const QByteArray& svg, const std::vector<Words>& words, std::set<int>& used);

// The texts of the language editions that no drawing of their entries holds (a text mistyped, or
// one taken out of its drawing), given the manifest lines renderEntry found.
std::vector<Words> wordsNotFound(const std::vector<Entry>& entries, const std::set<int>& found);

// Card face n of the deck, 0..52, drawn into the whole image.
void drawCard(QImage& image, int n);

}  // namespace assetc
