// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the saved game, as the game loads it. The input is written as "save.sav"; the main
// menu offers LOAD (or not, for a file without a first line), LOAD is pressed, and the loaded game
// runs for a while on its own. A record the game could not have written is reported and restores
// nothing; whatever the file held, loading never changes or removes it.
#include "conversations/conversation_window.h"
#include "core/savefile.h"
#include "core/savegame.h"
#include "fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string stored(reinterpret_cast<const char*>(data), size);
    const fuzzgame::Replaced replaced(fuzzgame::folder().saveDir / "save.sav", stored);

    fuzzgame::Game g;
    TForm5& f5 = *g.program.windows.Form5;
    const std::string firstLine = stored.substr(0, stored.find_first_of("\r\n"));
    if (f5.Button5->enabled == firstLine.empty()) fuzzgame::broken("LOAD is offered for a save without a first line, or refused for one with it");
    if (!f5.Button5->enabled) return 0;
    g.press(*f5.Button5);
    g.checkGoesOn("after LOAD");

    const std::string record = core::decodeSaveRecord(firstLine);
    if (!core::saveRecordReadable(record) && !g.reported("save.sav"))
        fuzzgame::broken("a record the game cannot have written is loaded without a report");
    if (core::saveRecordReadable(record) && g.reported("save.sav"))
        fuzzgame::broken("a readable record is reported as damaged");

    // The loaded game runs on: its clocks, its messages, a conversation it starts.
    TForm2& f2 = *g.program.windows.Form2;
    for (int second = 0; second < 20 && !g.app().ended(); ++second) {
        g.backend.advance(1000);
        if (f2.visible() && f2.replyPending) g.press(*f2.RadioButton1);
        g.checkGoesOn("while the loaded game runs");
    }
    if (fuzzgame::readFile(replaced.path()) != stored) fuzzgame::broken("loading changed the saved game");
    return 0;
}
