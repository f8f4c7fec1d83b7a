// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a picture or music file holds all that its own structure announces. A file cut short
// (by a failed copy, a full disk, an interrupted download) often still decodes in part: a JPEG
// reader fills the missing rows with grey, a bitmap reader leaves them black, a MIDI player plays
// the tracks up to the cut. The game reports such a file as unreadable instead of showing half of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace ui {

// A JPEG, a PNG (each chunk whole and matching its checksum), a Windows bitmap, or an icon or
// cursor file; any other kind of file counts as complete
// here and is left to its decoder.
bool pictureComplete(std::string_view bytes);

// How the walk of a JPEG's marker segments ended: at its end-of-image marker, at the end of the
// bytes (a file cut short), or at something no JPEG holds (or where `each` refused a segment).
enum class JpegWalk { Ended, CutShort, Broken };

// Walks the marker segments of a JPEG from after its start-of-image marker by their lengths, calling
// `each` with each segment's marker and its contents (markers without a length are passed over); the
// entropy-coded data after each start of scan is passed over up to the next marker (a 0xFF there is
// followed by 0x00, is a fill byte, or is a restart marker, unless it is a marker).
JpegWalk walkJpeg(std::string_view bytes, const std::function<bool(std::uint32_t marker, std::string_view segment)>& each);

// A Standard MIDI File: the header chunk and as many track chunks as it announces, each whole.
bool midiComplete(std::string_view bytes);

}  // namespace ui
