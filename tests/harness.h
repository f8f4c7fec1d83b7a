// SPDX-License-Identifier: GPL-3.0-or-later
// A game on the headless backend for unit tests: the five windows over a virtual clock, the
// runtime tree of the build, and a scratch folder for the saved game.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game.h"
#include "scratch_dir.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "ui/headless/headless_backend.h"

namespace test {

struct Game {
    explicit Game(std::filesystem::path root = DRUVEN_RUNTIME_DIR, bool start = true)
        : saveDir(scratchDir()), backend(std::move(root), saveDir), program(backend) {
        backend.attach(program.app);
        if (start) program.start();
    }
    ~Game() {
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
    }

    std::filesystem::path saveDir;
    ui::HeadlessBackend backend;
    Program program;

    TForm1& f1() { return *program.windows.Form1; }
    core::GameState& s() { return f1().state; }
    ui::App& app() { return program.app; }

    ui::Component& c(const std::string& name) {
        ui::Component* comp = f1().find(name);
        if (!comp) throw std::runtime_error("no component " + name);
        return *comp;
    }
    // A press at the centre of a Form1 component, reaching whatever lies topmost there.
    void click(const std::string& name, ui::MouseButton b = ui::MouseButton::Left) {
        ui::Component& comp = c(name);
        app().mouseDown(f1(), comp.absLeft() + comp.width / 2, comp.absTop() + comp.height / 2, b);
    }
    void press(ui::Component& comp) { app().press(comp); }
    void type(const std::string& text) {
        for (char ch : text) app().key(f1(), std::string(1, ch));
    }
    void wait(long long ms) { backend.advance(ms); }
    // Past the main menu into the ground-floor corridor.
    void newGame() { app().press(*program.windows.Form5->Button1); }
    std::string status() const {
        const TForm1& f = *program.windows.Form1;
        return f.Label1->caption() + "|" + f.Label2->caption() + "|" + f.Label3->caption();
    }
};

}  // namespace test
