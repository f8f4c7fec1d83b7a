// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the walkthrough, as the hidden options read it. The input is written as
// "data\datas.dat"; the options are opened with their code, the walkthrough is chosen and paged
// with >>NEXT>> to its EXIT, which ends the game. A page shows whole lines (a stored byte that reads
// back as a line break starts a line of its own, as it does in the scratch copy), and the scratch
// copy of the walkthrough is gone at the end.
#include "fuzz_game.h"
#include "side/hidden_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string walk(reinterpret_cast<const char*>(data), size);
    const fuzzgame::Replaced replaced(fuzzgame::folder().root / "data" / "datas.dat", walk);
    // Each stored byte can end at most two lines of the scratch copy ("\r" read back, then "\r\n").
    const std::size_t mostLines = 2 * size + 1;

    fuzzgame::Game g;
    g.newGame();
    for (char c : std::string("vexlor")) g.app().key(g.f1(), std::string(1, c));
    TForm4& f4 = *g.program.windows.Form4;
    if (!f4.visible()) fuzzgame::broken("the hidden options did not open");
    g.press(*f4.r3);
    g.press(*f4.BitBtn1);
    std::filesystem::path scratch = g.backend.files().scratchPath(f4.scratch);
    if (f4.scratch.empty() || scratch.empty()) fuzzgame::broken("the walkthrough has no scratch copy");
    for (int page = 1; page <= 6 && !g.app().ended(); ++page) {
        if (f4.Memo1->lines.size() > mostLines) fuzzgame::broken("a page longer than the file");
        for (const std::string& line : f4.Memo1->lines)
            if (line.find_first_of("\r\n") != std::string::npos) fuzzgame::broken("a line break inside a line of a page");
        g.checkGoesOn("on a page of the walkthrough");
        g.press(*f4.BitBtn1);
    }
    if (!g.app().ended()) fuzzgame::broken("EXIT did not end the game");
    std::error_code ec;
    if (std::filesystem::exists(scratch, ec)) fuzzgame::broken("the scratch copy of the walkthrough is left behind");
    return 0;
}
