// SPDX-License-Identifier: GPL-3.0-or-later
// Input: mouse presses, buttons and menu commands, keys, and the passing of time.
#include "replay/runner.h"

namespace replay {
namespace {

// The optional button and point after a click's name (in either order).
struct ClickArgs {
    // A click without a button word stays a left click, since parsing writes this field only when
    // it meets one.
    ui::MouseButton button = ui::MouseButton::Left;
    // Empty when no coordinates are given; `click` then aims at the middle of its target.
    std::optional<std::pair<int, int>> point;
};

// Reads args from index `from` on and returns the reason they are wrong, or an empty string. The
// button word and the numbers are collected separately, so "right 10 20" and "10 20 right" give
// the same result. On an error `out` may already hold the button, so it is to be used only after
// an empty return.
std::string parseClickArgs(const std::vector<Arg>& args, size_t from, ClickArgs& out) {
    bool buttonSeen = false;
    std::vector<int> numbers;
    for (size_t i = from; i < args.size(); ++i) {
        if (auto b = buttonWord(args[i])) {
            if (buttonSeen) return "two buttons given";
            buttonSeen = true;
            out.button = *b;
        } else if (isNumber(args[i])) {
            numbers.push_back(number(args[i]));
        } else {
            return "'" + args[i].text + "' is neither left, right, middle nor a whole number";
        }
    }
    // One number alone, or three, is an error; no number at all leaves the point empty.
    if (numbers.size() == 2) out.point = std::pair{numbers[0], numbers[1]};
    else if (!numbers.empty()) return "a point takes two numbers, X and Y";
    return {};
}

CommandRegistrar click{{
    .name = "click",
    .check =
        [](const Line& l) {
            // Up to four arguments: the name, a button, X and Y.
            if (std::string e = checkArgs(l, 1, 4); !e.empty()) return e;
            ClickArgs c;
            // The check needs only the message; the parsed values are thrown away and read again
            // when the line runs.
            return parseClickArgs(l.args, 1, c);
        },
    .run =
        [](Runner& r, const Line& l) {
            ClickArgs c;
            // The result can be ignored here because the same arguments passed the check while the
            // scenario was being read.
            parseClickArgs(l.args, 1, c);
            r.requireRunning();
            Runner::Named n = r.resolve(l.args[0].text);
            // This ends the scenario as a failure, while a click on something hidden is only
            // logged and the next line runs. A menu command is refused too, since its Named
            // carries its menu as well.
            if (n.timer || n.menu) r.fail("'" + n.name + "' cannot be clicked");
            int x, y;
            if (n.component) {
                // A hidden component cannot be aimed at; a disabled picture lets the press through to
                // whatever lies beneath it, as on screen.
                for (const ui::Component* p = n.component; p; p = p->parent)
                    if (!p->visible) {
                        r.log("> ignored: click " + n.name + ": " + Runner::nameOf(*p) + " is hidden");
                        return;
                    }
                // A given point counts from the component's own top left corner and is moved into
                // the window's client area here. Without one the middle is taken in whole numbers:
                // a width of 25 aims 12 to the right of the left edge.
                x = n.component->absLeft() + (c.point ? c.point->first : n.component->width / 2);
                y = n.component->absTop() + (c.point ? c.point->second : n.component->height / 2);
            } else {
                // For a window the point is already in client coordinates.
                x = c.point ? c.point->first : n.form->clientWidth / 2;
                y = c.point ? c.point->second : n.form->clientHeight / 2;
            }
            // Only the position decides what is hit: a component lying over the named one takes
            // the click, and the log line shows both names.
            r.clickAt(*n.form, x, y, c.button, n.name);
        },
}};

CommandRegistrar clickat{{
    .name = "clickat",
    .check =
        [](const Line& l) {
            // Here the order is fixed, X Y and then the button, because each argument is checked
            // by its place.
            if (std::string e = checkArgs(l, 2, 3); !e.empty()) return e;
            if (!isNumber(l.args[0]) || !isNumber(l.args[1])) return std::string("a point takes two numbers, X and Y");
            if (l.args.size() == 3 && !buttonWord(l.args[2]))
                return "the button is left, right or middle, not '" + l.args[2].text + "'";
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            r.requireRunning();
            const ui::MouseButton b = l.args.size() == 3 ? *buttonWord(l.args[2]) : ui::MouseButton::Left;
            // The point is in the main window's client area. No name is passed, so the log gives
            // the window's own name.
            r.clickAt(r.form1(), number(l.args[0]), number(l.args[1]), b);
        },
}};

// Acts on the named component or menu command itself, with no position and no hit test. Something
// lying over a button therefore does not stop `press`, though it would catch a `click`.
CommandRegistrar press{{
    .name = "press",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            r.requireRunning();
            Runner::Named n = r.resolve(l.args[0].text);
            // Menu commands are tested first: they have no component and would otherwise be
            // refused further down.
            if (n.menuItem) {
                // A command can be chosen only from the menu that is open now, so a scenario has
                // to open it first. Otherwise the line is logged as ignored and the scenario goes
                // on.
                if (r.app().openMenu != n.menu) {
                    r.log("> ignored: press " + n.name + ": " + n.form->name + "." + n.menu->name + " is not open");
                    return;
                }
                if (std::string why = Runner::whyIgnored(*n.form); !why.empty()) {
                    r.log("> ignored: press " + n.name + ": " + why);
                    return;
                }
                r.log("> press " + n.name + " (" + n.menuItem->caption + ")");
                r.app().chooseMenuItem(*n.menu, n.menuItem->name);
                return;
            }
            // What is left without a component is a window, a timer or a whole menu.
            if (!n.component) r.fail("'" + n.name + "' is not a button, label or menu command");
            // The component's parents are examined too, so a button on a hidden or disabled parent
            // is ignored.
            if (std::string why = Runner::whyIgnored(*n.form, n.component); !why.empty()) {
                r.log("> ignored: press " + n.name + ": " + why);
                return;
            }
            r.log("> press " + n.name);
            r.app().press(*n.component);
        },
}};

CommandRegistrar key{{
    .name = "key",
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 1, 1); !e.empty()) return e;
            if (l.args[0].text.empty()) return std::string("no characters to type");
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            r.requireRunning();
            const Arg& a = l.args[0];
            std::vector<std::string> chars;
            // Only the bare word is the Escape key; "ESC" in quotes types the three letters.
            if (!a.quoted && a.text == "ESC") {
                chars.push_back("\x1b");
                r.log("> key ESC");
            } else {
                // One UTF-8 character at a time.
                for (size_t i = 0; i < a.text.size();) {
                    // Bytes of the form 10xxxxxx continue a character and are joined to the byte
                    // before them. "Да" is D0 94 D0 B0 and gives two keys of two bytes each. The
                    // length starts at 1, so the loop moves on even over malformed text.
                    size_t len = 1;
                    while (i + len < a.text.size() && (static_cast<unsigned char>(a.text[i + len]) & 0xC0) == 0x80) ++len;
                    chars.push_back(a.text.substr(i, len));
                    i += len;
                }
                r.log("> key " + ui::quote(a.text));
            }
            // Keys go to the main window, whichever window is active.
            TForm1& f1 = r.form1();
            for (const std::string& ch : chars) {
                // Tested before each character, because the one before it may have ended the
                // program.
                if (r.app().ended()) r.fail("input after the program has ended");
                // An earlier character may also have disabled or hidden the main window. Each
                // character that is lost gets its own log line, and the rest are still tried.
                if (std::string why = Runner::whyIgnored(f1); !why.empty()) {
                    r.log("> ignored: key " + (ch == "\x1b" ? std::string("ESC") : ui::quote(ch)) + ": " + why);
                    continue;
                }
                r.app().key(f1, ch);
            }
        },
}};

CommandRegistrar wait{{
    .name = "wait",
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 1, 1); !e.empty()) return e;
            // Zero is accepted; a negative time is not.
            if (!isNumber(l.args[0]) || number(l.args[0]) < 0) return "'" + l.args[0].text + "' is not a number of milliseconds";
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            // Makes sure the program exists before time passes. There is no requireRunning here,
            // so waiting after the program has ended is not a failure.
            r.program();
            r.log("> wait " + l.args[0].text);
            r.backend().advance(number(l.args[0]));
        },
}};

}  // namespace
}  // namespace replay
