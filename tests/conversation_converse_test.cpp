// SPDX-License-Identifier: GPL-3.0-or-later
// The scenario runner's `converse` on every script of the game: every ending the conversation
// compiler finds reachable in a state the game plays the script in, `converse` reaches too, replies
// chosen one by one on screen; and `converse node` stops at a node on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "conversations/conversation_window.h"
#include "harness.h"
#include "replay/runner.h"
#include "script_worlds.h"
#include "scriptc.h"
#include "ui/files.h"

namespace fs = std::filesystem;

namespace {

// One conversation, opened in a runner of its own with its output and error text captured. The
// constructor builds the runner, puts the game in the given world and starts the script; a test
// then sends command lines through play() and looks at the window and the game state.
struct Play {
    Play(const fs::path& saveDir, const std::string& name, const scriptc::World& w) {
        replay::Runner::Options o;
        o.root = DRUVEN_RUNTIME_DIR;
        o.saveDir = saveDir;
        o.out = &out;
        o.err = &err;
        runner = std::make_unique<replay::Runner>(o);
        Program& p = runner->program();
        TForm1& f1 = *p.windows.Form1;
        // The world is entered before the conversation starts, so the window opens in the same
        // state that the compiler explored for its endings.
        test::enterWorld(f1, w);
        p.app.deliver([&] { f1.startConversation(name, name == "data5" ? "pict2" : "pict1"); });
    }
    // The runner gets a whole line, so the line feed is added here. The tests below expect 0 for a
    // command that worked and 1 for one that failed.
    int play(const std::string& line) { return runner->play(line + "\n"); }
    TForm2& form2() { return *runner->program().windows.Form2; }
    core::GameState& state() { return runner->program().windows.Form1->state; }

    // Declared before the runner because the runner is given pointers to both streams: members are
    // destroyed in reverse order, so the streams outlive it.
    std::ostringstream out, err;
    std::unique_ptr<replay::Runner> runner;
};

TEST(Converse, ReachesEveryEndingOfEveryScript) {
    const fs::path dir = fs::path(DRUVEN_SOURCE_DIR) / "assets" / "dialogues";
    const fs::path saveDir = test::scratchDir();
    int endings = 0, nodes = 0;
    for (const std::string& name : scriptc::catalogue()) {
        std::vector<scriptc::Problem> problems;
        const scriptc::Script script = scriptc::parseScript(name, ui::readWholeFile(dir / (name + ".txt")).value_or(""), problems);
        ASSERT_TRUE(problems.empty()) << name;
        for (const scriptc::World& w : scriptc::worldsFor(name)) {
            for (const scriptc::Ending& e : scriptc::explore(script, w).endings) {
                const std::string where = name + " [" + w.label + "] " + e.code;
                {
                    // Each ending needs a new Play, since reaching one closes the window and sets
                    // talkResult.
                    Play p(saveDir, name, w);
                    ASSERT_TRUE(p.form2().visible()) << where;
                    ASSERT_EQ(p.play("converse " + e.code), 0) << where << "\n" << p.err.str();
                    EXPECT_FALSE(p.form2().visible()) << where;
                    // The codes 00 and -1 end with the results 0 and -1; the other endings, such
                    // as 99, are expected to leave 99.
                    const int result = e.code == "00" ? 0 : e.code == "-1" ? -1 : 99;
                    EXPECT_EQ(p.state().talkResult, result) << where;
                    ++endings;
                }
                // The last node shown on the compiler's path, reached with `converse node`.
                const std::string& last = e.nodes.back();
                // Taking back() relies on the path holding at least one node. Paths whose last
                // node is 01 are skipped and not counted in nodes.
                if (last != "01") {
                    Play p(saveDir, name, w);
                    // The Play above has finished its conversation, so this walk starts again in a
                    // fresh one and must leave the window open at the node.
                    ASSERT_EQ(p.play("converse node " + last), 0) << where << " node " << last << "\n" << p.err.str();
                    EXPECT_TRUE(p.form2().visible()) << where;
                    EXPECT_EQ(p.form2().currentCode, last) << where;
                    ++nodes;
                }
            }
        }
    }
    // These floors keep the test from passing on nothing: with an empty catalogue, or no endings
    // found, the loops would check nothing at all.
    EXPECT_GT(endings, 60);
    EXPECT_GT(nodes, 30);
    std::error_code ec;
    fs::remove_all(saveDir, ec);
}

TEST(Converse, FailsWhereThereIsNoWay) {
    const fs::path saveDir = test::scratchDir();
    scriptc::World w;
    w.testMark = 5;
    {
        // No conversation open.
        std::ostringstream out, err;
        replay::Runner::Options o;
        o.root = DRUVEN_RUNTIME_DIR;
        o.saveDir = saveDir;
        o.out = &out;
        o.err = &err;
        // The runner is built by hand here because the constructor of Play opens a conversation.
        replay::Runner r(o);
        EXPECT_EQ(r.play("converse 99\n"), 1);
        EXPECT_NE(err.str().find("no conversation window open"), std::string::npos) << err.str();
        EXPECT_EQ(r.play("reply 2\n"), 1);
    }
    {
        // Under the professor's eyes a classmate's talk has no way but 00.
        Play p(saveDir, "data9", w);
        // The constructor opened the talk before this flag was set, so the window is hidden and
        // the talk started again with the professor watching.
        p.state().prepodWatching = true;
        p.runner->program().app.deliver([&] {
            p.form2().hide();
            p.runner->program().windows.Form1->startConversation("data9", "pict3");
        });
        EXPECT_EQ(p.play("converse 99"), 1);
        EXPECT_NE(p.err.str().find("no path"), std::string::npos) << p.err.str();
        // The failed search above must leave the conversation open and playable, or this command
        // could not succeed.
        EXPECT_EQ(p.play("converse 00"), 0) << p.err.str();
    }
    {
        // A hidden reply cannot be chosen.
        w.testMark = 3;
        Play p(saveDir, "data0", w);
        ASSERT_EQ(p.play("converse node 03"), 0) << p.err.str();
        EXPECT_EQ(p.play("reply 3"), 1);
        EXPECT_NE(p.err.str().find("reply 3 is hidden"), std::string::npos) << p.err.str();
        EXPECT_EQ(p.play("converse to 05"), 1);
    }
    std::error_code ec;
    fs::remove_all(saveDir, ec);
}

}  // namespace
