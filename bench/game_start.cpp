// SPDX-License-Identifier: GPL-3.0-or-later
// The game, built from the game binary's own code, ending at the first paint of its main menu.
#include <unistd.h>

#include <cstdio>

#include "app/game_main.h"
#include "shell/program.h"
#include "ui/component.h"
#include "ui/qt/qt_backend.h"

int main(int argc, char** argv) {
    return app::runGame(argc, argv, [](ui::qt::QtBackend& backend, Program&) {
        backend.onPainted = [](const ui::Form& form) {
            if (form.name != "Form5") return;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            ::_exit(0);
        };
    });
}
