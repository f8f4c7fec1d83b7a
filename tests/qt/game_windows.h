// SPDX-License-Identifier: GPL-3.0-or-later
// The game on real windows (offscreen), as the Qt tests play it: a new game saving into a scratch
// folder of its own, and the ways to reach its windows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "scratch_dir.h"
#include "shell/program.h"
#include "ui/component.h"
#include "ui/qt/qt_backend.h"

namespace qttest {

struct GameOnWindows : ::testing::Test {
    std::filesystem::path saveDir = test::scratchDir();
    ui::qt::QtBackend backend{DRUVEN_RUNTIME_DIR, saveDir, {}};
    Program program{backend, 1024, 768};

    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
    }
    // Lets the windows handle what is waiting for them.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QWidget& window(const ui::Form& f) {
        QWidget* w = backend.widget(f);
        if (!w) throw std::runtime_error("no window for " + f.name);
        return *w;
    }
    static QPoint centre(const ui::Component& c) {
        return QPoint(c.absLeft() + c.width / 2, c.absTop() + c.height / 2);
    }
};

}  // namespace qttest
