// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a picture or music file holds all that its own structure announces. A file cut short
// (by a failed copy, a full disk, an interrupted download) often still decodes in part: a JPEG
// reader fills the missing rows with grey, a bitmap reader leaves them black, a MIDI player plays
// the tracks up to the cut. The game reports such a file as unreadable instead of showing half of it.
#pragma once

#include <string_view>

namespace ui {

// A JPEG, a PNG (each chunk whole and matching its checksum), a Windows bitmap, or an icon or
// cursor file; any other kind of file counts as complete
// here and is left to its decoder.
bool pictureComplete(std::string_view bytes);

// A Standard MIDI File: the header chunk and as many track chunks as it announces, each whole.
bool midiComplete(std::string_view bytes);

}  // namespace ui
