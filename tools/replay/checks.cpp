// SPDX-License-Identifier: GPL-3.0-or-later
// The checks: `expect ...`. A check that does not hold ends the run with status 1 and says what it
// found instead.
#include "core/game.h"
#include "core/savefile.h"
#include "replay/runner.h"
#include "ui/text.h"

using ui::quote;

namespace replay {
namespace {

// The check of a NAME followed by one text.
std::string checkNameText(const Line& l) {
    // The count is settled first because the next line reads args[0]. An empty result means the
    // line is accepted.
    if (std::string e = checkArgs(l, 2, 2); !e.empty()) return e;
    if (l.args[0].quoted) return "the name is a bare word";
    return {};
}

std::string checkNames(const Line& l) {
    // At least one name is required and there is no upper limit, so one line can check a whole
    // group.
    if (std::string e = checkArgs(l, 1, SIZE_MAX); !e.empty()) return e;
    for (const Arg& a : l.args)
        if (a.quoted) return "names are bare words";
    return {};
}

// Shown: the window, or the component and each panel holding it.
bool shownNow(const Runner::Named& n) {
    // A component is asked through shown, which takes its panels into account; the window is asked
    // only when the name gave no component.
    if (n.component) return n.component->shown();
    return n.form->visible();
}

bool enabledNow(const Runner::Named& n) {
    if (!n.component) return n.form->enabled();
    // The flag of each parent counts as well: a button whose own flag is set is still disabled
    // inside a disabled panel.
    for (const ui::Component* c = n.component; c; c = c->parent)
        if (!c->enabled) return false;
    return true;
}

Runner::Named componentOrWindow(Runner& r, const std::string& name) {
    Runner::Named n = r.resolve(name);
    // A name may also resolve to a timer or a menu, which have none of the properties read by the
    // callers. Refusing them here lets callers choose between component and form alone.
    if (n.timer || n.menu) r.fail("'" + n.name + "' is not a component or window");
    return n;
}

// Every named component or window answers `property` with `want`; the failure names the others.
void eachHas(Runner& r, const Line& l, bool (*property)(const Runner::Named&), bool want, const char* ifTrue,
             const char* ifFalse) {
    std::string wrong;
    for (const Arg& a : l.args) {
        Runner::Named n = componentOrWindow(r, a.text);
        // The names are gathered rather than failing at the first, so one run shows every
        // component that is in the wrong state.
        if (property(n) != want) wrong += (wrong.empty() ? "" : ", ") + n.name;
    }
    // The message gives the state found, the opposite of the one wanted: "expect visible A B" with
    // both hidden reports "A, B hidden".
    if (!wrong.empty()) r.fail(wrong + (want ? ifFalse : ifTrue));
}

void visibility(Runner& r, const Line& l, bool want) { eachHas(r, l, shownNow, want, " shown", " hidden"); }

void enabledness(Runner& r, const Line& l, bool want) { eachHas(r, l, enabledNow, want, " enabled", " disabled"); }

void windowState(Runner& r, const Line& l, bool minimized) {
    for (const Arg& a : l.args) {
        ui::Form& f = r.window(a.text);
        // Unlike eachHas, this stops at the first window in the wrong state and names only that
        // one.
        if (f.minimized() != minimized) r.fail(f.name + (f.minimized() ? " minimized" : " normal"));
    }
}

CommandRegistrar status{{
    .name = "expect status",
    .check =
        [](const Line& l) {
            // One to three texts are allowed, matched by position with Label1, Label2 and Label3.
            // With two texts the third label is neither compared nor reported.
            if (std::string e = checkArgs(l, 1, 3); !e.empty()) return e;
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            TForm1& f = r.form1();
            ui::Component* labels[] = {f.Label1, f.Label2, f.Label3};
            bool same = true;
            for (size_t i = 0; i < l.args.size(); ++i) same = same && r.sameText(labels[i]->caption(), l.args[i].text);
            if (!same) {
                std::string found;
                // All the labels asked about are printed, including those that matched, so the
                // message has the same form as the arguments of the command.
                for (size_t i = 0; i < l.args.size(); ++i) found += (i ? " " : "") + quote(labels[i]->caption());
                r.fail(found);
            }
        },
}};

CommandRegistrar visible{{"expect visible", false, checkNames, [](Runner& r, const Line& l) { visibility(r, l, true); }}};
CommandRegistrar hidden{{"expect hidden", false, checkNames, [](Runner& r, const Line& l) { visibility(r, l, false); }}};
CommandRegistrar enabled{{"expect enabled", false, checkNames, [](Runner& r, const Line& l) { enabledness(r, l, true); }}};
CommandRegistrar disabled{{"expect disabled", false, checkNames, [](Runner& r, const Line& l) { enabledness(r, l, false); }}};
CommandRegistrar minimized{{"expect minimized", false, checkNames, [](Runner& r, const Line& l) { windowState(r, l, true); }}};
CommandRegistrar normal{{"expect normal", false, checkNames, [](Runner& r, const Line& l) { windowState(r, l, false); }}};

CommandRegistrar hint{{
    .name = "expect hint",
    .check = checkNameText,
    .run =
        [](Runner& r, const Line& l) {
            ui::Component& c = r.component(l.args[0].text);
            if (!r.sameText(c.hint, l.args[1].text)) r.fail(quote(c.hint));
        },
}};

CommandRegistrar caption{{
    .name = "expect caption",
    .check = checkNameText,
    .run =
        [](Runner& r, const Line& l) {
            // Windows have captions too, so both kinds of name are taken here, while hint and text
            // accept components only.
            Runner::Named n = componentOrWindow(r, l.args[0].text);
            const std::string& found = n.component ? n.component->caption() : n.form->caption;
            if (!r.sameText(found, l.args[1].text)) r.fail(quote(found));
        },
}};

CommandRegistrar text{{
    .name = "expect text",
    .check = checkNameText,
    .run =
        [](Runner& r, const Line& l) {
            ui::Component& c = r.component(l.args[0].text);
            const std::string found = c.text();
            if (!r.sameText(found, l.args[1].text)) r.fail(quote(found));
        },
}};

CommandRegistrar picture{{
    .name = "expect picture",
    .check = checkNameText,
    .run =
        [](Runner& r, const Line& l) {
            ui::Component& c = r.component(l.args[0].text);
            const Arg& want = l.args[1];
            // `none` (a bare word) for a hot area that holds no picture.
            const std::string expected = (!want.quoted && want.text == "none") ? std::string() : want.text;
            // Pictures are compared as file names, through sameFile and not sameText. An empty
            // picture is reported as the bare word that a script would write to expect it.
            if (!sameFile(c.picture, expected)) r.fail(c.picture.empty() ? std::string("none") : quote(c.picture));
        },
}};

CommandRegistrar at{{
    .name = "expect at",
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 3, 3); !e.empty()) return e;
            // Both must be numbers before the run step converts them.
            if (!isNumber(l.args[1]) || !isNumber(l.args[2])) return std::string("a position takes two numbers, LEFT and TOP");
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            Runner::Named n = componentOrWindow(r, l.args[0].text);
            // The component's own left and top are compared, not the absLeft and absTop that a
            // card click uses.
            const int left = n.component ? n.component->left : n.form->left;
            const int top = n.component ? n.component->top : n.form->top;
            if (left != number(l.args[1]) || top != number(l.args[2]))
                r.fail(std::to_string(left) + " " + std::to_string(top));
        },
}};

CommandRegistrar state{{
    .name = "expect state",
    .check = checkVariableAndValue,
    .run =
        [](Runner& r, const Line& l) {
            const std::string found = r.variableValue(l.args[0].text);
            // The quotes are put back because the variable's value is compared as written text: 5
            // is compared as 5, but "5" keeps its quotes and so does not match a plain number.
            const std::string expected = l.args[1].quoted ? "\"" + l.args[1].text + "\"" : l.args[1].text;
            if (found != expected) r.fail(l.args[0].text + "=" + found);
        },
}};

CommandRegistrar pointer{{
    .name = "expect pointer",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            r.program();
            ui::HeadlessBackend& b = r.backend();
            const std::string found = b.pointerCustom() ? quote(b.pointerFile()) : std::string("default");
            const Arg& want = l.args[0];
            // Only the bare word means the default pointer; a quoted "default" is a file name. A
            // named file must match and the custom pointer must also be in use, so the file name
            // alone is not enough.
            const bool ok = (!want.quoted && want.text == "default") ? !b.pointerCustom()
                                                                      : b.pointerCustom() && sameFile(b.pointerFile(), want.text);
            if (!ok) r.fail(found);
        },
}};

CommandRegistrar timer{{
    .name = "expect timer",
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 2, 3); !e.empty()) return e;
            if (l.args[1].text != "on" && l.args[1].text != "off") return "a timer is on or off, not '" + l.args[1].text + "'";
            // The interval is optional; without it only the on or off state is checked.
            if (l.args.size() == 3 && !isNumber(l.args[2])) return "'" + l.args[2].text + "' is not an interval";
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            ui::Timer& t = r.timer(l.args[0].text);
            const bool on = l.args[1].text == "on";
            // The size test guards args[2], which exists only when an interval was given. The
            // interval is compared for a stopped timer as well.
            const bool intervalOk = l.args.size() < 3 || t.interval() == number(l.args[2]);
            if (t.enabled() != on || !intervalOk)
                r.fail(std::string(t.enabled() ? "on " : "off ") + std::to_string(t.interval()));
        },
}};

CommandRegistrar music{{
    .name = "expect music",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            r.program();
            const std::string& file = r.backend().musicFile();
            const Arg& want = l.args[0];
            // Silence matches only the bare word none. For a named file the emptiness test comes
            // first, so sameFile is never asked about an empty name.
            const bool ok = (!want.quoted && want.text == "none") ? file.empty() : !file.empty() && sameFile(file, want.text);
            if (!ok) r.fail(file.empty() ? std::string("none") : quote(file));
        },
}};

// The oldest box of the kind not yet checked; it counts as checked from now on. `none` (a bare
// word): no box of the kind is left unchecked.
void box(Runner& r, const Line& l, bool confirm) {
    r.program();
    auto& boxes = r.backend().uncheckedBoxes;
    const bool wantNone = !l.args[0].quoted && l.args[0].text == "none";
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        // Boxes of the other kind are passed over and stay in the list, so the order between
        // messages and confirmations is not checked, only the order within each kind.
        if (it->confirm != confirm) continue;
        // A copy is needed because the box is erased before its text is compared and reported.
        const std::string found = it->text;
        if (wantNone) r.fail(quote(found));
        // The box is removed whether or not its text matches. The erase makes the iterator
        // invalid, so the function must leave without going round the loop again.
        boxes.erase(it);
        if (!r.sameText(found, l.args[0].text)) r.fail(quote(found));
        return;
    }
    // Reaching this point means no unchecked box of the kind exists, which is just what none asks
    // for.
    if (!wantNone) r.fail(confirm ? "no confirmation box" : "no message box");
}

CommandRegistrar message{{"expect message", false, [](const Line& l) { return checkArgs(l, 1, 1); },
                          [](Runner& r, const Line& l) { box(r, l, false); }}};
CommandRegistrar confirm{{"expect confirm", false, [](const Line& l) { return checkArgs(l, 1, 1); },
                          [](Runner& r, const Line& l) { box(r, l, true); }}};

// A transcript line with the escapes of its quoted texts undone, so that a check may name a file
// as the game names it ("music\mus1.mid").
std::string unescaped(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // Stepping over the backslash makes the next line add the escaped character itself, and a
        // pair is used up together: two backslashes give one. A backslash before any other
        // character, or at the end of the line, is kept.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"')) ++i;
        out += line[i];
    }
    return out;
}

bool mentions(const std::string& line, const std::string& text) {
    // The line is tried as written first, so a script may give the text either with the
    // transcript's escapes or without them.
    if (line.find(text) != std::string::npos) return true;
    // A line without a backslash has no escape to undo.
    return line.find('\\') != std::string::npos && unescaped(line).find(text) != std::string::npos;
}

// The transcript: `expect logged "T"` holds when a line written since the last match contains T
// (so that a row of them checks an order of events); `expect never "T"` when no line written
// since then does.
CommandRegistrar logged{{
    .name = "expect logged",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            r.program();
            // When checksText declines the text, the check passes at once and the cursor stays
            // where it was.
            if (!r.checksText(l.args[0].text)) return;
            const auto& t = r.backend().transcript;
            for (size_t i = r.logCursor; i < t.size(); ++i)
                if (mentions(t[i], l.args[0].text)) {
                    // The next search starts after the matching line, so one line cannot satisfy
                    // two checks in a row: a match at index 7 leaves the cursor at 8. Lines
                    // skipped on the way are not looked at again by later checks.
                    r.logCursor = i + 1;
                    return;
                }
            // The cursor is zero until something has been found, and then the whole transcript was
            // searched, so the message leaves out the mention of an earlier match.
            r.fail("no such line" + std::string(r.logCursor ? " since the last one found" : ""));
        },
}};

CommandRegistrar never{{
    .name = "expect never",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            r.program();
            if (!r.checksText(l.args[0].text)) return;
            const auto& t = r.backend().transcript;
            // The search begins at the cursor but does not move it, so several of these checks
            // cover the same lines, and a following "expect logged" still sees them all. The first
            // line containing the text is reported whole.
            for (size_t i = r.logCursor; i < t.size(); ++i)
                if (mentions(t[i], l.args[0].text)) r.fail(t[i]);
        },
}};

// Radio buttons.
void checkedness(Runner& r, const Line& l, bool want) {
    std::string wrong;
    for (const Arg& a : l.args) {
        ui::Component& c = r.component(a.text);
        // The component's own flag is read and parents play no part, unlike in enabledNow. Wrong
        // ones are gathered into one message, as in eachHas.
        if (c.checked != want) wrong += (wrong.empty() ? "" : ", ") + Runner::nameOf(c);
    }
    if (!wrong.empty()) r.fail(wrong + (want ? " not checked" : " checked"));
}
CommandRegistrar checked{{"expect checked", false, checkNames, [](Runner& r, const Line& l) { checkedness(r, l, true); }}};
CommandRegistrar unchecked{{"expect unchecked", false, checkNames,
                            [](Runner& r, const Line& l) { checkedness(r, l, false); }}};

// The window is put in front of the name, so "Label1" is looked up as "Form2.Label1" and not
// confused with the label of the same name on Form1.
ui::Component& conversationPart(Runner& r, const std::string& name) { return r.component("Form2." + name); }

CommandRegistrar line{{
    .name = "expect line",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            const std::string found = conversationPart(r, "Label1").caption();
            if (!r.sameText(found, l.args[0].text)) r.fail(quote(found));
        },
}};

CommandRegistrar replies{{
    .name = "expect replies",
    .check = [](const Line& l) { return checkArgs(l, 3, 3); },
    .run =
        [](Runner& r, const Line& l) {
            std::string found;
            bool same = true;
            for (int i = 0; i < 3; ++i) {
                ui::Component& c = conversationPart(r, "RadioButton" + std::to_string(i + 1));
                const bool hiddenReply = !c.shown();
                const bool wantHidden = l.args[size_t(i)].text == "-";
                // Being hidden must agree first. The caption of a hidden reply is not compared,
                // since it may hold any text while out of sight.
                same = same && hiddenReply == wantHidden && (hiddenReply || r.sameText(c.caption(), l.args[size_t(i)].text));
                // The list is built for all three even after a mismatch, so the failure shows the
                // full set in the form the command takes, such as "Yes" "No" -.
                found += (i ? " " : "") + (hiddenReply ? std::string("-") : quote(c.caption()));
            }
            if (!same) r.fail(found);
        },
}};

CommandRegistrar saved{{
    .name = "expect saved",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            r.program();
            auto bytes = r.backend().files().read("save.sav");
            // The record is decoded and then converted from CP1251, so that it can be compared
            // with the script's text. A file that could not be read gives the bare word none.
            const std::string found = bytes ? quote(ui::fromCp1251(core::decodeSaveRecord(*bytes))) : std::string("none");
            const Arg& want = l.args[0];
            // Both sides are compared in quoted form and must be equal exactly, without sameText.
            // A quoted "none" therefore asks for a save with that text, while the bare word asks
            // that there be no file.
            const bool ok = (!want.quoted && want.text == "none") ? !bytes : bytes && found == quote(want.text);
            if (!ok) r.fail(found);
        },
}};

CommandRegistrar ended{{
    .name = "expect ended",
    .check = [](const Line& l) { return checkArgs(l, 0, 0); },
    .run =
        [](Runner& r, const Line&) {
            // The state is asked once, with no waiting: a program that has not ended by this line
            // of the script fails the check.
            if (!r.app().ended()) r.fail("the program is still running");
        },
}};

}  // namespace
}  // namespace replay
