// SPDX-License-Identifier: GPL-3.0-or-later
// The program: the five windows created in their order over one backend.
#pragma once

#include <memory>

#include "conversations/conversation_window.h"
#include "core/game.h"
#include "shell/main_menu.h"
#include "side/card_game.h"
#include "side/hidden_options.h"
#include "ui/app.h"

class Program {
public:
    // The windows are placed on a screen of the given size (the desktop's, on a real screen);
    // without one, on the App's standard screen.
    explicit Program(ui::Backend& backend, int screenWidth = 0, int screenHeight = 0);

    ui::App app;
    Windows windows;
    // The program's title, as the system shows it for the running program.
    static constexpr const char* title = "DRUVEN2002";

    TForm1& form1() { return *windows.Form1; }

    // Shows the main window; its first activation opens the main menu.
    void start() { app.start(); }

private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm4> form4_;
};
