// SPDX-License-Identifier: GPL-3.0-or-later
// The game put into one of the states the dialogue compiler plays a script in: what the player
// carries and the flags the script's replies depend on.
#pragma once

#include "core/game.h"
#include "scriptc.h"

namespace test {

inline void enterWorld(TForm1& f1, const scriptc::World& w) {
    core::GameState& s = f1.state;
    f1.dengi->visible = w.money;
    f1.bottle->visible = w.beer;
    s.mayAskGoOut = w.mayAskGoOut;
    s.mayAskCloseDoor = w.mayAskCloseDoor;
    s.bribeInZachetka = w.bribeInZachetka;
    s.ticketChanged = w.ticketChanged;
    s.beerBought = w.beerBought;
    s.girlSpecialReply = w.girlSpecialReply;
    s.testMark = w.testMark;
}

}  // namespace test
