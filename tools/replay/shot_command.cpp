// SPDX-License-Identifier: GPL-3.0-or-later
// `shot FILE.png`: a picture of what the player sees now, every shown window at its place, drawn by
// the same painting code as the game's real windows, on the offscreen platform. That code needs Qt,
// which the runner does without: it is a module of its own (druven-shot.so, beside the runner,
// made from screen_painter.cpp), loaded the first time a scenario takes a picture.
#include <filesystem>
#include <string>

#include "replay/runner.h"
#include "replay/screen_painter.h"
#include "ui/files.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace replay {
namespace {

struct Painter {
    DrawScreen draw = nullptr;
    std::string why;  // why there is none
};

const Painter& painter() {
    static const Painter p = [] {
        Painter found;
#if defined(__EMSCRIPTEN__)
        found.why = "this build of the runner draws no pictures of the screen";
#else
        std::error_code ec;
        const auto module = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "druven-shot.so";
        void* handle = ec ? nullptr : dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) found.draw = reinterpret_cast<DrawScreen>(dlsym(handle, kDrawScreen));
        if (!found.draw) found.why = "the painter " + module.string() + " could not be loaded";
#endif
        return found;
    }();
    return p;
}

CommandRegistrar shot{{
    .name = "shot",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            const std::string file = l.args[0].text;
            const Painter& p = painter();
            if (!p.draw) r.fail(p.why);
            // The folder named for the picture is made when it is not there yet.
            std::error_code ec;
            if (const auto dir = std::filesystem::path(file).parent_path(); !dir.empty())
                std::filesystem::create_directories(dir, ec);
            if (!p.draw(r.app(), r.backend().files(), ui::languageFolder().c_str(), file.c_str())) r.fail("the picture could not be written to " + file);
            r.print("> shot " + file);
        }}};

}  // namespace
}  // namespace replay
