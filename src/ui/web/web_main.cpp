// SPDX-License-Identifier: GPL-3.0-or-later
// DRUVEN 2002 in a web page: the game folder is the page's preloaded runtime tree, the save location
// a folder the page fills from the browser's store before the game starts. The page calls the
// functions below for each input and timer tick; the program lives as long as the page.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "shell/program.h"
#include "side/card_game.h"
#include "ui/app.h"
#include "ui/component.h"
#include "ui/language.h"
#include "ui/web/web_backend.h"

namespace {

// The page's desktop: the main window with its frame in the middle, a margin around it.
constexpr int kScreenWidth = 656;
constexpr int kScreenHeight = 590;

// Both live at file level rather than in main, so that they outlast its return and the exported
// functions below can reach them. The backend comes first: the program is built on a reference to
// it, and statics are destroyed in reverse order, the program before the backend.
std::unique_ptr<ui::web::WebBackend> backend;
std::unique_ptr<Program> program;

// Quotes a string for JSON. The loop reads unsigned bytes: as signed ones, the bytes of a Cyrillic
// letter would be negative, pass the test for control characters and be escaped one by one. Bytes
// from 0x80 up go through unchanged, so UTF-8 text stays whole.
std::string json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The value goes in as it stands, so text has to pass through json() first; numbers and true/false
// need no quotes.
std::string field(const char* name, const std::string& value) { return json(name) + ":" + value; }
std::string field(const char* name, int value) { return field(name, std::to_string(value)); }
// A bool handed straight to field() would take the int overload and come out as 1 or 0.
std::string flag(const char* name, bool value) { return field(name, std::string(value ? "true" : "false")); }

const char* kindName(ui::Kind k) {
    switch (k) {
    case ui::Kind::Image: return "Image";
    case ui::Kind::Label: return "Label";
    case ui::Kind::Button: return "Button";
    case ui::Kind::SpeedButton: return "SpeedButton";
    case ui::Kind::RadioButton: return "RadioButton";
    case ui::Kind::Memo: return "Memo";
    case ui::Kind::Panel: return "Panel";
    case ui::Kind::Shape: return "Shape";
    case ui::Kind::Bevel: return "Bevel";
    case ui::Kind::GroupBox: return "GroupBox";
    }
    return "";
}

// What the page's test hook reports: every window with its components, and the game's record.
std::string stateJson() {
    ui::App& app = program->app;
    std::string out = "{";
    out += field("ended", std::string(app.ended() ? "true" : "false")) + ",";
    // With no active window the name is the empty string, so the key is present in every report.
    out += field("active", json(app.activeForm() ? app.activeForm()->name : "")) + ",";
    out += field("pointer", json(backend->pointerCustom() ? backend->pointerFile() : "")) + ",";
    out += field("music", json(backend->musicFile())) + "," + flag("musicPlaying", backend->musicPlaying()) + ",";
    out += "\"windows\":{";
    bool firstForm = true;
    for (const ui::Form* f : app.forms()) {
        if (!firstForm) out += ",";
        firstForm = false;
        // The id is the same number the page passes back to druven_mouse_down and the other window
        // calls, so a test can find a window by name and then send it input.
        out += json(f->name) + ":{" + field("id", ui::web::WebBackend::idOf(f)) + "," + flag("visible", f->visible()) +
               "," + flag("minimized", f->minimized()) + "," + flag("enabled", f->enabled()) + "," +
               field("left", f->left) + "," + field("top", f->top) + "," + field("width", f->clientWidth) + "," +
               field("height", f->clientHeight) + ",\"components\":{";
        bool first = true;
        for (const auto& c : f->components()) {
            if (!first) out += ",";
            first = false;
            out += json(c->name) + ":{" + field("kind", json(kindName(c->kind))) + "," + flag("shown", c->shown()) +
                   "," + flag("enabled", c->enabled) + "," + field("left", c->absLeft()) + "," +
                   field("top", c->absTop()) + "," + field("width", c->width) + "," + field("height", c->height) +
                   "," + field("caption", json(c->caption())) + "," + field("text", json(c->text())) + "," +
                   field("picture", json(c->picture)) + "," + field("hint", json(c->hint)) + "}";
        }
        out += "}}";
    }
    out += "},\"state\":{";
    const core::GameState& s = program->form1().state;
    std::string vars;
// DRUVEN_STATE_FIELDS calls X for each field, and X turns the field's type into one of these four
// macros: X(FLAG, a, 0) becomes FLAG(a), which appends a comma and "a":true or "a":false. A field
// of a new type needs a macro of its own here.
#define FLAG(name) vars += "," + flag(#name, s.name);
#define INT(name) vars += "," + field(#name, int(s.name));
#define COUNTER(name) vars += "," + field(#name, int(s.name));
#define STR(name) vars += "," + field(#name, json(s.name));
#define X(type, name, start) type(name)
    DRUVEN_STATE_FIELDS(X)
#undef X
#undef FLAG
#undef INT
#undef COUNTER
#undef STR
    const TForm3& cards = *program->windows.Form3;
    vars += "," + field("Form3.newCardPos", cards.newCardPos) + "," + field("Form3.cardScore", cards.cardScore) + "," +
            field("Form3.timeLeft", cards.timeLeft);
    // Every entry in vars starts with a comma, so the first character is dropped. The Form3
    // entries see to it that vars is not empty, which substr(1) needs.
    out += vars.substr(1) + "}}";
    return out;
}

}  // namespace

extern "C" {

// C linkage keeps these names plain for the page, and EMSCRIPTEN_KEEPALIVE stops the linker from
// dropping functions that no C++ code calls. They use backend unchecked, so main must have run
// before the first call.
EMSCRIPTEN_KEEPALIVE void druven_mouse_down(int window, int x, int y, int button) { backend->mouseDown(window, x, y, button); }
EMSCRIPTEN_KEEPALIVE void druven_mouse_up(int window, int x, int y, int button) { backend->mouseUp(window, x, y, button); }
EMSCRIPTEN_KEEPALIVE void druven_mouse_move(int window, int x, int y) { backend->mouseMove(window, x, y); }
EMSCRIPTEN_KEEPALIVE void druven_wheel(int window, int x, int y, int delta) { backend->wheel(window, x, y, delta); }
EMSCRIPTEN_KEEPALIVE void druven_key(int codePoint) { backend->key(std::uint32_t(codePoint)); }
EMSCRIPTEN_KEEPALIVE void druven_timer(int timer) { backend->timerFired(timer); }
EMSCRIPTEN_KEEPALIVE void druven_menu_chosen(int menu, int index) { backend->menuChosen(menu, index); }
EMSCRIPTEN_KEEPALIVE void druven_menu_dismissed() { backend->menuDismissed(); }
EMSCRIPTEN_KEEPALIVE void druven_repaint() { backend->repaintAll(); }
EMSCRIPTEN_KEEPALIVE int druven_decode_ahead() { return backend->decodeAhead() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* druven_state() {
    // The returned pointer leads into this static string: it holds until the next call, which
    // overwrites the text.
    static std::string s;
    s = stateJson();
    return s.c_str();
}

}  // extern "C"

// The page passes the language it plays in as the program's arguments ("--language en"); Russian
// without them.
int main(int argc, char** argv) {
    const ui::LanguageArgument languageArgument = ui::takeLanguageArgument(argc, argv);
    // A bad language argument ends the program here with status 2, before backend or program
    // exists.
    if (!languageArgument.error.empty()) {
        std::fprintf(stderr, "druven-web: %s\n", languageArgument.error.c_str());
        return 2;
    }
    backend = std::make_unique<ui::web::WebBackend>("/game", "/save");
    ui::startLanguage(*backend, languageArgument.language.value_or(ui::Language::Russian));
    program = std::make_unique<Program>(*backend, kScreenWidth, kScreenHeight);
    // The program needs the backend to be built, and the backend needs the program's app; attach
    // closes the circle and comes before start().
    backend->attach(program->app);
    program->start();
    // No event has come from the page yet, so the first windows are brought to it by hand.
    backend->refresh();
    return 0;
}
