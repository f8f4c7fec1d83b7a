// SPDX-License-Identifier: GPL-3.0-or-later
// Output: a snapshot of what the player sees (`show`) and the variables (`state`).
#include <algorithm>

#include "conversations/conversation_window.h"
#include "core/game.h"
#include "replay/runner.h"

using ui::quote;

namespace replay {
namespace {

// The words come in a fixed order, and each state but the last has a word for both cases, so two
// snapshots can be compared line by line; " active" is added for the active window alone.
std::string windowLine(const ui::App& app, const ui::Form& f) {
    std::string s = "  window " + f.name + (f.visible() ? " shown" : " hidden");
    s += f.minimized() ? " minimized" : " normal";
    s += f.enabled() ? " enabled" : " disabled";
    if (app.activeForm() == &f) s += " active";
    return s;
}

// The shown pictures of a stack of siblings, bottom to top, with their place in the client area.
void collectPictures(const std::vector<ui::Component*>& siblings, std::vector<const ui::Component*>& out) {
    // Paint order puts what is drawn later further back in the list. A component goes in before
    // its children, which are drawn over it.
    for (ui::Component* c : ui::Form::paintOrder(siblings)) {
        // Skips the whole branch: the children of a hidden component are not seen either, whatever
        // their own flag says.
        if (!c->visible) continue;
        if (c->kind == ui::Kind::Image) out.push_back(c);
        // Runs for components that are no pictures too, since they may hold some.
        collectPictures(c->children, out);
    }
}

// The place is counted in the window's client area, not from the parent, so its numbers can be
// given to `clickat` as they are. A picture with no file reads "none" without quotes.
std::string pictureLine(const ui::Component& c) {
    std::string s = "  picture " + c.name + " " + (c.picture.empty() ? std::string("none") : quote(c.picture));
    s += " at " + std::to_string(c.absLeft()) + "," + std::to_string(c.absTop()) + " " + std::to_string(c.width) + "x" +
         std::to_string(c.height);
    if (!c.hint.empty()) s += " hint " + quote(c.hint);
    // Either flag alone is enough for the note.
    if (!c.enabled || !c.takesClicks) s += " (takes no clicks)";
    return s;
}

CommandRegistrar show{{
    .name = "show",
    .check = [](const Line& l) { return checkArgs(l, 0, 0); },
    .run =
        [](Runner& r, const Line&) {
            Program& p = r.program();
            TForm1& f = r.form1();
            ui::HeadlessBackend& b = r.backend();
            r.print("> show (clock " + std::to_string(b.now()) + " ms" + (p.app.ended() ? ", ended" : "") + ")");
            // Hidden windows are listed as well, marked as such.
            for (ui::Form* form : p.app.forms()) r.print(windowLine(p.app, *form));
            std::vector<const ui::Component*> pictures;
            collectPictures(f.stack, pictures);
            // Collected from bottom to top, printed from top to bottom: the first picture listed
            // is the one in front.
            std::reverse(pictures.begin(), pictures.end());
            for (const ui::Component* c : pictures) r.print(pictureLine(*c));
            r.print("  status " + quote(f.Label1->caption()) + " " + quote(f.Label2->caption()) + " " +
                    quote(f.Label3->caption()));
            std::string inventory;
            // Both ends belong to the range, so the item ids must stay consecutive from itShoko to
            // itPortf. The order printed is that of the ids, not the order in which the player got
            // the items.
            for (int id = core::itShoko; id <= core::itPortf; ++id)
                if (f.has(id)) inventory += " " + f.item(id)->name;
            r.print("  inventory" + (inventory.empty() ? std::string(" empty") : inventory));
            r.print("  pointer " + (b.pointerCustom() ? quote(b.pointerFile()) : std::string("default")) +
                    " (cursorMode " + std::to_string(f.state.cursorMode) + ")");
            // Gathered from every window, each with its interval; stopped timers are left out.
            std::vector<std::string> timers;
            for (ui::Form* form : p.app.forms())
                for (const auto& t : form->timers())
                    if (t->enabled()) timers.push_back(form->name + "." + t->name + " " + std::to_string(t->interval()));
            std::string line = "  timers";
            for (const auto& t : timers) line += " " + t;
            r.print(timers.empty() ? "  timers none" : line);
            // The file is named even when the music is not playing; " playing" tells the two cases
            // apart.
            r.print("  music " + (b.musicFile().empty() ? std::string("none") : quote(b.musicFile())) +
                    (b.musicPlaying() ? " playing" : ""));
            if (TForm2& f2 = *p.windows.Form2; f2.visible()) {
                r.print("  conversation " + quote(f2.Label1->caption()));
                // Counts hidden replies too, which print as "-". The numbers therefore stay those
                // that the `reply` command takes: with the second one hidden, the third is still
                // 3.
                int n = 1;
                for (ui::Component* reply : {f2.RadioButton1, f2.RadioButton2, f2.RadioButton3})
                    r.print("    " + std::to_string(n++) + " " + (reply->shown() ? quote(reply->caption()) : std::string("-")));
            }
            if (p.app.openMenu) r.print("  menu " + p.app.openMenu->form.name + "." + p.app.openMenu->name + " open");
        },
}};

CommandRegistrar state{{
    .name = "state",
    .check =
        [](const Line& l) {
            // Only the form of the names is checked while the scenario is read. An unknown name is
            // found when the line runs, after the names before it have been printed.
            for (const Arg& a : l.args)
                if (a.quoted) return std::string("a variable's name is a bare word");
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            std::vector<std::string> names;
            for (const Arg& a : l.args) names.push_back(a.text);
            // With no names given, the fields of the game-state record are listed; variables
            // registered separately have to be asked for by name.
            if (names.empty()) names = variableNames();
            for (const std::string& n : names) r.print(n + "=" + r.variableValue(n));
        },
}};

}  // namespace
}  // namespace replay
