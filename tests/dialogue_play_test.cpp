// SPDX-License-Identifier: GPL-3.0-or-later
// The compiler's proof that a conversation's outcomes can be reached holds in the game itself:
// every path of replies the compiler finds, in every state it plays a script in, is played here
// through the real conversation window on the compiled file, and ends as the compiler said.
#include <gtest/gtest.h>

#include <filesystem>

#include "conversations/conversation_window.h"
#include "harness.h"
#include "script_worlds.h"
#include "scriptc.h"
#include "ui/files.h"

namespace {

int resultOf(const std::string& ending) {
    if (ending == "99" || ending == "55") return 99;
    if (ending == "00") return 0;
    return -1;
}

TEST(DialoguePlay, EveryPathTheCompilerFindsEndsSoInTheGame) {
    // The main menu stays open over the main window, so an ended conversation gives nothing back
    // to it and no outcome is acted on: what is checked is what the conversation window hands back.
    test::Game g;
    TForm1& f1 = g.f1();
    TForm2& f2 = *g.program.windows.Form2;
    core::GameState& s = g.s();
    const std::filesystem::path dir = std::filesystem::path(DRUVEN_SOURCE_DIR) / "assets" / "dialogues";
    int played = 0;
    for (const std::string& name : scriptc::catalogue()) {
        std::vector<scriptc::Problem> problems;
        const scriptc::Script script = scriptc::parseScript(name, ui::readWholeFile(dir / (name + ".txt")).value_or(""), problems);
        ASSERT_TRUE(problems.empty()) << name;
        for (const scriptc::World& w : scriptc::worldsFor(name)) {
            for (const scriptc::Ending& e : scriptc::explore(script, w).endings) {
                test::enterWorld(f1, w);
                s.prepodWatching = false;
                s.talkEnded55 = false;
                s.claimedMark = 0;
                s.drinkAgreed = false;
                f2.notedCode.clear();
                s.scriptName = name;
                s.portraitName = name == "data5" ? "pict2" : "pict1";
                f2.hide();
                f2.show();

                std::string where = name + " [" + w.label + "] replies";
                for (int k : e.replies) where += " " + std::to_string(k);
                ASSERT_TRUE(f2.visible()) << where;
                for (size_t i = 0; i < e.replies.size(); ++i) {
                    ASSERT_TRUE(f2.visible() && f2.replyPending) << where << ": ended after " << i << " replies";
                    ui::Component* reply = f2.reply(e.replies[i]);
                    ASSERT_TRUE(reply->shown()) << where << ": reply " << e.replies[i] << " is hidden";
                    g.app().press(*reply);
                }
                EXPECT_FALSE(f2.visible()) << where << ": the conversation goes on";
                EXPECT_EQ(s.talkResult, resultOf(e.code)) << where;
                EXPECT_EQ(s.talkEnded55, e.code == "55") << where;
                EXPECT_EQ(f2.notedCode, e.trail.notedCode) << where;
                EXPECT_EQ(f2.reply20Chosen, e.trail.reply20) << where;
                EXPECT_EQ(s.drinkAgreed, e.trail.drinkAgreed) << where;
                if (name == "data0") EXPECT_EQ(s.claimedMark, e.trail.claimedMark) << where;
                if (e.trail.specialSet) EXPECT_TRUE(s.girlSpecialReply) << where;
                ++played;
            }
        }
    }
    EXPECT_GT(played, 100);
}

}  // namespace
