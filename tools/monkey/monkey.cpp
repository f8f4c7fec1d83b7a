// SPDX-License-Identifier: GPL-3.0-or-later
// druven-monkey: plays many seeded games of random, legal input on the headless backend and checks,
// after every event, what must always hold: the pointer mode is one of its values, a picked-up
// item is in the inventory, the test moves only forward through its phases, the main window is
// enabled whenever no game window holds it, no handler re-enters itself. It reports the endings and
// marks reached and the events played; it exits 1 on the first broken rule.
//
//   druven-monkey [--root DIR] [--seed N] [--games N] [--events N] [--quiet] [--trace]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "conversations/conversation_window.h"
#include "core/game.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "side/card_game.h"
#include "side/hidden_options.h"
#include "ui/headless/headless_backend.h"

namespace fs = std::filesystem;
using ui::MouseButton;

namespace {

struct Options {
    fs::path root = DRUVEN_RUNTIME_DIR;
    unsigned seed = 1;
    int games = 20;
    int events = 3000;
    bool quiet = false;
    bool trace = false;  // print the transcript of each game
};

// The order in which the test moves on: the corridor, the classroom, the desk (and the corridor
// trip, which belongs to it), answering, the end.
int stageRank(int stage) {
    switch (stage) {
    case core::stCorridor: return 0;
    case core::stClassroom: return 1;
    case core::stDesk:
    case core::stOutside: return 2;
    case core::stAnswering: return 3;
    case core::stOver: return 4;
    default: return -1;
    }
}

class Monkey {
public:
    Monkey(const Options& o, unsigned seed, fs::path saveDir)
        : opt_(o), rng_(seed), backend_(o.root, saveDir), program_(backend_) {
        backend_.seed(seed);
        backend_.attach(program_.app);
        if (o.trace) backend_.onTranscript = [](const std::string& line) { std::printf("  %s\n", line.c_str()); };
        // Leaving the game is asked before it ends; a player who came to play mostly says No.
        backend_.answerFor = [this](const std::string& text) -> std::optional<bool> {
            if (text == "Выйти из игры?") return chance(3);
            return std::nullopt;
        };
    }

    // Plays one game; returns an empty string, or what broke.
    std::string play() {
        program_.start();
        if (auto why = check(); !why.empty()) return why;
        usesOptions_ = chance(25);
        for (events_ = 0; events_ < opt_.events && !program_.app.ended(); ++events_) {
            step();
            if (!backend_.faults.empty()) backend_.faults.clear();  // a box without an answer answers No
            if (auto why = check(); !why.empty()) return why;
        }
        return {};
    }

    int events() const { return events_; }
    std::string ending() const {
        const core::GameState& s = program_.windows.Form1->state;
        if (!program_.app.ended()) return "(still playing)";
        if (s.wentHome) return "went home";
        if (s.girlEnding) return "girl";
        if (s.drinkEnding) return s.testStage == core::stOver ? "drinking (epilogue)" : "drinking (corridor)";
        if (s.noHelpEnding) return "top student turned away";
        // The walkthrough's last page ends the game with its EXIT button.
        if (program_.windows.Form4->walkPage > 5) return "walkthrough EXIT";
        if (s.viewAllPictures) return "picture show";
        // The strip-mode picture goes on as a show in the hidden window, which ends the game.
        if (stripEndingSeen_) return "strip mode";
        if (s.testEnded) return "after the results";
        return "quit";
    }
    // How far the test got: 0 the corridor, 1 the classroom, 2 the desk, 3 answering, 4 over.
    int furthest() const { return lastRank_; }
    int mark() const { return program_.windows.Form1->state.testEnded ? program_.windows.Form1->state.testMark : 0; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }

    MouseButton button() {
        const int r = pick(10);
        return r < 7 ? MouseButton::Left : r < 9 ? MouseButton::Right : MouseButton::Middle;
    }

    // A shown component of the form that reacts to input, or null.
    ui::Component* anyReactive(ui::Form& f) {
        std::vector<ui::Component*> found;
        for (const auto& c : f.components())
            if (c->shown() && (c->onMouseDown || c->onClick)) found.push_back(c.get());
        return found.empty() ? nullptr : found[size_t(pick(int(found.size())))];
    }

    void clickIn(ui::Form& f) {
        ui::App& app = program_.app;
        if (chance(60)) {
            if (ui::Component* c = anyReactive(f)) {
                if (c->kind == ui::Kind::Button || c->kind == ui::Kind::RadioButton) {
                    app.press(*c);
                } else {
                    app.mouseDown(f, c->absLeft() + pick(std::max(1, c->width)),
                                  c->absTop() + pick(std::max(1, c->height)), button());
                }
                return;
            }
        }
        app.mouseDown(f, pick(f.clientWidth), pick(f.clientHeight), button());
    }

    void step() {
        ui::App& app = program_.app;
        Windows& w = program_.windows;
        while (backend_.answersLeft() < 4) backend_.queueAnswer(chance(50));
        if (app.openMenu && chance(70)) {
            const auto& items = app.openMenu->items;
            app.chooseMenuItem(*app.openMenu, items[size_t(pick(int(items.size())))].name);
            return;
        }
        const int r = pick(100);
        if (r < 15) {
            backend_.advance(chance(80) ? pick(3000) : pick(70000));
            return;
        }
        std::vector<ui::Form*> open;
        for (ui::Form* f : app.forms())
            if (f->visible() && f->enabled() && !f->minimized()) open.push_back(f);
        if (open.empty()) {
            backend_.advance(1000);
            return;
        }
        ui::Form& f = *open[size_t(pick(int(open.size())))];
        if (&f == w.Form1 && r < 22) {
            // Keys: in some games now and then the options code, rarely Esc. The hidden options
            // end many games at once (the picture show, the walkthrough), so most games never
            // open them and play the test itself.
            if (usesOptions_ && chance(30))
                for (char ch : std::string("vexlor")) app.key(f, std::string(1, ch));
            else
                app.key(f, chance(10) ? "\x1b" : std::string(1, char('a' + pick(26))));
            return;
        }
        if (&f == w.Form5 && w.Form5->Button3->shown() && chance(95)) {
            // EXIT from the menu would end most games before they begin.
            app.press(chance(50) ? *w.Form5->Button1 : *w.Form5->Button2);
            return;
        }
        clickIn(f);
    }

    std::string check() {
        const Windows& w = program_.windows;
        const TForm1& f1 = *w.Form1;
        const core::GameState& s = f1.state;
        if (program_.app.handlerDepth() != 0) return "a handler is still running between events";
        const int cm = s.cursorMode;
        if (!(cm == 0 || (cm >= 1 && cm <= 11) || (cm >= 101 && cm <= 104)))
            return "cursorMode " + std::to_string(cm);
        if (cm >= 1 && cm <= 11 && s.heldItem == cm && !f1.has(cm))
            return "item " + std::to_string(cm) + " is held but not in the inventory";
        const int rank = stageRank(s.testStage);
        if (rank < 0) return "testStage " + std::to_string(s.testStage);
        if (rank < lastRank_) return "testStage went back to " + std::to_string(s.testStage);
        lastRank_ = rank;
        if (s.stripEnding) stripEndingSeen_ = true;
        if (program_.app.ended()) return {};
        const bool held = w.Form2->visible() || w.Form3->visible() || w.Form4->visible() || w.Form5->visible();
        if (!held && !f1.enabled()) return "the main window is disabled with no game window open";
        if (!held && !f1.visible()) return "no window is shown";
        for (const ui::Component* l : {f1.Label1, f1.Label2, f1.Label3})
            if (l->caption().find('\n') != std::string::npos) return "a status line of more than one line";
        return {};
    }

    const Options& opt_;
    std::mt19937 rng_;
    ui::HeadlessBackend backend_;
    Program program_;
    int events_ = 0;
    int lastRank_ = 0;
    bool usesOptions_ = false;
    bool stripEndingSeen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--root")) o.root = next();
        else if (!std::strcmp(argv[i], "--seed")) o.seed = unsigned(std::stoul(next()));
        else if (!std::strcmp(argv[i], "--games")) o.games = std::stoi(next());
        else if (!std::strcmp(argv[i], "--events")) o.events = std::stoi(next());
        else if (!std::strcmp(argv[i], "--quiet")) o.quiet = true;
        else if (!std::strcmp(argv[i], "--trace")) o.trace = true;
        else {
            std::fprintf(stderr, "usage: druven-monkey [--root DIR] [--seed N] [--games N] [--events N] [--quiet] [--trace]\n");
            return 2;
        }
    }
    std::string tmpl = (fs::temp_directory_path() / "druven-monkey-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    const fs::path saveDir = tmpl;

    std::map<std::string, int> endings;
    std::map<int, int> marks;
    int furthest[5] = {0, 0, 0, 0, 0};
    long long total = 0;
    int status = 0;
    for (int g = 0; g < o.games; ++g) {
        const unsigned seed = o.seed + unsigned(g);
        std::error_code ec;
        fs::remove(saveDir / "save.sav", ec);
        Monkey m(o, seed, saveDir);
        const std::string broke = m.play();
        total += m.events();
        ++endings[m.ending()];
        if (m.mark()) ++marks[m.mark()];
        ++furthest[m.furthest()];
        if (!broke.empty()) {
            std::printf("seed %u, event %d: %s\n", seed, m.events(), broke.c_str());
            status = 1;
            break;
        }
    }
    std::printf("%lld events in %d games\n", total, o.games);
    for (const auto& [name, n] : endings) std::printf("ending %-26s %d\n", name.c_str(), n);
    for (const auto& [mark, n] : marks) std::printf("mark %d: %d\n", mark, n);
    std::printf("furthest: corridor %d, classroom %d, desk %d, answering %d, over %d\n", furthest[0], furthest[1],
                furthest[2], furthest[3], furthest[4]);
    std::error_code ec;
    fs::remove_all(saveDir, ec);
    return status;
}
