// SPDX-License-Identifier: GPL-3.0-or-later
// Running the game on the Qt backend: the game folder is the executable's folder, the save location
// the one for that folder. The game binary and the start-up benchmark share this.
#pragma once

#include <functional>

class Program;

namespace ui::qt {
class QtBackend;
}

namespace app {

// Runs the game until it ends; `prepare`, when given, sees the backend and the program before the
// program starts (the start-up benchmark ends the run at the first paint of the main menu).
int runGame(int argc, char** argv, const std::function<void(ui::qt::QtBackend&, Program&)>& prepare = {});

}  // namespace app
