// SPDX-License-Identifier: GPL-3.0-or-later
// The one function of the module druven-shot.so: draws every shown window of the game at its place,
// as the Qt backend paints them, into a PNG file; false when the file cannot be written.
#pragma once

namespace ui {
class App;
class GameFiles;
}  // namespace ui

namespace replay {

// The painter is a module with its own copy of the file lookup: it is told the language folder.
using DrawScreen = bool (*)(const ui::App& app, const ui::GameFiles& files, const char* languageFolder,
                            const char* pngFile);
inline constexpr const char* kDrawScreen = "druven_draw_screen";

}  // namespace replay
