// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a conversation script, as the game reads it. The input's first four bytes pick the
// conversation, the portrait, the state its rules look at and the replies chosen; the rest is written as that
// conversation's file in the game folder, and the conversation is opened and played through the
// real window until it ends (or for sixty replies), after which the main window takes over.
#include <array>

#include "conversations/conversation_window.h"
#include "fuzz_game.h"

namespace {

const std::array<const char*, 25> kConversations = {
    "data0", "data00", "data1", "data2", "data3", "data4",  "data40", "data5", "data6",
    "data7", "data8",  "data9", "datd",  "datd2", "datd3",  "datd5",  "datg1", "datg2",
    "datg3", "datg4",  "datg5", "dato",  "dato5", "datx0", "data0x"};
const std::array<const char*, 4> kPortraits = {"pict1", "pict2", "pict3", "pict4"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzgame::Input in{data, size};
    const std::uint8_t pick = in.take();
    const std::uint8_t portrait = in.take();
    const std::uint8_t flags = in.take();
    std::uint32_t choices = in.take() * 2654435761u + 1;
    const std::string name = kConversations[pick % kConversations.size()];
    const std::string script = in.rest();
    const fuzzgame::Replaced replaced(fuzzgame::folder().root / "data" / (name + ".dat"), script);

    fuzzgame::Game g;
    g.newGame();
    TForm1& f1 = g.f1();
    TForm2& f2 = *g.program.windows.Form2;
    core::GameState& s = g.s();
    s.testMark = 2 + (flags & 3);
    s.highlightWrongReplies = flags & 4;
    s.girlSpecialReply = flags & 8;
    s.bribeInZachetka = flags & 16;
    s.ticketChanged = flags & 32;
    s.mayAskGoOut = s.mayAskCloseDoor = flags & 64;
    s.prepodWatching = flags & 128;
    g.app().deliver([&] { f1.startConversation(name, kPortraits[portrait % kPortraits.size()]); });

    for (int step = 0; step < 60 && f2.visible() && !g.app().ended(); ++step) {
        if (!f2.replyPending) fuzzgame::broken("the conversation window waits for nothing");
        int shown[3], count = 0;
        for (int n = 1; n <= 3; ++n)
            if (f2.reply(n)->visible) shown[count++] = n;
        if (count == 0) fuzzgame::broken("a node with no reply to choose");
        choices = choices * 1103515245u + 12345u;
        g.press(*f2.reply(shown[(choices >> 16) % unsigned(count)]));
        g.checkGoesOn("after a reply");
    }
    g.backend.advance(3000);
    g.checkGoesOn("three seconds later");
    // The player's files are left alone.
    if (fuzzgame::readFile(replaced.path()) != script) fuzzgame::broken("the script was changed");
    return 0;
}
