// SPDX-License-Identifier: GPL-3.0-or-later
// druven-replay: plays a scenario file on the headless backend. This header is the runner's API for
// the files that add commands (each tools/replay/*.cpp is built in; main.cpp holds only main()).
//
// Adding a command
// ----------------
// In a .cpp of tools/replay, register it with a static registrar:
//
//     #include "replay/runner.h"
//     namespace {
//     replay::CommandRegistrar reply{{
//         .name = "reply",
//         .check = [](const replay::Line& l) { return replay::checkArgs(l, 1, 1); },
//         .run = [](replay::Runner& r, const replay::Line& l) {
//             const int n = replay::number(l.args[0]);
//             ...                       // drive the program through r.program() / r.app()
//             r.log("> reply 1");       // a line of the transcript
//             r.fail("no conversation window open");   // status 1 at this line
//         }}};
//     }
//
// A name of two words ("expect line") is looked up before the one-word name ("expect"), so
// `expect` takes new checks the same way: `.name = "expect score"` receives the words after
// "score" as its args. `check` runs when the file is read (before anything is played): return an
// empty string when the line is well formed, or what is wrong with it, which ends the run with
// status 2. `run` plays the line; `Runner::fail` ends the run with status 1 ("what was found
// instead"). After each line the runner also fails on any fault the headless backend recorded (a
// rigged draw out of range, a confirmation box with no answer queued). A command with `.setup =
// true` may run before the program starts (seed, rig, answer, saved); any other command starts the
// program first.
//
// Adding a window's own variable (for `expect state`, `set` and `state`)
// -----------------------------------------------------------------------
//     replay::VariableRegistrar finalScore{"Form3.finalScore",
//         replay::intVariable([](Program& p) -> int& { return p.windows.Form3->finalScore; })};
// flagVariable / intVariable / textVariable cover bool, int and std::string members; anything else
// can fill in Variable::get and Variable::set by hand. The table of the windows' variables is in
// variables.cpp; a row may equally live in the owner's own command file.
//
// Transcript
// ----------
// Standard output carries the headless backend's event lines as they happen, and the runner's own
// lines, which start with "> ": the input played (with the component that got a click), input
// that was ignored and why, and variables set by the scenario.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/program.h"
#include "ui/headless/headless_backend.h"
#include "ui/language.h"

namespace replay {

// One word of a line: a bare word, or a text written in double quotes (escapes resolved).
struct Arg {
    std::string text;
    bool quoted = false;
};

struct Command;

struct Line {
    int number = 0;        // in the file, from 1
    std::string source;    // as written
    std::string command;   // the command's name ("click", "expect status")
    std::vector<Arg> args; // the words after the name
    const Command* found = nullptr;  // the command, as parseScenario found it (else looked up by name)
};

// Splits a line into words. Words are separated by blanks; a text in double quotes may hold
// blanks, with \" for a quote, \\ for a backslash and \n for a line break; a backslash before any
// other character stands for itself. Returns what is wrong, or empty.
std::string splitWords(const std::string& text, std::vector<Arg>& words);

// ---- Argument helpers for Command::check (empty string: fine) and run ----
std::string checkArgs(const Line& line, size_t min, size_t max);  // max: SIZE_MAX for any number
bool isNumber(const Arg& arg);
int number(const Arg& arg);  // the value of a word that isNumber accepted
std::optional<ui::MouseButton> buttonWord(const Arg& arg);

class Runner;

struct Command {
    std::string name;
    bool setup = false;
    std::function<std::string(const Line&)> check;
    std::function<void(Runner&, const Line&)> run;
};
void registerCommand(Command command);
const Command* findCommand(const std::string& name);
struct CommandRegistrar {
    explicit CommandRegistrar(Command command) { registerCommand(std::move(command)); }
};

// A variable of the program by name, as text: flags true/false, numbers, strings in double quotes.
struct Variable {
    std::function<std::string(Program&)> get;
    // From the text of a scenario word (a string's text without its quotes); false when it does not fit.
    std::function<bool(Program&, const std::string&)> set;
};
void registerVariable(const std::string& name, Variable variable);
const Variable* findVariable(const std::string& name);
std::vector<std::string> variableNames();
// The check of a VARIABLE (a bare word) followed by one value: `set`, `expect state`.
std::string checkVariableAndValue(const Line& line);
Variable flagVariable(std::function<bool&(Program&)> member);
Variable intVariable(std::function<int&(Program&)> member);
Variable textVariable(std::function<std::string&(Program&)> member);
struct VariableRegistrar {
    VariableRegistrar(const std::string& name, Variable variable) { registerVariable(name, std::move(variable)); }
};

// Reading a whole scenario: its lines (blank lines and comments left out), or the first line that
// cannot be parsed.
struct ParseError {
    int line = 0;
    std::string source;
    std::string what;
};
struct Scenario {
    std::vector<Line> lines;
    std::optional<ParseError> error;
};
Scenario parseScenario(const std::string& text);

// Thrown by Runner::fail and by a run that meets a line it cannot parse.
struct Failure {
    int status;
    std::string what;
};

class Runner {
public:
    struct Options {
        std::filesystem::path root;     // the game folder
        std::filesystem::path saveDir;  // where save.sav lives
        std::ostream* out = nullptr;    // the transcript (standard output when null)
        std::ostream* err = nullptr;    // the failure report (standard error when null)
        std::string scenarioName = "scenario";
        ui::Language language = ui::Language::Russian;  // the texts' language (the suite's is Russian)
        // Off: the checks of texts the player reads hold whatever the texts are (a run in another
        // language than the scenario was written in); see textChecks.
        bool textChecks = true;
    };
    explicit Runner(Options options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Plays a scenario and returns the exit status: 0 it ran to its end, 1 a check failed or a
    // command could not be carried out, 2 a line could not be parsed. On 1 and 2 the failure
    // report names the line number, the line and what was found instead.
    int play(const std::string& text);
    int play(const Scenario& scenario);

    // ---- For commands ----
    ui::HeadlessBackend& backend() { return backend_; }
    bool started() const { return program_ != nullptr; }
    // The program; starts it when it has not started yet.
    Program& program();
    ui::App& app() { return program().app; }
    TForm1& form1() { return program().form1(); }
    const Line& line() const { return *line_; }
    // Whether the checks compare the texts the player reads: a text a check names in Russian
    // letters (`expect status`, `line`, `replies`, `caption`, `hint`, `text`, the texts of `expect
    // message` and `confirm`, and `expect logged` or `never`). Without, those checks still find
    // what they name (a box is still taken off the queue) but hold whatever it reads; a text with
    // no Russian letter in it (a number, "HELP", an empty line) is compared all the same.
    bool textChecks() const { return options_.textChecks; }
    bool checksText(const std::string& want) const;
    bool sameText(const std::string& found, const std::string& want) const { return found == want || !checksText(want); }

    [[noreturn]] void fail(const std::string& found);
    // A line of the transcript from the runner itself (it starts with "> "); `expect logged` sees it.
    void log(std::string text) { backend_.log(std::move(text)); }
    // A line of output that is not part of the transcript (`show`, `state`).
    void print(const std::string& text);

    // Names as scenarios write them: a bare name is a component (or timer, menu or menu command)
    // of Form1, "FormN.name" one of another window, a bare "FormN" the window itself.
    struct Named {
        ui::Form* form = nullptr;            // always set
        ui::Component* component = nullptr;  // or one of the following, or none for the window
        ui::Timer* timer = nullptr;
        ui::Menu* menu = nullptr;
        const ui::MenuItem* menuItem = nullptr;  // with menu: the menu holding it
        std::string name;                    // "Form1.corr", "Form5"
    };
    std::optional<Named> find(const std::string& name);
    Named resolve(const std::string& name);  // fails (status 1) when unknown
    ui::Form& window(const std::string& name);
    ui::Component& component(const std::string& name);
    ui::Timer& timer(const std::string& name);
    static std::string nameOf(const ui::Component& c) { return c.form.name + "." + c.name; }

    // Input: fails when the program has ended.
    void requireRunning();
    // Why input to the window (and the component) would be ignored on screen, or empty.
    static std::string whyIgnored(const ui::Form& form, const ui::Component* component = nullptr);
    // A press at a client-area point of a window, reaching whatever lies topmost there; prints the
    // component that got it (or why it was ignored). aimedAt: the name the scenario aimed at.
    void clickAt(ui::Form& form, int x, int y, ui::MouseButton button, const std::string& aimedAt = {});

    // A variable's value as text (state variables by name, window variables as "FormN.var").
    std::string variableValue(const std::string& name);

    // The first transcript line that `expect logged` still searches (the lines before it have been
    // passed by an earlier match).
    size_t logCursor = 0;

private:
    void startProgram();
    void checkFaults();
    void report(int status, const std::string& what);

    Options options_;
    ui::HeadlessBackend backend_;
    std::unique_ptr<Program> program_;
    const Line* line_ = nullptr;
    std::ostream* out_;
    std::ostream* err_;
};

// Compares file names as the game does: without regard to case.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace replay
