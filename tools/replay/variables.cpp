// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' own variables, by the names scenarios give them ("Form5.menuFinished"). The game
// state's variables are found by their own names without a table.
//
// To add one: a row below (or a VariableRegistrar in your own file of tools/replay), with
// flagVariable / intVariable / textVariable and an accessor returning a reference to the member.
#include "conversations/conversation_window.h"
#include "core/game.h"
#include "replay/runner.h"
#include "shell/main_menu.h"
#include "side/card_game.h"
#include "side/hidden_options.h"

namespace replay {
namespace {

#define DRUVEN_VAR(kind, form, member)                                               \
    VariableRegistrar var_##form##_##member{#form "." #member,                       \
                                            kind([](Program& p) -> auto& { return p.windows.form->member; })}

DRUVEN_VAR(textVariable, Form1, musicFile);

DRUVEN_VAR(textVariable, Form2, scriptFile);
DRUVEN_VAR(textVariable, Form2, scriptLine);
DRUVEN_VAR(textVariable, Form2, currentCode);
DRUVEN_VAR(textVariable, Form2, replyCode1);
DRUVEN_VAR(textVariable, Form2, replyCode2);
DRUVEN_VAR(textVariable, Form2, replyCode3);
DRUVEN_VAR(flagVariable, Form2, replyPending);
DRUVEN_VAR(flagVariable, Form2, refusalNoBribe);
DRUVEN_VAR(flagVariable, Form2, refusalTicketChanged);
DRUVEN_VAR(textVariable, Form2, notedCode);
DRUVEN_VAR(flagVariable, Form2, reply20Chosen);

DRUVEN_VAR(intVariable, Form3, finalScore);

DRUVEN_VAR(intVariable, Form5, helpPage);
DRUVEN_VAR(flagVariable, Form5, menuFinished);
DRUVEN_VAR(intVariable, Form5, slideNumber);
DRUVEN_VAR(flagVariable, Form5, markPictureShown);

#undef DRUVEN_VAR

}  // namespace
}  // namespace replay
