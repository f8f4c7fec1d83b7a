// SPDX-License-Identifier: GPL-3.0-or-later
// A game played on the headless backend over a small game folder of its own: every picture a
// placeholder, the music files bare MIDI headers, the data files what the test puts there.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/game.h"
#include "picture_file.h"
#include "shell/program.h"
#include "ui/headless/headless_backend.h"

namespace sidetest {

namespace fs = std::filesystem;

inline std::string placeholderPicture() { return testfiles::bitmapOfOneColour(4, 4, 0xA0A0A4); }

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The headless backend, with a disk that can be made to refuse writes.
class TestBackend : public ui::HeadlessBackend {
public:
    using ui::HeadlessBackend::HeadlessBackend;
    bool failWrites = false;
    bool writeFile(const std::string& gameFile, const std::string& bytes) override {
        if (failWrites) return false;
        return ui::HeadlessBackend::writeFile(gameFile, bytes);
    }
};

class GameRun {
public:
    explicit GameRun(unsigned seed = 1, bool start = true, const std::function<void(GameRun&)>& before = {}) {
        static int count = 0;
        base = fs::temp_directory_path() / ("druven-side-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::remove_all(base);
        root = base / "game";
        saveDir = base / "save";
        fs::create_directories(saveDir);
        const std::string picture = placeholderPicture();
        for (int i = 0; i <= 52; ++i) writeBytes(root / "cards" / (std::to_string(i) + ".jpg"), picture);
        for (int i = 1; i <= 14; ++i) writeBytes(root / "pict" / ("pict" + std::to_string(i) + ".jpg"), picture);
        for (const char* n : {"picta.jpg", "pictb.jpg", "pictc.jpg", "eye.bmp"}) writeBytes(root / "pict" / n, picture);
        for (int i = 0; i <= 10; ++i) writeBytes(root / "pict" / ("ico" + std::to_string(i) + ".ico"), picture);
        const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
        for (const char* n : {"mus1.mid", "mus2.mid", "mus3.mid"}) writeBytes(root / "music" / n, midi);
        // The conversation scripts and texts as the build compiled them.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(DRUVEN_RUNTIME_DIR) / "data", ec))
            if (e.path().extension() == ".dat") {
                fs::create_directories(root / "data");
                fs::copy_file(e.path(), root / "data" / e.path().filename(), fs::copy_options::overwrite_existing);
            }
        backend = std::make_unique<TestBackend>(root, saveDir);
        backend->seed(seed);
        if (before) before(*this);
        program = std::make_unique<Program>(*backend);
        backend->attach(program->app);
        if (start) program->start();
    }
    ~GameRun() {
        program.reset();
        backend.reset();
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    TForm1& f1() { return *program->windows.Form1; }
    TForm2& f2() { return *program->windows.Form2; }
    TForm3& f3() { return *program->windows.Form3; }
    TForm4& f4() { return *program->windows.Form4; }
    TForm5& f5() { return *program->windows.Form5; }
    core::GameState& state() { return f1().state; }
    ui::App& app() { return program->app; }

    void wait(long long ms) { backend->advance(ms); }
    // Runs code as one event of the program, as a click or a timer would.
    template <class F>
    void event(F&& f) {
        app().deliver(f);
    }
    void press(ui::Component& c) { app().press(c); }
    // The texts of the message boxes shown so far and not yet taken, oldest first.
    std::vector<std::string> takeMessages() {
        std::vector<std::string> out;
        for (auto& b : backend->uncheckedBoxes) out.push_back(b.text);
        backend->uncheckedBoxes.clear();
        return out;
    }

    fs::path base, root, saveDir;
    std::unique_ptr<TestBackend> backend;
    std::unique_ptr<Program> program;
};

}  // namespace sidetest
