// SPDX-License-Identifier: GPL-3.0-or-later
// druven-scriptc: compiles the readable conversation scripts and the closing remarks into the
// scrambled Windows-1251 files the game reads, and refuses anything the game could not play.
//
// A script source is UTF-8 text in the game's own line format: a node line (two-character code,
// then the other party's words), then its three reply lines (text, an optional "~" for a wrong
// reply, the two-character code the reply leads to). The compiler checks the format, the codes and
// the characters, and it plays every script the way the conversation window does, in every state
// the game can play it in, to prove that each outcome the game acts on can be reached.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "po.h"

namespace scriptc {

struct Problem {
    int line = 0;  // 1-based line of the source; 0 for the script as a whole
    std::string message;
};

struct Reply {
    std::string text;  // UTF-8, without the mark and the code
    bool wrong = false;
    std::string code;
    int line = 0;
};

struct Node {
    std::string code;
    std::string words;  // UTF-8, what the other party says
    std::array<Reply, 3> replies;
    int line = 0;
};

struct Script {
    std::string name;               // bare name, as the game names the file: data4, datg5
    std::vector<std::string> lines;  // UTF-8 source lines
    std::vector<Node> nodes;
    const Node* find(const std::string& code) const;
};

// The state the game is in when it plays a script: what decides which replies are offered.
struct World {
    bool money = false;          // the money is in the inventory
    bool beer = false;           // the beer is in the inventory
    bool mayAskGoOut = false;
    bool mayAskCloseDoor = false;
    bool bribeInZachetka = false;
    bool ticketChanged = false;
    bool beerBought = false;
    bool girlSpecialReply = false;
    int testMark = 5;
    std::string label;           // how the report names this state
};

// What a conversation leaves behind besides its ending code.
struct Trail {
    std::string notedCode;     // "", "03", "04" or "05"
    int claimedMark = 0;
    bool reply20 = false;
    bool drinkAgreed = false;
    bool specialSet = false;   // the reply that unlocks the girl's later replies was chosen
    bool usedSpecial = false;  // one of those unlocked replies was chosen
    bool operator<(const Trail& o) const;
};

struct Ending {
    std::string code;             // "99", "55", "00" or "-1"
    Trail trail;
    std::vector<int> replies;     // the reply numbers chosen, 1..3
    std::vector<std::string> nodes;  // the nodes shown, in order
};

struct Exploration {
    std::vector<Ending> endings;             // one (the shortest) path per ending and trail
    std::vector<std::string> nodesShown;
    std::vector<Problem> problems;           // nodes that leave no reply to choose
};

// Splits and checks the source; problems of the format are reported, the parsed nodes kept.
Script parseScript(const std::string& name, const std::string& utf8Source, std::vector<Problem>& problems);

// The states in which the game plays the named script.
std::vector<World> worldsFor(const std::string& name);

// Plays the script in one state from node 01, trying every reply offered.
Exploration explore(const Script& script, const World& world);

// Every check: format, characters, codes, the search order, and the outcomes the game needs.
std::vector<Problem> lintScript(const std::string& name, const std::string& utf8Source);
std::vector<Problem> lintRemarks(const std::string& utf8Source);

// The stored bytes (call after the lint passed): Windows-1251, lines ended by a line feed (scripts)
// or by a carriage return and a line feed (remarks), every byte lowered by the scramble offset.
std::string compileScript(const std::string& utf8Source);
std::string compileRemarks(const std::string& utf8Source);
std::string scramble(const std::string& plain);
std::string unscramble(const std::string& stored);

// A readable list, per state, of the reply numbers that lead to each ending.
std::string describePaths(const std::string& name, const std::string& utf8Source);

// ---- The English edition ----
// The texts of a script and of the closing remarks for the .pot, each with the context that names
// its place ("data1 01" for node 01's words, "data1 01.2" for its reply 2, "remarks 3").
std::vector<po::Entry> potOfScript(const std::string& name, const std::string& utf8Source);
std::vector<po::Entry> potOfRemarks(const std::string& utf8Source);
// The source with every text replaced by its translation (the Russian where there is none): the
// same nodes, codes, marks and order. Call after the lint of the Russian passed.
std::string translateScript(const std::string& name, const std::string& utf8Source, po::Translator& tr);
std::string translateRemarks(const std::string& utf8Source, po::Translator& tr);
// Where a translated script departs from the original's shape: its nodes, their codes, the replies'
// codes, marks and order. Empty when only the words differ.
std::vector<Problem> structureProblems(const std::string& name, const std::string& originalSource,
                                       const std::string& translatedSource);

// The names of the conversations the game opens; each needs its script.
const std::vector<std::string>& catalogue();

}  // namespace scriptc
