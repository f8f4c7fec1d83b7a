// SPDX-License-Identifier: GPL-3.0-or-later
// The game on the real Qt backend, driven from a benchmark: boxes are answered at once (no one is
// there to click them), and the picture files the game asks for are noted.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/program.h"
#include "ui/component.h"
#include "ui/files.h"
#include "ui/qt/qt_backend.h"

namespace playbench {

class BenchBackend : public ui::qt::QtBackend {
public:
    using QtBackend::QtBackend;

    std::vector<std::string> loaded;  // picture files asked for, in order
    std::vector<std::string> errors;  // files reported as unreadable
    std::vector<std::string> boxes;   // texts of the boxes answered

    std::optional<ui::PictureInfo> loadPicture(const std::string& gameFile) override {
        loaded.push_back(gameFile);
        return QtBackend::loadPicture(gameFile);
    }
    // The save offers are declined; messages are taken as read.
    bool confirm(const std::string& text) override {
        boxes.push_back(text);
        return false;
    }
    void message(const std::string& text) override { boxes.push_back(text); }
    void errorReport(const std::string& gameFile) override { errors.push_back(gameFile); }
};

inline std::filesystem::path scratchDir(const std::string& tag) {
    auto dir = std::filesystem::temp_directory_path() / ("druven-bench-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// One game on the Qt backend, created and started (the main menu up).
struct Game {
    explicit Game(const std::filesystem::path& root, const std::filesystem::path& saveDir,
                  std::vector<std::filesystem::path> soundFonts)
        : backend(root, saveDir, std::move(soundFonts)), program(backend, 1024, 768) {
        backend.onPainted = [this](const ui::Form& form) { painted.push_back(&form); };
        program.start();
        backend.refresh();
        settle();
    }

    BenchBackend backend;
    Program program;
    std::vector<const ui::Form*> painted;

    TForm1& f1() { return program.form1(); }

    // Lets the window system catch up (paints, posted events).
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Runs the events until the window has painted itself again; true when it did within a second.
    bool waitForPaint(const ui::Form& form) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            for (const ui::Form* f : painted)
                if (f == &form) return true;
        }
        return false;
    }

    // A left click on a component, at a point where it is the topmost thing that takes clicks.
    void click(ui::Component& c) {
        ui::Form& form = c.form;
        for (int dy = c.height / 2; dy < c.height; dy += 4)
            for (int dx = c.width / 2; dx < c.width; dx += 4) {
                const int x = c.absLeft() + dx, y = c.absTop() + dy;
                if (form.hitTest(x, y) == &c) {
                    program.app.mouseDown(form, x, y, ui::MouseButton::Left);
                    backend.refresh();
                    return;
                }
            }
        throw std::runtime_error("no point of " + c.name + " can be clicked");
    }
    void press(ui::Component& c) {
        program.app.press(c);
        backend.refresh();
    }
    // A tick of a timer; one that is not running is started first, as the reply that sets the
    // flag it acts on would have done.
    void fire(ui::Timer& t) {
        if (!t.enabled()) t.start();
        program.app.timerFired(t);
        backend.refresh();
    }
};

}  // namespace playbench
