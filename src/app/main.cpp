// SPDX-License-Identifier: GPL-3.0-or-later
// DRUVEN 2002: the game on real windows.
#include "app/game_main.h"

int main(int argc, char** argv) { return app::runGame(argc, argv); }
