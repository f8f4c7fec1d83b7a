// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up: the random source, the answers of the confirmation boxes, the saved game, variables.
#include "core/savefile.h"
#include "replay/runner.h"
#include "ui/text.h"

namespace replay {
namespace {

// Returns an empty string when the words are well formed, otherwise the first problem found. The
// count is tested first, then each word in order, and isNumber comes before number because number
// only takes a word that isNumber accepted.
std::string checkNumbers(const Line& l, size_t min, size_t max, bool nonNegative) {
    if (std::string e = checkArgs(l, min, max); !e.empty()) return e;
    for (const Arg& a : l.args) {
        if (!isNumber(a)) return "'" + a.text + "' is not a whole number";
        if (nonNegative && number(a) < 0) return "'" + a.text + "' is negative";
    }
    return {};
}

CommandRegistrar seed{{
    .name = "seed",
    .setup = true,
    .check = [](const Line& l) { return checkNumbers(l, 1, 1, true); },
    .run = [](Runner& r, const Line& l) { r.backend().seed(unsigned(number(l.args[0]))); },
}};

// Negative values pass the check here, unlike in seed, whose value is converted to unsigned.
CommandRegistrar rig{{
    .name = "rig",
    .setup = true,
    .check = [](const Line& l) { return checkNumbers(l, 1, SIZE_MAX, false); },
    .run =
        [](Runner& r, const Line& l) {
            for (const Arg& a : l.args) r.backend().rig(number(a));
        },
}};

CommandRegistrar answer{{
    .name = "answer",
    .setup = true,
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 1, SIZE_MAX); !e.empty()) return e;
            for (const Arg& a : l.args)
                if (a.quoted || (a.text != "yes" && a.text != "no")) return "an answer is yes or no, not '" + a.text + "'";
            // Spelled as std::string() rather than {} because the lambda's return type is deduced
            // and every return must agree.
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            // Queued in the order written: "answer yes no" queues true, then false.
            for (const Arg& a : l.args) r.backend().queueAnswer(a.text == "yes");
        },
}};

CommandRegistrar saved{{
    .name = "saved",
    .setup = true,
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 1, 1); !e.empty()) return e;
            if (!l.args[0].quoted) return std::string("the record is written in double quotes");
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            // The scenario's text is converted to CP1251 before encoding, so the record is built
            // from those bytes.
            const std::string bytes = core::encodeSaveRecord(ui::toCp1251(l.args[0].text));
            if (!r.backend().files().write("save.sav", bytes))
                r.fail("save.sav could not be written in " + r.backend().files().saveDir().string());
        },
}};

CommandRegistrar set{{
    .name = "set",
    .check = checkVariableAndValue,
    .run =
        [](Runner& r, const Line& l) {
            const std::string& name = l.args[0].text;
            const Variable* v = findVariable(name);
            // fail does not return, so v is non-null from here on.
            if (!v) r.fail("no variable named '" + name + "'");
            Program& p = r.program();
            const std::string before = v->get(p);
            // Variable::get puts strings in double quotes, so the current value's first character
            // tells a text from a number or flag.
            const bool wasText = !before.empty() && before.front() == '"';
            // The kinds are compared before set is called, so a mismatch changes nothing: with
            // Form3.finalScore at 0, a quoted "5" is refused although its digits would fit.
            if (wasText != l.args[1].quoted || !v->set(p, l.args[1].text))
                r.fail("'" + l.args[1].text + "' does not fit " + name + " (now " + before + ")");
            // The value is read back through get, so the transcript shows what the variable now
            // holds, not the word as typed.
            r.log("> set " + name + "=" + v->get(p) + " (by the scenario)");
        },
}};

}  // namespace
}  // namespace replay
