// SPDX-License-Identifier: GPL-3.0-or-later
// No dead end after the test: from every state the corridors and the test can leave behind, every
// state the epilogue can then reach still has a way out of the game with its results.
//
// The corridors are played for real (the card game against the top student, the girl's and the
// poor student's talks, the hidden strip mode); the test itself is settled by its mark, as the
// answer at the professor's table would leave it, and the game then builds the epilogue itself
// (the mark picture, the upper corridor again). From there the search plays the epilogue's moves
// in every order: a talk to each classmate ended with each of its endings, the message timer, the
// go-home labels. The game has no snapshot, so a state is reached again by playing its path from
// the start; states are told apart by every variable of the game and the windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "conversations/conversation_window.h"
#include "core/game.h"
#include "replay/runner.h"
#include "scratch_dir.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

namespace {

enum class Cards { NeverPlayed, Won, Lost, DrawnAndHelped, DrawnNoHelp, LostTheTalk };
enum class PoorStudent { NotTalked, WentUp, DrinkThenUp, DrinkAndWaits };

struct Start {
    Cards cards;
    bool strip;
    bool girlWell;
    PoorStudent poor;
    int mark;
};

std::string describe(const Start& s) {
    static const char* const cards[] = {"cards never played", "cards won", "cards lost", "cards drawn, help promised",
                                        "cards drawn, no help", "cards won, talk lost, rematch"};
    static const char* const poor[] = {"poor student not talked to", "poor student: went up",
                                       "poor student: drink agreed, went up", "poor student: drink agreed, waits"};
    std::ostringstream o;
    o << cards[int(s.cards)] << "; " << (s.strip ? "strip mode; " : "") << "girl " << (s.girlWell ? "well" : "badly")
      << "; " << poor[int(s.poor)] << "; mark " << s.mark;
    return o.str();
}

// The game up to the end of the test, as scenario lines.
std::string prefix(const Start& s) {
    std::ostringstream o;
    o << "press Form5.Button4\npress Form5.RadioButton2\npress Form5.Button1\n";
    if (s.strip) o << "key vexlor\npress Form4.r5\npress Form4.BitBtn1\nexpect state stripMode true\n";
    switch (s.poor) {
    case PoorStudent::NotTalked: o << "click lestn\n"; break;
    case PoorStudent::WentUp: o << "press SpeedButton3\nclick boy\nconverse 99\n"; break;
    case PoorStudent::DrinkThenUp:
        o << "press SpeedButton3\nclick boy\nconverse to 07\nconverse 99\nexpect state drinkAgreed true\n";
        break;
    case PoorStudent::DrinkAndWaits:
        o << "press SpeedButton3\nclick boy\nconverse to 07\nconverse 00\nexpect state drinkAgreed true\n"
             "wait 2000\nclick lestn\n";
        break;
    }
    o << "expect visible devka1 otlichnik\n";
    o << "press SpeedButton3\nclick devka1\nconverse " << (s.girlWell ? "99" : "00") << "\nwait 2000\n";

    o << "press SpeedButton3\nclick otlichnik\n";
    const char* const firstTurn = "wait 5000\npress Form3.Button1\n";
    const char* const pick = "card stranger\nwait 15\n";
    // Four wrong picks end the game at once.
    const char* const runOut = "card other\nwait 15\ncard other\nwait 15\ncard other\nwait 15\ncard other\nwait 15\n"
                               "expect hidden Form3\n";
    switch (s.cards) {
    case Cards::NeverPlayed: o << "converse 00\n"; break;
    case Cards::Lost: o << "converse 99\n" << firstTurn << runOut; break;
    case Cards::Won: o << "converse 99\n" << firstTurn << pick << pick << runOut; break;
    case Cards::DrawnAndHelped:
    case Cards::DrawnNoHelp:
    case Cards::LostTheTalk:
        o << "converse 99\n" << firstTurn << pick << pick << pick << pick << "expect visible Form2\n";
        if (s.cards == Cards::LostTheTalk) {
            o << "converse -1\n" << runOut;
        } else {
            o << "converse 99\nwait 2000\nexpect visible Form2\nconverse "
              << (s.cards == Cards::DrawnAndHelped ? "99" : "-1") << "\n";
        }
        break;
    }
    // Any answer on the status line runs the message timer, which lets him in.
    o << "press SpeedButton1\nclick dvercor\nwait 2000\nexpect hidden otlichnik\n";

    // The test, settled by the mark it ended with.
    o << "set testMark " << s.mark << "\nset gradeMark " << s.mark << "\nset announcedMark " << s.mark << "\n";
    o << "set testOver true\npress SpeedButton1\nclick dvercor\nwait 2000\nexpect visible Form5\n";
    o << "wait 5000\nexpect state testStage 8\nexpect visible devka1 otlichnik dvoechnik2\n";
    return o.str();
}

// The epilogue's moves: a talk, the ending it is brought to, the message timer, the way home.
struct Move {
    enum Kind { Talk, Converse, Wait, GoHome } kind;
    std::string text;
};

std::vector<Move> moves() {
    std::vector<Move> out;
    for (const char* person : {"devka1", "otlichnik", "dvoechnik2"})
        out.push_back({Move::Talk, std::string("press SpeedButton3\nclick ") + person + "\n"});
    for (const char* ending : {"99", "00", "-1"})
        out.push_back({Move::Converse, std::string("converse ") + ending + "\nwait 2000\n"});
    out.push_back({Move::Wait, "wait 2000\n"});
    out.push_back({Move::GoHome, "click gohome\n"});
    return out;
}

struct Session {
    explicit Session(const fs::path& saveDir) {
        replay::Runner::Options o;
        o.root = DRUVEN_RUNTIME_DIR;
        o.saveDir = saveDir;
        o.out = &out;
        o.err = &err;
        runner = std::make_unique<replay::Runner>(o);
    }
    int play(const std::string& text) { return runner->play(text); }
    // Plays the lines one by one and gives them back with every `converse` written out as the
    // replies it chose, so that playing the same way again needs no search through the scripts;
    // nothing when a line fails.
    std::optional<std::string> playConcrete(const std::string& text) {
        std::istringstream lines(text);
        std::string out;
        for (std::string line; std::getline(lines, line);) {
            const size_t before = runner->backend().transcript.size();
            if (runner->play(line + "\n") != 0) return std::nullopt;
            if (!line.starts_with("converse")) {
                out += line + "\n";
                continue;
            }
            const auto& t = runner->backend().transcript;
            for (size_t i = before; i < t.size(); ++i)
                if (t[i].starts_with("> reply ")) out += "reply " + t[i].substr(8, 1) + "\n";
        }
        return out;
    }
    Program& program() { return runner->program(); }
    bool talking() { return program().windows.Form2->visible(); }

    // The game left the epilogue for one of its endings.
    bool ended() {
        const core::GameState& s = program().windows.Form1->state;
        return program().windows.Form5->visible() && (s.wentHome || s.girlEnding || s.drinkEnding || s.noHelpEnding);
    }

    // Everything that tells one state of the game from another. What the closed conversation
    // window last showed does not count: it starts afresh when it opens again.
    std::string fingerprint() {
        std::string fp;
        for (const std::string& name : replay::variableNames()) {
            if (!talking() && name.starts_with("Form2.") && name != "Form2.reply20Chosen") continue;
            fp += name + "=" + runner->variableValue(name) + ";";
        }
        TForm1& f1 = *program().windows.Form1;
        for (const char* name : {"devka1", "otlichnik", "dvoechnik2", "gohome", "gohome2"})
            fp += std::string(name) + (f1.find(name)->visible ? "+" : "-");
        for (ui::Form* form : {static_cast<ui::Form*>(&f1), static_cast<ui::Form*>(program().windows.Form2),
                               static_cast<ui::Form*>(program().windows.Form5)})
            fp += form->name + (form->visible() ? "v" : "h") + (form->enabled() ? "e" : "d");
        fp += f1.Timer1->enabled() ? "T1" : "";
        return fp;
    }

    std::ostringstream out, err;
    std::unique_ptr<replay::Runner> runner;
};

// A state of the epilogue: the moves that led there from the start, the moves worth trying from
// it, the states they lead to.
struct Node {
    std::vector<int> path;
    std::string way;  // the path as played, from the start of the epilogue
    std::vector<int> moves;
    std::vector<int> next;
    int exitMove = -1;  // a move that ends the game from here
};

// The moves worth trying in the state the run is in: the endings while a conversation is open,
// the talks and the message timer otherwise, the way home when it is offered.
std::vector<int> movesFrom(Session& r, const std::vector<Move>& all) {
    std::vector<int> out;
    for (int m = 0; m < int(all.size()); ++m) {
        const Move::Kind k = all[size_t(m)].kind;
        if (r.talking() != (k == Move::Converse)) continue;
        if (k == Move::GoHome && !r.program().windows.Form1->gohome->visible) continue;
        out.push_back(m);
    }
    return out;
}

// Plays a move and gives back the lines it took; nothing when it cannot be made here. A good end
// is 99, or 55 where the script has no 99 on the way: the game tells results only by their sign.
std::optional<std::string> play(Session& r, const Move& move) {
    std::optional<std::string> played;
    if (move.kind == Move::Converse && move.text.starts_with("converse 99")) {
        played = r.playConcrete(move.text);
        if (!played) played = r.playConcrete("converse 55\nwait 2000\n");
    } else {
        played = r.playConcrete(move.text);
    }
    if (move.kind == Move::Talk && !r.talking()) return std::nullopt;
    return played;
}

std::string pathText(const std::vector<Move>& all, const std::vector<int>& path) {
    std::string text;
    for (int m : path) text += all[size_t(m)].text;
    return text;
}

// Explores every state the epilogue can reach from the start; returns what is wrong, or empty.
std::string exploreEpilogue(const Start& start, const fs::path& saveDir) {
    const std::vector<Move> all = moves();
    std::vector<Node> nodes;
    std::map<std::string, int> ids;
    std::string head;
    // Depth first, so that the run that has just reached a new state goes on to make the first
    // move from it; every other move from a state plays its way there again.
    std::function<std::string(int, std::unique_ptr<Session>)> explore = [&](int n, std::unique_ptr<Session> here) {
        const std::vector<int> path = nodes[size_t(n)].path;
        const std::string way = nodes[size_t(n)].way;
        for (int m : std::vector<int>(nodes[size_t(n)].moves)) {
            std::unique_ptr<Session> r = std::move(here);
            if (!r) {
                r = std::make_unique<Session>(saveDir);
                if (r->play(head + way) != 0) return "a path played once failed the second time:\n" + way + r->err.str();
            }
            const auto played = play(*r, all[size_t(m)]);
            if (!played) continue;
            // The way home, once offered, stays offered: the labels are never hidden again, so
            // nothing beyond such a state needs looking at.
            if (r->ended() || r->program().windows.Form1->gohome->visible) {
                nodes[size_t(n)].exitMove = m;
                continue;
            }
            auto [it, added] = ids.emplace(r->fingerprint(), int(nodes.size()));
            const int to = it->second;
            nodes[size_t(n)].next.push_back(to);
            if (!added) continue;
            std::vector<int> longer = path;
            longer.push_back(m);
            Session& there = *r;
            nodes.push_back({longer, way + *played, movesFrom(there, all), {}, -1});
            if (std::string problem = explore(to, std::move(r)); !problem.empty()) return problem;
        }
        return std::string();
    };
    {
        auto r = std::make_unique<Session>(saveDir);
        const auto played = r->playConcrete(prefix(start));
        if (!played) return "the way to the epilogue could not be played: " + r->err.str();
        head = *played;
        ids[r->fingerprint()] = 0;
        nodes.push_back({{}, "", movesFrom(*r, all), {}, -1});
        if (std::string problem = explore(0, std::move(r)); !problem.empty()) return problem;
    }

    // Which states lead out: those with an exit, then everything that reaches one.
    std::vector<bool> out(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) out[i] = nodes[i].exitMove >= 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < nodes.size(); ++i)
            for (int j : nodes[i].next)
                if (!out[i] && out[size_t(j)]) out[i] = changed = true;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!out[i]) return "no way out of the epilogue after:\n" + pathText(all, nodes[i].path);

    // The first exit found, played to its results and the end of the program.
    size_t exitNode = 0;
    while (nodes[exitNode].exitMove < 0) ++exitNode;
    std::vector<int> way = nodes[exitNode].path;
    way.push_back(nodes[exitNode].exitMove);
    Session r(saveDir);
    if (r.play(head + nodes[exitNode].way) != 0 || !play(r, all[size_t(way.back())]) ||
        (!r.ended() && r.play("click gohome\n") != 0) || !r.ended())
        return "the exit after\n" + pathText(all, way) + "could not be played again";
    const bool drinking = start.poor == PoorStudent::DrinkThenUp || start.poor == PoorStudent::DrinkAndWaits;
    const std::string results = drinking ? "Вы серьёзно так сдаёте экзамены?"
                                         : "Сдал на " + std::to_string(r.program().windows.Form1->state.testMark);
    if (r.play("wait 5000\nexpect state Form5.menuFinished true\nexpect logged \"" + results +
               "\"\npress Form5.Button1\nexpect ended\n") != 0)
        return "the ending after\n" + pathText(all, way) + "gave no results: " + r.err.str();
    return "";
}

struct Group {
    Cards cards;
    bool strip;
};

void PrintTo(const Group& g, std::ostream* os) { *os << int(g.cards) << (g.strip ? " strip" : ""); }

class EpilogueExits : public ::testing::TestWithParam<Group> {};

TEST_P(EpilogueExits, EveryStateHasAWayOut) {
    const fs::path saveDir = test::scratchDir();
    for (bool girlWell : {true, false})
        for (PoorStudent poor : {PoorStudent::NotTalked, PoorStudent::WentUp, PoorStudent::DrinkThenUp, PoorStudent::DrinkAndWaits})
            for (int mark = 2; mark <= 5; ++mark) {
                const Start start{GetParam().cards, GetParam().strip, girlWell, poor, mark};
                EXPECT_EQ(exploreEpilogue(start, saveDir), "") << describe(start);
            }
    std::error_code ec;
    fs::remove_all(saveDir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, EpilogueExits,
    ::testing::Values(Group{Cards::NeverPlayed, false}, Group{Cards::Won, false}, Group{Cards::Lost, false},
                      Group{Cards::DrawnAndHelped, false}, Group{Cards::DrawnNoHelp, false},
                      Group{Cards::LostTheTalk, false}, Group{Cards::NeverPlayed, true}, Group{Cards::Won, true},
                      Group{Cards::Lost, true}, Group{Cards::DrawnAndHelped, true}, Group{Cards::DrawnNoHelp, true},
                      Group{Cards::LostTheTalk, true}));

}  // namespace
