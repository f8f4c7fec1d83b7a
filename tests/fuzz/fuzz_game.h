// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a game folder of their own for the whole run (the pictures, cards
// and music of the build's runtime tree, and copies of its data files, one of which each input
// replaces), a fresh game over it for every input, and the rules that must hold whatever the file
// held. A broken rule aborts, so that the fuzzer keeps the input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/game.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "ui/headless/headless_backend.h"

namespace fuzzgame {

namespace fs = std::filesystem;

[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) broken("cannot write " + path.string());
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The scratch game folder, made once per run and removed at its end.
class Folder {
public:
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "druven-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) broken("no scratch folder");
        base = tmpl;
        root = base / "game";
        saveDir = base / "save";
        fs::create_directories(root / "data");
        fs::create_directories(saveDir);
        const fs::path tree = DRUVEN_RUNTIME_DIR;
        for (const char* dir : {"pict", "cards", "music"}) fs::create_directory_symlink(tree / dir, root / dir);
        for (const auto& e : fs::directory_iterator(tree / "data")) fs::copy_file(e.path(), root / "data" / e.path().filename());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // A data file as the build made it.
    static std::string original(const std::string& name) { return readFile(fs::path(DRUVEN_RUNTIME_DIR) / "data" / name); }

    fs::path base, root, saveDir;
};

inline Folder& folder() {
    static Folder f;
    return f;
}

// A file of the scratch game folder replaced by the input for as long as one input is played,
// then put back as the build made it, so that every input meets the same game.
class Replaced {
public:
    Replaced(const fs::path& path, const std::string& bytes) : path_(path) {
        std::error_code ec;
        existed_ = fs::exists(path_, ec);
        if (existed_) before_ = readFile(path_);
        writeFile(path_, bytes);
    }
    ~Replaced() {
        std::error_code ec;
        if (existed_)
            writeFile(path_, before_);
        else
            fs::remove(path_, ec);
    }
    Replaced(const Replaced&) = delete;
    Replaced& operator=(const Replaced&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool existed_ = false;
    std::string before_;
};

// The headless backend, remembering the pictures it decoded for the whole run: the pictures never
// change here, and decoding them afresh for every input would take most of the fuzzer's time.
class Backend : public ui::HeadlessBackend {
public:
    using ui::HeadlessBackend::HeadlessBackend;
    std::optional<ui::PictureInfo> loadPicture(const std::string& gameFile) override {
        static std::map<std::string, std::optional<ui::PictureInfo>> decoded;
        auto it = decoded.find(gameFile);
        if (it == decoded.end()) it = decoded.emplace(gameFile, ui::HeadlessBackend::loadPicture(gameFile)).first;
        return it->second;
    }
};

// One game from its start, over the scratch folder.
struct Game {
    Game() : backend(folder().root, folder().saveDir), program(backend) {
        backend.attach(program.app);
        // Leaving the game is never wanted here; every other box answers as the queue (empty: No).
        backend.answerFor = [](const std::string& text) -> std::optional<bool> {
            if (text == "Выйти из игры?") return false;
            return std::nullopt;
        };
        program.start();
    }

    Backend backend;
    Program program;

    TForm1& f1() { return *program.windows.Form1; }
    core::GameState& s() { return f1().state; }
    ui::App& app() { return program.app; }
    void press(ui::Component& c) { app().press(c); }
    void newGame() { press(*program.windows.Form5->Button1); }
    bool reported(const std::string& gameFile) const {
        for (const std::string& line : backend.transcript)
            if (line == "error " + ui::quote(gameFile)) return true;
        return false;
    }

    // What must hold between any two events: no handler is left running, and a game that has not
    // ended can be played on: some window of the game is shown, and the main window is enabled
    // whenever no other game window holds it.
    void checkGoesOn(const char* when) {
        if (app().handlerDepth() != 0) broken(std::string(when) + ": a handler is still running");
        if (app().ended()) return;
        bool held = false;
        bool shown = f1().visible();
        for (ui::Form* w : app().forms())
            if (w != &f1() && w->visible()) held = shown = true;
        if (!shown) broken(std::string(when) + ": no window of the game is shown");
        if (!held && !f1().enabled()) broken(std::string(when) + ": the main window is left disabled");
    }
};

// Takes bytes from the front of the input, then the rest is the file.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t take() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    std::string rest() const { return std::string(reinterpret_cast<const char*>(data), size); }
};

}  // namespace fuzzgame
