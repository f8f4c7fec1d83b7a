// SPDX-License-Identifier: GPL-3.0-or-later
// A game on the headless backend for the tests of the corridors and the classroom: a scratch game
// folder holding the runtime tree of the build (pictures the build has not drawn yet are filled in
// with plain ones of the same names), a scratch save folder, and the program started with NEW.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "picture_file.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "ui/headless/headless_backend.h"

namespace world_test {

namespace fs = std::filesystem;

inline void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The picture, icon and pointer files the corridors and the classroom load.
inline std::vector<std::string> gamePictureNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 14; ++i) names.push_back("pict" + std::to_string(i) + ".jpg");
    for (const char* n : {"picta.jpg", "pictb.jpg", "pictc.jpg", "eye.bmp"}) names.push_back(n);
    for (int i = 0; i <= 10; ++i) names.push_back("ico" + std::to_string(i) + ".ico");
    for (int i = 1; i <= 19; ++i) names.push_back(std::to_string(i) + ".cur");
    for (const char* n : {"CR_VIEW.cur", "eye.cur", "CR_USE.cur", "CR_TALK.cur", "CR_drop.cur"}) names.push_back(n);
    return names;
}

inline fs::path makeGameFolder(const fs::path& at) {
    const fs::path runtime = DRUVEN_RUNTIME_DIR;
    fs::create_directories(at / "pict");
    for (const char* part : {"pict", "data", "music", "cards"}) {
        std::error_code ec;
        if (fs::is_directory(runtime / part)) fs::copy(runtime / part, at / part, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    }
    for (const std::string& name : gamePictureNames()) {
        bool present = false;
        for (const auto& e : fs::directory_iterator(at / "pict")) {
            std::string a = e.path().filename().string(), b = name;
            for (auto* s : {&a, &b})
                for (char& c : *s) c = char(std::tolower(static_cast<unsigned char>(c)));
            present = present || a == b;
        }
        if (present) continue;
        const bool cursor = name.ends_with(".cur");
        const bool icon = name.ends_with(".ico");
        constexpr std::uint32_t grey = 0xA0A0A4;
        writeBytes(at / "pict" / name, cursor ? testfiles::iconOfOneColour(32, 32, grey, true)
                                       : icon ? testfiles::iconOfOneColour(32, 32, grey)
                                              : testfiles::bitmapOfOneColour(32, 32, grey));
    }
    fs::create_directories(at / "music");
    for (const char* track : {"mus1.mid", "mus2.mid", "mus3.mid"}) {
        if (fs::exists(at / "music" / track)) continue;
        // The header chunk and one empty track.
        static const char midi[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0";
        writeBytes(at / "music" / track, std::string(midi, sizeof midi - 1));
    }
    return at;
}

class Game : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = fs::temp_directory_path() /
               ("druven_world_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(base);
        fs::create_directories(base / "save");
        makeGameFolder(base / "game");
        backend = std::make_unique<ui::HeadlessBackend>(base / "game", base / "save");
        program = std::make_unique<Program>(*backend);
        backend->attach(program->app);
        program->start();
        // NEW in the main menu.
        program->app.press(*program->windows.Form5->Button1);
    }
    void TearDown() override {
        program.reset();
        backend.reset();
        fs::remove_all(base);
    }

    TForm1& f() { return program->form1(); }
    core::GameState& s() { return f().state; }
    ui::App& app() { return program->app; }

    ui::Component& c(const std::string& name) {
        ui::Component* comp = f().find(name);
        EXPECT_NE(comp, nullptr) << name;
        return *comp;
    }
    // A mouse press at the centre of a picture, as on screen: it must reach that picture.
    // (dx, dy: a point within the picture instead of its centre.)
    void click(const std::string& name, ui::MouseButton button = ui::MouseButton::Left, int dx = -1, int dy = -1) {
        ui::Component& comp = c(name);
        const int x = comp.absLeft() + (dx < 0 ? comp.width / 2 : dx);
        const int y = comp.absTop() + (dy < 0 ? comp.height / 2 : dy);
        ui::Component* hit = f().hitTest(x, y);
        ASSERT_EQ(hit, &comp) << name << " is covered by " << (hit ? hit->name : "nothing");
        app().mouseDown(f(), x, y, button);
    }
    void press(const std::string& name) { app().press(c(name)); }
    void wait(long long ms) { backend->advance(ms); }
    void look() { press("SpeedButton1"); }
    void use() { press("SpeedButton2"); }
    void throwVerb() { press("SpeedButton4"); }

    std::string line(int n) const {
        const TForm1& form = program->form1();
        return (n == 1 ? form.Label1 : n == 2 ? form.Label2 : form.Label3)->caption();
    }
    void expectStatus(const std::string& a, const std::string& b = "", const std::string& c3 = "") {
        EXPECT_EQ(line(1), a);
        EXPECT_EQ(line(2), b);
        EXPECT_EQ(line(3), c3);
    }
    // The errors the platform reported, in order.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const std::string& l : backend->transcript)
            if (l.starts_with("error ")) out.push_back(l.substr(6));
        return out;
    }

    // Plays up the stairs into the upper corridor.
    void goUpstairs() {
        if (f().lestn->visible) click("lestn");
    }
    // Plays into the classroom from the upper corridor (the save offer, if any, answered No).
    void enterClassroom() {
        goUpstairs();
        click("dvercor");
        // The save offer carries out the entry at once; the message timer then clears the line.
        wait(2000);
        // The save offer, where the game makes one, is answered No by the empty answer queue.
        backend->faults.clear();
    }
    // Takes the record book out of the briefcase in the classroom.
    void unpackRecordBook() {
        use();
        click("portf");
        click("portf");
    }
    // Plays to the desk: the professor loses patience and hands out a ticket himself.
    void sitAtDesk() {
        enterClassroom();
        unpackRecordBook();
        wait(160000 + 2000);
    }

    fs::path base;
    std::unique_ptr<ui::HeadlessBackend> backend;
    std::unique_ptr<Program> program;
};

}  // namespace world_test
