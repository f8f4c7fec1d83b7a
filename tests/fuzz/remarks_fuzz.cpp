// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the closing remarks, as the results read them. The first three input bytes pick the
// remarks the player earned, the ending and the mark; the rest is written as "data\datax.dat". The
// ending picture is shown as the game shows it, its clock runs out, and the results must reach the
// closing text with no more remark boxes than there are remarks, then OK ends the game.
#include "fuzz_game.h"
#include "shell/closing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzgame::Input in{data, size};
    const unsigned earned = unsigned(in.take()) | unsigned(in.take()) << 8;
    const std::uint8_t how = in.take();
    const std::string remarks = in.rest();
    const fuzzgame::Replaced replaced(fuzzgame::folder().root / "data" / "datax.dat", remarks);

    fuzzgame::Game g;
    g.newGame();
    TForm5& f5 = *g.program.windows.Form5;
    g.backend.uncheckedBoxes.clear();
    int remarkCount = 0;
    g.app().deliver([&] {
        core::GameState& s = g.s();
        for (int i = 1; i <= 14; ++i) {
            s.setRemark(i, earned >> (i - 1) & 1);
            remarkCount += s.remark(i);
        }
        s.testEnded = true;
        s.testMark = 2 + (how >> 2) % 4;
        s.drinkAgreed = how & 16;
        switch (how & 3) {
        case 0: s.wentHome = true; break;
        case 1: s.girlEnding = true; break;
        case 2: s.drinkEnding = true; break;
        default: s.noHelpEnding = true; break;
        }
        f5.show();
        g.f1().hide();
    });
    g.checkGoesOn("at the ending picture");
    g.backend.advance(5000);
    g.checkGoesOn("after the results");
    if (!f5.menuFinished) fuzzgame::broken("the results did not reach the closing text");
    if (f5.Memo1->lines != shell::closingText()) fuzzgame::broken("the closing text is not shown");
    // The remarks, then at most the mark, the mood and the ending's own line.
    if (int(g.backend.uncheckedBoxes.size()) > remarkCount + 3) fuzzgame::broken("more boxes than remarks");
    for (const auto& box : g.backend.uncheckedBoxes)
        if (box.confirm) fuzzgame::broken("the results asked a question");
    g.press(*f5.Button1);
    if (!g.app().ended()) fuzzgame::broken("OK after the results did not end the game");
    return 0;
}
