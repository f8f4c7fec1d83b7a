// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <iostream>
#include <map>
#include <stdexcept>

#include "core/state.h"

namespace replay {

// ---- Words ----

std::string splitWords(const std::string& text, std::vector<Arg>& words) {
    // The caller's vector is emptied first, so it never keeps words of an earlier line. After an
    // error it holds the words read up to that point.
    words.clear();
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n) {
        if (blank(text[i])) {
            ++i;
            continue;
        }
        Arg arg;
        if (text[i] == '"') {
            // The mark outlives the quotes, so a command can tell "1" in quotes from the number 1.
            // Empty quotes give an argument with empty text.
            arg.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '\\' && i + 1 < n) {
                    char next = text[i + 1];
                    if (next == '"' || next == '\\') {
                        arg.text += next;
                        i += 2;
                        continue;
                    }
                    if (next == 'n') {
                        arg.text += '\n';
                        i += 2;
                        continue;
                    }
                }
                arg.text += c;
                ++i;
            }
            if (!closed) return "a text in quotes is not closed";
            // Refuses "ab"cd, which would otherwise be read as two words with no blank between
            // them.
            if (i < n && !blank(text[i])) return "a text in quotes must be followed by a blank";
        } else {
            while (i < n && !blank(text[i])) {
                if (text[i] == '"') return "a quote inside a word";
                arg.text += text[i++];
            }
        }
        words.push_back(std::move(arg));
    }
    return {};
}

// True only if the whole word is a decimal number that fits an int. "12px" stops before its end,
// "+5" is not taken by from_chars, and 2147483648 fits the long long but not the range test.
bool isNumber(const Arg& arg) {
    if (arg.quoted || arg.text.empty()) return false;
    long long v = 0;
    const char* b = arg.text.data();
    const char* e = b + arg.text.size();
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && v >= INT_MIN && v <= INT_MAX;
}

// Meant for words that isNumber accepts. It reports no error: a word without a number gives 0, and
// "12px" would give 12.
int number(const Arg& arg) {
    int v = 0;
    std::from_chars(arg.text.data(), arg.text.data() + arg.text.size(), v);
    return v;
}

// In quotes, "left" is a text and not a button.
std::optional<ui::MouseButton> buttonWord(const Arg& arg) {
    if (arg.quoted) return std::nullopt;
    if (arg.text == "left") return ui::MouseButton::Left;
    if (arg.text == "right") return ui::MouseButton::Right;
    if (arg.text == "middle") return ui::MouseButton::Middle;
    return std::nullopt;
}

std::string checkArgs(const Line& line, size_t min, size_t max) {
    const size_t n = line.args.size();
    // Both bounds are included, and a max of SIZE_MAX means there is no upper one. A `click` with
    // nothing after it gives "'click' takes 1 to 4 arguments, not 0".
    if (n >= min && n <= max) return {};
    std::string want;
    if (min == max)
        want = std::to_string(min);
    else if (max == SIZE_MAX)
        want = "at least " + std::to_string(min);
    else
        want = std::to_string(min) + " to " + std::to_string(max);
    return "'" + line.command + "' takes " + want + " argument" + (min == 1 && max == 1 ? "" : "s") + ", not " +
           std::to_string(n);
}

bool sameFile(const std::string& a, const std::string& b) {
    // Equal lengths are settled first, so the loop can index both strings. Letters are then
    // compared byte by byte without regard to case; tolower needs the unsigned value, as a
    // negative char would be outside its range.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ---- The command registry ----

namespace {
// The table is made on first use. Commands register from static objects in several source files,
// whose order of construction is not fixed, so a plain global might not exist yet. A map also
// keeps its entries in place, which lets a Line hold a pointer to its Command.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> table;
    return table;
}

// Holds the variables registered one by one together with the state fields, which join at the
// first lookup.
struct VariableTable {
    std::map<std::string, Variable> byName;
    bool stateAdded = false;
};
VariableTable& variables() {
    static VariableTable table;
    return table;
}

// The game-state record's fields are variables under their own names.
void addStateVariables() {
    VariableTable& t = variables();
    if (t.stateAdded) return;
    // Set before the loop, so the fields are added once however often variables are looked up.
    t.stateAdded = true;
    for (const core::StateField& f : core::stateFields()) {
        // The lambdas keep this pointer for the whole run, so the table behind stateFields() must
        // last as long.
        const core::StateField* field = &f;
        // emplace leaves an existing entry alone, while registerVariable overwrites one. A
        // variable registered under a field's name therefore wins, whichever comes first.
        t.byName.emplace(f.name, Variable{
                                     [field](Program& p) { return core::stateValue(p.form1().state, *field); },
                                     [field](Program& p, const std::string& v) {
                                         return core::setStateValue(p.form1().state, *field, v);
                                     },
                                 });
    }
}
}  // namespace

void registerCommand(Command command) {
    std::string name = command.name;
    // A second command with the same name takes the place of the first.
    commands()[name] = std::move(command);
}

const Command* findCommand(const std::string& name) {
    auto it = commands().find(name);
    return it == commands().end() ? nullptr : &it->second;
}

void registerVariable(const std::string& name, Variable variable) { variables().byName[name] = std::move(variable); }

const Variable* findVariable(const std::string& name) {
    // The state fields must be in the table before the search, or their names would be unknown.
    addStateVariables();
    auto it = variables().byName.find(name);
    return it == variables().byName.end() ? nullptr : &it->second;
}

// Keeps the order of the record, where the map would sort by name.
std::vector<std::string> variableNames() {
    std::vector<std::string> out;
    for (const core::StateField& f : core::stateFields()) out.push_back(f.name);
    return out;
}

std::string checkVariableAndValue(const Line& l) {
    // Only the form is checked: whether the variable exists, and whether it takes the value, is
    // left to the moment the line runs. The value may be in quotes.
    if (std::string e = checkArgs(l, 2, 2); !e.empty()) return e;
    if (l.args[0].quoted) return "a variable's name is a bare word";
    return {};
}

// The member function is called anew at each read or write, so the variable follows the Program it
// is given and keeps no reference of its own. The setter takes exactly "true" or "false"; for
// anything else it returns false and changes nothing.
Variable flagVariable(std::function<bool&(Program&)> member) {
    return {[member](Program& p) { return std::string(member(p) ? "true" : "false"); },
            [member](Program& p, const std::string& v) {
                if (v != "true" && v != "false") return false;
                member(p) = v == "true";
                return true;
            }};
}

Variable intVariable(std::function<int&(Program&)> member) {
    return {[member](Program& p) { return std::to_string(member(p)); },
            [member](Program& p, const std::string& v) {
                // The value arrives without its quote mark, so it is wrapped as a bare word;
                // isNumber would turn down a quoted one.
                if (!isNumber(Arg{v, false})) return false;
                member(p) = number(Arg{v, false});
                return true;
            }};
}

// Reads with quotes around it, so an empty text shows as "" and not as nothing. The setter takes
// the value without quotes and accepts any text.
Variable textVariable(std::function<std::string&(Program&)> member) {
    return {[member](Program& p) { return "\"" + member(p) + "\""; },
            [member](Program& p, const std::string& v) {
                member(p) = v;
                return true;
            }};
}

// ---- Reading a scenario ----

Scenario parseScenario(const std::string& text) {
    Scenario sc;
    size_t start = 0;
    int number = 0;
    // The comparison includes the end of the text: after a closing line break one more, empty line
    // is read and skipped. Setting start to size + 1 ends the loop.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string raw = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        ++number;
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        // Files with Windows line ends read the same as others.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t first = raw.find_first_not_of(" \t");
        // A # begins a comment only as the first character that is not a blank; further on it is
        // part of a word. Skipped lines still count, so the numbers match the file.
        if (first == std::string::npos || raw[first] == '#') continue;

        // Reading stops at the first bad line, and the scenario returned carries the error beside
        // the lines read before it.
        auto bad = [&](const std::string& what) {
            sc.error = ParseError{number, raw, what};
            return sc;
        };
        std::vector<Arg> words;
        if (std::string e = splitWords(raw, words); !e.empty()) return bad(e);
        // There is at least one word here, because the line holds something other than blanks.
        if (words.front().quoted) return bad("a line must begin with a command");
        Line line;
        line.number = number;
        line.source = raw;
        const Command* cmd = nullptr;
        size_t used = 1;
        // Two-word names are tried first. "converse to 12" is the command "converse to" with one
        // argument; "converse 99" matches no such name and falls back to "converse" with the
        // argument 99.
        if (words.size() >= 2 && !words[1].quoted) {
            cmd = findCommand(words[0].text + " " + words[1].text);
            if (cmd) used = 2;
        }
        if (!cmd) cmd = findCommand(words[0].text);
        if (!cmd) {
            if (words[0].text == "expect" && words.size() >= 2) return bad("unknown check 'expect " + words[1].text + "'");
            return bad("unknown command '" + words[0].text + "'");
        }
        line.command = cmd->name;
        line.found = cmd;
        line.args.assign(words.begin() + long(used), words.end());
        // Checks run while reading, so a mistake in the last line is reported before the first has
        // run.
        if (cmd->check)
            if (std::string e = cmd->check(line); !e.empty()) return bad(e);
        sc.lines.push_back(std::move(line));
    }
    return sc;
}

// ---- The runner ----

Runner::Runner(Options options)
    : options_(std::move(options)),
      backend_(options_.root, options_.saveDir),
      out_(options_.out ? options_.out : &std::cout),
      err_(options_.err ? options_.err : &std::cerr) {
    backend_.onTranscript = [this](const std::string& l) { print(l); };
}

Runner::~Runner() = default;

// Flushed after each line, so what was printed is already out if the program breaks off later.
void Runner::print(const std::string& text) { out_->write(text.data(), std::streamsize(text.size())).put('\n').flush(); }

// Does not return: the exception ends the scenario in play() with status 1. Callers rely on this
// and use pointers they have tested without a further branch.
void Runner::fail(const std::string& found) { throw Failure{1, found}; }

// With text checks off, a wanted text such as "Да" is not compared, while plain ASCII like "data1"
// still is. The cast matters where char is signed, as such bytes would be negative.
bool Runner::checksText(const std::string& want) const {
    if (textChecks()) return true;
    // The game's texts are Russian: every one of them holds a letter beyond ASCII.
    for (char c : want)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

Program& Runner::program() {
    // Starts the program at the first need, so set-up commands can do their work before it as long
    // as they do not call this.
    if (!program_) startProgram();
    return *program_;
}

void Runner::startProgram() {
    // The windows are created (the main window runs its layout check), then the main window is
    // shown: its first activation opens the main menu.
    ui::startLanguage(backend_, options_.language);
    // Stored before start() runs, so a call to program() from within the start finds this object
    // and does not begin a second one.
    program_ = std::make_unique<Program>(backend_);
    backend_.attach(program_->app);
    program_->start();
    checkFaults();
}

void Runner::checkFaults() {
    if (backend_.faults.empty()) return;
    std::string what;
    for (const auto& f : backend_.faults) what += (what.empty() ? "" : "; ") + f;
    // Cleared before failing, as fail() throws and nothing after it would run.
    backend_.faults.clear();
    fail(what);
}

void Runner::report(int status, const std::string& what) {
    // Standard output goes first, so that in a shared terminal the message follows the lines that
    // led to it.
    out_->flush();
    // No current line means the failure came after the last one, when the program was started for
    // set-up lines alone.
    if (line_)
        *err_ << options_.scenarioName << ":" << line_->number << ": " << line_->source << "\n";
    else
        *err_ << options_.scenarioName << ": at the end of the file\n";
    *err_ << "  " << (status == 2 ? "cannot parse: " : "found: ") << what << "\n" << std::flush;
}

int Runner::play(const std::string& text) { return play(parseScenario(text)); }

int Runner::play(const Scenario& sc) {
    if (sc.error) {
        Line l{sc.error->line, sc.error->source, "", {}};
        line_ = &l;
        report(2, sc.error->what);
        line_ = nullptr;
        return 2;
    }
    try {
        for (const Line& l : sc.lines) {
            line_ = &l;
            // Lines from parseScenario carry their command; for a Scenario built in another way it
            // is looked up by name.
            const Command* cmd = l.found ? l.found : findCommand(l.command);
            if (!cmd) throw Failure{2, "unknown command '" + l.command + "'"};
            // The game answers one line in the state of the disk the line began with.
            ui::GameFiles::LookOnce lookOnce;
            // The first line that is no set-up command starts the program, and a failure in
            // starting is reported against that line.
            if (!cmd->setup && !program_) startProgram();
            cmd->run(*this, l);
            // Faults the backend gathered stop the scenario even when the command itself returned
            // normally.
            checkFaults();
        }
        line_ = nullptr;
        // A scenario of set-up lines only still starts the program.
        if (!program_) startProgram();
    } catch (const Failure& f) {
        report(f.status, f.what);
        line_ = nullptr;
        return f.status;
    } catch (const std::exception& e) {
        // Whatever else stops a command is a command that could not be carried out.
        report(1, std::string("the command broke off: ") + e.what());
        line_ = nullptr;
        return 1;
    }
    return 0;
}

// ---- Names ----

std::optional<Runner::Named> Runner::find(const std::string& name) {
    Program& p = program();
    std::string formName = "Form1", local = name;
    const size_t dot = name.find('.');
    // Split at the first dot; whatever follows belongs to the local name.
    if (dot != std::string::npos) {
        formName = name.substr(0, dot);
        local = name.substr(dot + 1);
    } else if (p.app.findForm(name)) {
        Named n;
        // Only the form is set. window() recognises a window by the absence of a component, timer
        // and menu.
        n.form = p.app.findForm(name);
        n.name = name;
        return n;
    }
    ui::Form* form = p.app.findForm(formName);
    if (!form || local.empty()) return std::nullopt;
    Named n;
    n.form = form;
    n.name = formName + "." + local;
    // Components come before timers, timers before menus, and menus before their commands; the
    // first match wins if a name occurs twice.
    if ((n.component = form->find(local))) return n;
    if ((n.timer = form->findTimer(local))) return n;
    if ((n.menu = form->findMenu(local))) return n;
    for (ui::Menu* m : form->menus())
        for (const ui::MenuItem& item : m->items)
            if (item.name == local) {
                // A command sets both menu and menuItem, so a test for menu alone is true for
                // commands as well.
                n.menu = m;
                n.menuItem = &item;
                return n;
            }
    return std::nullopt;
}

Runner::Named Runner::resolve(const std::string& name) {
    auto n = find(name);
    // fail() throws, so the value below is there whenever it is read.
    if (!n) fail("no component, window, timer or menu named '" + name + "'");
    return *n;
}

ui::Form& Runner::window(const std::string& name) {
    Named n = resolve(name);
    if (n.component || n.timer || n.menu) fail("'" + name + "' is not a window");
    return *n.form;
}

ui::Component& Runner::component(const std::string& name) {
    Named n = resolve(name);
    if (!n.component) fail("'" + name + "' is not a component");
    return *n.component;
}

ui::Timer& Runner::timer(const std::string& name) {
    Named n = resolve(name);
    if (!n.timer) fail("'" + name + "' is not a timer");
    return *n.timer;
}

// ---- Input ----

void Runner::requireRunning() {
    if (program().app.ended()) fail("input after the program has ended");
}

// The window comes first, then the component and its parents from the inside out. Hidden is looked
// for along the whole chain before disabled, so a disabled button on a hidden parent is reported
// as hidden by that parent.
std::string Runner::whyIgnored(const ui::Form& form, const ui::Component* c) {
    if (!form.visible()) return form.name + " is hidden";
    if (form.minimized()) return form.name + " is minimized";
    if (!form.enabled()) return form.name + " is disabled";
    if (c) {
        for (const ui::Component* p = c; p; p = p->parent)
            if (!p->visible) return nameOf(*p) + " is hidden";
        for (const ui::Component* p = c; p; p = p->parent)
            if (!p->enabled) return nameOf(*p) + " is disabled";
    }
    return {};
}

static const char* buttonName(ui::MouseButton b) {
    switch (b) {
    case ui::MouseButton::Left: return "left";
    case ui::MouseButton::Right: return "right";
    case ui::MouseButton::Middle: return "middle";
    }
    return "left";
}

void Runner::clickAt(ui::Form& form, int x, int y, ui::MouseButton button, const std::string& aimedAt) {
    requireRunning();
    // aimedAt serves only the log; the hit is decided by the coordinates.
    const std::string at = std::string(buttonName(button)) + " " + (aimedAt.empty() ? form.name : aimedAt) + " (" +
                           std::to_string(x) + "," + std::to_string(y) + ")";
    if (std::string why = whyIgnored(form); !why.empty()) {
        log("> ignored: click " + at + ": " + why);
        return;
    }
    // The topmost component at the point need not be the one the scenario named.
    ui::Component* target = form.hitTest(x, y);
    if (!target) {
        // A click on bare window area is still handed to the application below, as only a disabled
        // target returns early.
        log("> click " + at + ": nothing there");
    } else if (!target->enabled) {
        log("> ignored: click " + at + ": " + nameOf(*target) + " is disabled");
        return;
    } else {
        log("> click " + at + " -> " + nameOf(*target));
    }
    // Comes after the log line, so whatever the click causes is printed beneath it.
    app().mouseDown(form, x, y, button);
}

std::string Runner::variableValue(const std::string& name) {
    const Variable* v = findVariable(name);
    if (!v) fail("no variable named '" + name + "'");
    // Reading a value starts the program if it is not running yet.
    return v->get(program());
}

}  // namespace replay
