// SPDX-License-Identifier: GPL-3.0-or-later
// `card N`, `card stranger`, `card other`: a click on a card of the card game, and the card
// game's and hidden options window's own variables.
#include "core/game.h"
#include "replay/runner.h"
#include "side/card_game.h"
#include "side/hidden_options.h"

namespace replay {
namespace {

// Turns a card position or a word into a mouse click in the middle of that card's frame, and gives
// scripts named access to variables of two windows. The argument is checked first, so the run step
// can rely on a number from 1 to 8 or one of the two words. The words are resolved against the
// current deal only when the command runs.
CommandRegistrar card{{
    .name = "card",
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 1, 1); !e.empty()) return e;
            const Arg& a = l.args[0];
            if (!a.quoted && (a.text == "stranger" || a.text == "other")) return std::string();
            // isNumber comes first so that number is asked only about a numeric argument.
            if (isNumber(a) && number(a) >= 1 && number(a) <= 8) return std::string();
            return std::string("card takes a position 1..8, stranger or other");
        },
    .run =
        [](Runner& r, const Line& l) {
            r.requireRunning();
            TForm3& f = *r.program().windows.Form3;
            const std::string& word = l.args[0].text;
            int pos = 0;
            if (word == "stranger" || word == "other") {
                // The position is known only at run time, so this cannot be part of the check. A
                // value outside 1 to 8 would pick no valid frame below.
                if (f.newCardPos < 1 || f.newCardPos > 8) r.fail("no turn of the card game has been dealt");
                // Any card but the new one serves as the other: with the new card at 1 it is 2,
                // with the new card at 5 it is 1.
                pos = word == "stranger" ? f.newCardPos : (f.newCardPos == 1 ? 2 : 1);
            } else {
                pos = number(l.args[0]);
            }
            ui::Component& frame = *f.frame(pos);
            // With absLeft 100 and width 71 the click falls at x = 135, as the division drops the
            // half.
            r.clickAt(f, frame.absLeft() + frame.width / 2, frame.absTop() + frame.height / 2, ui::MouseButton::Left,
                      Runner::nameOf(frame));
        },
}};

// The script name is the window and member joined by a dot, such as "Form3.cardScore". The lambda
// returns a reference and goes through the program each time, so it reaches the live member. The
// kind must suit the member's type.
#define DRUVEN_VAR(kind, form, member)                                               \
    VariableRegistrar var_##form##_##member{#form "." #member,                       \
                                            kind([](Program& p) -> auto& { return p.windows.form->member; })}

DRUVEN_VAR(intVariable, Form3, cardScore);
DRUVEN_VAR(intVariable, Form3, timeLeft);
DRUVEN_VAR(intVariable, Form3, newCardPos);
DRUVEN_VAR(intVariable, Form3, pickedPos);
DRUVEN_VAR(intVariable, Form4, nextPageMark);
DRUVEN_VAR(intVariable, Form4, walkPage);
DRUVEN_VAR(textVariable, Form4, walkPageText);

#undef DRUVEN_VAR

}  // namespace
}  // namespace replay
