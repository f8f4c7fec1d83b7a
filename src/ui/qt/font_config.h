// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own font configuration.
#pragma once

namespace ui::qt {

// The windows are drawn to the pixel in one face: "Sans" is DejaVu Sans (the face Debian installs
// with its font configuration), else Liberation Sans or Noto Sans, antialiased with slight hinting.
// The game sets this up as the font configuration of its process before the toolkit reads one: it
// looks in the system's font folders and uses the system's font caches, but reads none of the
// system's fifty-odd settings files, which took a good part of the start-up. When none of those
// faces is installed, nothing is changed and the system's configuration is read as usual.
// Returns whether the game's configuration is in use.
bool useGameFontConfiguration();

}  // namespace ui::qt
