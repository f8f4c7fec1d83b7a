// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptc.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "conversations/scramble.h"
#include "ui/text.h"

namespace scriptc {

namespace {

// Any other code names the node to go on to. In data4 and data40, choose turns a reply 2 coded 55
// into 09 before this test is made, so that 55 does not end the conversation.
bool isEnding(const std::string& c) { return c == "99" || c == "55" || c == "00" || c == "-1"; }

// A code the conversation window can turn into a number: two digits, or a minus and a digit.
bool isNumber(const std::string& c) {
    // The size is in bytes: "07" and "-1" pass, "7", "1-" and "--" do not, and neither do two
    // Cyrillic letters, which take four bytes.
    if (c.size() != 2) return false;
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    return (digit(c[0]) || c[0] == '-') && digit(c[1]);
}

// Call it only on a code that passed isNumber: std::stoi throws on text without digits. "05" gives
// 5 and "-1" gives -1.
int value(const std::string& c) { return std::stoi(c); }

// Carriage returns stay in the lines so that checkCharacters can name them. An empty source gives
// no lines at all, which parseScript reports as an empty script.
std::vector<std::string> splitLines(const std::string& src) {
    std::vector<std::string> lines;
    std::string cur;
    for (char ch : src) {
        if (ch == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // Keeps a last line that has no newline, while a final newline adds no empty line: "a\nb" and
    // "a\nb\n" both give two lines, "a\n\nb" gives three.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// The UTF-8 characters of a string, one string each.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // Starting at one guarantees progress even on a stray continuation byte. The loop then
        // takes in the bytes of the form 10xxxxxx that belong to the same character.
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Expects one piece from characters and joins its payload bits according to its byte count. For
// the bytes D0 90 that is 10 (hex) shifted left by six, or 10, which gives U+0410. Other lengths
// print as U+0000.
std::string codePoint(const std::string& ch) {
    unsigned cp = 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(ch[i]); };
    if (ch.size() == 1) cp = b(0);
    else if (ch.size() == 2) cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    else if (ch.size() == 3) cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    else if (ch.size() == 4)
        cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return buf;
}

// Every character must exist in Windows-1251, and no stored byte may be the end-of-file mark.
void checkCharacters(const std::string& line, int lineNo, std::vector<Problem>& problems) {
    const std::string cp = ui::toCp1251(line);
    // A character outside the code page does not come back as itself, so the round trip finds it
    // without a table here. At most one problem is reported per line, hence the returns below.
    if (ui::fromCp1251(cp) != line) {
        // The line as a whole has failed; converting its characters one by one finds the first one
        // to blame.
        for (const std::string& ch : characters(line)) {
            if (ui::fromCp1251(ui::toCp1251(ch)) != ch) {
                problems.push_back({lineNo, "the character " + codePoint(ch) + " is not in Windows-1251"});
                return;
            }
        }
        // Reached when each piece survives alone but the line does not, so no single character can
        // be named.
        problems.push_back({lineNo, "the line is not valid UTF-8"});
        return;
    }
    for (unsigned char b : cp) {
        // The test is made on the Windows-1251 bytes, because those are what compileScript
        // scrambles and stores. Looking at the UTF-8 bytes would check the wrong values.
        if (b == conv::kForbiddenPlainByte) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "the byte %u would be stored as %u, the end-of-file mark",
                          unsigned(b), unsigned(conv::kEndOfFile));
            problems.push_back({lineNo, buf});
            return;
        }
        // A tab is refused here too. Newlines cannot occur, since splitLines has removed them.
        if (b < 32) {
            problems.push_back({lineNo, b == '\r' ? "a carriage return (the reader drops it)"
                                                  : "a control character in the line"});
            return;
        }
    }
}

bool is(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// ---- The outcomes each script must make reachable ----

struct Need {
    // Printed after "unreachable: " or "reachable but must not be: ", so it has to read well
    // behind both.
    std::string text;
    // Chooses the states in which the need is checked; in the others it is passed over without a
    // message.
    std::function<bool(const World&)> when;
    // One matching ending among those found in a state is enough.
    std::function<bool(const Ending&)> what;
    bool forbidden = false;  // this must NOT be reachable in the states of `when`
};

auto always = [](const World&) { return true; };
// The code is captured by value because the returned function outlives the parameter.
std::function<bool(const Ending&)> endsWith(std::string code) {
    return [code](const Ending& e) { return e.code == code; };
}

// Lists what lintScript then looks for in the explored endings. The conditions in `when` follow
// the rules in offered and choose: an outcome is asked for where its reply is on offer, or a
// correct script would be reported as failing.
std::vector<Need> needsFor(const std::string& name) {
    std::vector<Need> needs;
    const bool pub = is(name, {"datd", "datd5"});
    needs.push_back({"the ending 00", always, endsWith("00")});
    needs.push_back({"the ending -1", always, endsWith("-1")});
    if (!pub) needs.push_back({"the ending 99", always, endsWith("99")});

    // The tests look at the ending code alone, and the states single out the reply: with money but
    // no beer, reply 2 coded 99 is hidden. With both in hand, no separate demand is made for 99.
    if (pub) {
        needs.push_back({"the ending 99 on the player's money (reply 1 coded 99)",
                         [](const World& w) { return w.money && !w.beer; }, endsWith("99")});
        needs.push_back({"the ending 99 on the player's beer (reply 2 coded 99)",
                         [](const World& w) { return w.beer && !w.money; }, endsWith("99")});
        needs.push_back({"the ending 99 with neither money nor beer (he drinks only on the player's)",
                         [](const World& w) { return !w.beer && !w.money; }, endsWith("99"), true});
    }
    if (name == "data8") {
        // Ties an ending to the last code noted on the way. An empty string matches paths on which
        // choose noted nothing.
        auto after = [](std::string noted, std::function<bool(const std::string&)> ok) {
            return [noted, ok](const Ending& e) { return e.trail.notedCode == noted && ok(e.code); };
        };
        auto good = [](const std::string& c) { return c == "99"; };
        // Either code counts as a refusal, so the script is free to choose between them.
        auto refusal = [](const std::string& c) { return c == "00" || c == "-1"; };
        needs.push_back({"the ending 99 after reply 1 of node 03 (the answer)", always, after("03", good)});
        needs.push_back({"the ending 99 after asking to go out (reply 2 coded 04)",
                         [](const World& w) { return w.mayAskGoOut; }, after("04", good)});
        needs.push_back({"a refusal after asking to go out (reply 2 coded 04)",
                         [](const World& w) { return w.mayAskGoOut; }, after("04", refusal)});
        needs.push_back({"the ending 99 after asking to close the door (reply 3 coded 05)",
                         [](const World& w) { return w.mayAskCloseDoor; }, after("05", good)});
        needs.push_back({"a refusal after asking to close the door (reply 3 coded 05)",
                         [](const World& w) { return w.mayAskCloseDoor; }, after("05", refusal)});
        // Forbidden in every state, so each path to 99 has to pass through something that choose
        // notes: reply 1 at node 03, a reply 2 coded 04 or a reply 3 coded 05.
        needs.push_back({"the ending 99 with no request made (the professor would grant a stale one)", always,
                         after("", good), true});
    }
    if (name == "data0") {
        // Paths that also offered the beer are left out, so the claim has to be able to succeed
        // without it.
        auto claimed = [](int mark) {
            return [mark](const Ending& e) { return e.code == "99" && e.trail.claimedMark == mark && !e.trail.reply20; };
        };
        needs.push_back({"the ending 55", always, endsWith("55")});
        needs.push_back({"the ending 99 after claiming a 3", always, claimed(3)});
        // Matches offered, which hides reply 2 coded 04 below a mark of 4.
        needs.push_back({"the ending 99 after claiming a 4", [](const World& w) { return w.testMark >= 4; },
                         claimed(4)});
        // All three conditions are needed: offered shows the claim from a mark of 5, and choose
        // sends it to node 02 without the bribe or with a changed ticket, so that a 5 is not
        // recorded as claimed.
        needs.push_back({"the ending 99 after claiming a 5",
                         [](const World& w) { return w.testMark == 5 && w.bribeInZachetka && !w.ticketChanged; },
                         claimed(5)});
        needs.push_back({"the ending 99 after offering the beer (reply 3 coded 20)",
                         [](const World& w) { return w.beerBought; },
                         [](const Ending& e) { return e.code == "99" && e.trail.reply20; }});
    }
    if (is(name, {"data4", "data40"})) {
        needs.push_back({"the ending 99 after the special reply (reply 2 coded 55, on at node 09)", always,
                         [](const Ending& e) { return e.code == "99" && e.trail.specialSet; }});
    }
    if (name == "datg5") {
        needs.push_back({"the ending 99 by one of the replies the corridor promise unlocks",
                         [](const World& w) { return w.girlSpecialReply; },
                         [](const Ending& e) { return e.code == "99" && e.trail.usedSpecial; }});
    }
    // Together these ask that refusing the drink can still succeed and that agreeing to it can
    // still fail.
    if (name == "datd2") {
        needs.push_back({"the ending 99 without agreeing to drink", always,
                         [](const Ending& e) { return e.code == "99" && !e.trail.drinkAgreed; }});
        needs.push_back({"the ending 00 after agreeing to drink (reply 3 coded 07)", always,
                         [](const Ending& e) { return e.code == "00" && e.trail.drinkAgreed; }});
    }
    return needs;
}

// Replies and nodes that particular scripts must have, beyond what the outcomes show.
void checkShape(const Script& s, std::vector<Problem>& problems) {
    auto need = [&](bool ok, const std::string& msg) {
        if (!ok) problems.push_back({0, msg});
    };
    // Here k counts replies from 1, as the messages and offered do, while the array counts from 0.
    auto anyReply = [&](int k, std::initializer_list<const char*> codes) {
        for (const Node& n : s.nodes)
            for (const char* c : codes)
                if (n.replies[k - 1].code == c) return true;
        return false;
    };
    // May be null: lintScript reports a missing node 01 but still calls this function.
    const Node* n01 = s.find("01");
    if (is(s.name, {"data5", "data9"})) {
        bool to02 = s.find("02") && n01 &&
                    std::any_of(n01->replies.begin(), n01->replies.end(), [](const Reply& r) { return r.code == "02"; });
        need(to02, "node 01 must have a reply leading to node 02");
    }
    if (s.name == "data8") {
        const Node* n03 = s.find("03");
        need(n03 != nullptr, "the script needs a node 03 (where the player says he is ready to answer)");
        // The need above has only recorded a missing node, so the pointer is tested again before
        // use.
        if (n03)
            need(!isEnding(n03->replies[0].code),
                 "reply 1 of node 03 must lead to the professor's answer, not straight to an ending");
    }
    if (s.name == "data0") {
        const Node* n03 = s.find("03");
        need(s.find("02") != nullptr, "the script needs a node 02 (the professor's refusal is shown there)");
        need(n03 != nullptr, "the script needs a node 03 (where the player claims his mark)");
        // The positions matter as much as the codes: offered and choose recognise a claim by reply
        // number and code together. A claim of a 4 coded otherwise would be offered with any sheet
        // and not recorded as a claim.
        if (n03) {
            need(n03->replies[1].code == "04", "reply 2 of node 03 must be coded 04 (the claim of a 4)");
            need(n03->replies[2].code == "05", "reply 3 of node 03 must be coded 05 (the claim of a 5)");
        }
        need(anyReply(3, {"20"}), "the script needs a reply 3 coded 20 (offering the beer)");
    }
    if (is(s.name, {"data4", "data40"})) {
        need(anyReply(2, {"55"}), "the script needs a reply 2 coded 55 (it goes on at node 09)");
        need(s.find("09") != nullptr, "the script needs a node 09 (where reply 2 coded 55 goes on)");
    }
    if (s.name == "datd2") need(anyReply(3, {"07"}), "the script needs a reply 3 coded 07 (agreeing to drink)");
    // These are the replies that offered hides without the promise. If the script lacked them, the
    // promise would unlock nothing.
    if (s.name == "datg5") {
        need(anyReply(3, {"07"}), "the script needs a reply 3 coded 07 (unlocked by the corridor promise)");
        need(anyReply(2, {"07", "12", "15"}),
             "the script needs a reply 2 coded 07, 12 or 15 (unlocked by the corridor promise)");
    }
}

// ---- Playing a script the way the conversation window does ----

// Whether reply k (1..3) with the given code is offered in this state.
bool offered(const std::string& name, const World& w, int k, const std::string& code) {
    // A reply is hidden for its position and its code together. With neither beer nor money,
    // replies 1 and 2 coded 99 go, but the same replies with another code stay, and so does a
    // reply 3 coded 99.
    if (is(name, {"datd", "datd5"})) {
        if (k == 2 && code == "99" && !w.beer) return false;
        if (k == 1 && code == "99" && !w.money) return false;
    }
    if (name == "data8") {
        if (k == 2 && code == "04" && !w.mayAskGoOut) return false;
        if (k == 3 && code == "05" && !w.mayAskCloseDoor) return false;
    }
    // A sheet worth 3 hides both claims, one worth 4 shows the claim of a 4 and hides that of a 5,
    // and one worth 5 shows both. The beer offer does not depend on the mark.
    if (name == "data0") {
        if (k == 2 && code == "04" && w.testMark < 4) return false;
        if (k == 3 && code == "05" && w.testMark < 5) return false;
        if (k == 3 && code == "20" && !w.beerBought) return false;
    }
    // The same reply numbers and codes are listed in unlockedReply; a change to one list has to be
    // made in the other.
    if (name == "datg5" && !w.girlSpecialReply) {
        if (k == 3 && code == "07") return false;
        if (k == 2 && (code == "07" || code == "12" || code == "15")) return false;
    }
    return true;
}

// Says whether the choice is one that depends on the promise, without asking if the promise was
// made: offered has already hidden such replies where it was not. choose uses the answer to mark
// the path.
bool unlockedReply(const std::string& name, int k, const std::string& code) {
    return name == "datg5" &&
           ((k == 3 && code == "07") || (k == 2 && (code == "07" || code == "12" || code == "15")));
}

// Reply k chosen at node `at`: the next code and what the choice leaves behind.
std::string choose(const std::string& name, const World& w, const std::string& at, int k,
                   const std::string& code, Trail& t) {
    // From here on, code is what the script has written and next is where the conversation goes.
    // They part when a reply is sent on to another node.
    std::string next = code;
    // Reply 1 is recognised by the node it is chosen at, not by its code, and this holds for every
    // script. A later note replaces an earlier one, so the trail keeps the most recent.
    if (k == 1 && at == "03") {
        t.notedCode = "03";
        if (name == "data0") t.claimedMark = 3;
    }
    if (k == 2) {
        // Node 09 replaces the ending before explore tests for one. The flag keeps these paths
        // apart from others that reach node 09 by an ordinary reply.
        if (next == "55" && is(name, {"data4", "data40"})) {
            next = "09";
            t.specialSet = true;
        }
        if (next == "04") {
            t.notedCode = "04";
            if (name == "data0") t.claimedMark = 4;
        }
    }
    if (k == 3) {
        // Noted from the written code, so even a claim of a 5 that is turned away below leaves
        // "05" behind.
        if (code == "05") t.notedCode = "05";
        if (code == "07" && name == "datd2") t.drinkAgreed = true;
        // A claim of a 5 goes to node 02 unless the bribe is there and the ticket is unchanged.
        // For example, with the bribe and a changed ticket, the second test alone turns 05 into
        // 02.
        if (name == "data0" && code == "05") {
            if (!w.bribeInZachetka) next = "02";
            if (w.ticketChanged) next = "02";
        }
        // Tests next, not code, and so has to come after the refusal above: a claim sent to node
        // 02 leaves the mark claimed earlier, or 0, in place.
        if (name == "data0" && next == "05") t.claimedMark = 5;
        if (code == "20") t.reply20 = true;
    }
    if (unlockedReply(name, k, code)) t.usedSpecial = true;
    return next;
}

}  // namespace

// Gives explore an order for its sets and maps. A field added to Trail must be added on both sides
// here; otherwise two states that differ only in it count as one, and the second is not explored.
bool Trail::operator<(const Trail& o) const {
    return std::tie(notedCode, claimedMark, reply20, drinkAgreed, specialSet, usedSpecial) <
           std::tie(o.notedCode, o.claimedMark, o.reply20, o.drinkAgreed, o.specialSet, o.usedSpecial);
}

// Returns the first node with the code, or null. The pointer leads into nodes, so it holds only as
// long as that vector is not changed.
const Node* Script::find(const std::string& code) const {
    for (const Node& n : nodes)
        if (n.code == code) return &n;
    return nullptr;
}

// Built at the first call and kept for the whole run, so the reference stays valid. The names are
// in lower case to match those main takes from the file names.
const std::vector<std::string>& catalogue() {
    static const std::vector<std::string> names = {
        "data1", "data2", "data3", "data4", "data40", "data5", "data6", "data7", "data8", "data9", "data0", "data00",
        "datd2", "datd3", "datg1", "datg2", "datg3", "datg4", "datg5", "dato", "dato5", "datd", "datd5"};
    return names;
}

// Builds the combinations of facts that offered and choose consult for the script: four for datd,
// datd5 and data8, 24 for data0, two for datg5, one for the rest. At least one state is returned,
// so a script is played in any case. A new condition in offered needs its variants here, or it is
// tried with the default value alone.
std::vector<World> worldsFor(const std::string& name) {
    std::vector<World> worlds;
    if (is(name, {"datd", "datd5"})) {
        for (int m = 0; m < 2; ++m)
            for (int b = 0; b < 2; ++b) {
                World w;
                w.money = m;
                w.beer = b;
                w.label = std::string(m ? "money" : "no money") + ", " + (b ? "beer" : "no beer");
                worlds.push_back(w);
            }
    } else if (name == "data8") {
        for (int g = 0; g < 2; ++g)
            for (int d = 0; d < 2; ++d) {
                World w;
                w.mayAskGoOut = g;
                w.mayAskCloseDoor = d;
                w.label = std::string(g ? "may ask to go out" : "may not ask to go out") + ", " +
                          (d ? "may ask to close the door" : "may not ask to close the door");
                worlds.push_back(w);
            }
    } else if (name == "data0") {
        // Three marks times two values each for beer, bribe and ticket make the 24 states. They
        // are all built, because the claims and the beer offer depend on different facts and can
        // meet on one path.
        for (int mark = 3; mark <= 5; ++mark)
            for (int beer = 0; beer < 2; ++beer)
                for (int bribe = 0; bribe < 2; ++bribe)
                    for (int changed = 0; changed < 2; ++changed) {
                        World w;
                        w.testMark = mark;
                        w.beerBought = beer;
                        w.bribeInZachetka = bribe;
                        w.ticketChanged = changed;
                        w.label = "sheet worth " + std::to_string(mark) + (beer ? ", beer bought" : ", no beer") +
                                  (bribe ? ", bribe in the record book" : ", no bribe") +
                                  (changed ? ", ticket changed" : "");
                        worlds.push_back(w);
                    }
    } else if (name == "datg5") {
        for (int s = 0; s < 2; ++s) {
            World w;
            w.girlSpecialReply = s;
            w.label = s ? "promise made in the corridor" : "no promise made in the corridor";
            worlds.push_back(w);
        }
    } else {
        // For these scripts offered accepts each reply and choose does not look at the state, so
        // one default state covers them.
        World w;
        w.label = "as played";
        worlds.push_back(w);
    }
    return worlds;
}

Script parseScript(const std::string& name, const std::string& src, std::vector<Problem>& problems) {
    Script s;
    s.name = name;
    s.lines = splitLines(src);
    if (s.lines.empty()) {
        problems.push_back({0, "the script is empty"});
        return s;
    }
    for (size_t i = 0; i < s.lines.size(); ++i) checkCharacters(s.lines[i], int(i + 1), problems);
    // With ten lines, two nodes are read and the last two lines stay in lines without belonging to
    // a node.
    if (s.lines.size() % 4 != 0)
        problems.push_back({int(s.lines.size()),
                            "the file ends inside a node: each node is a node line and three reply lines"});

    // Adding to i avoids subtracting from an unsigned size, which would wrap around for files
    // under three lines. An incomplete last group is not entered.
    for (size_t i = 0; i + 3 < s.lines.size(); i += 4) {
        Node n;
        n.line = int(i + 1);
        const std::string& head = s.lines[i];
        if (ui::utf8Length(head) < 2) {
            problems.push_back({n.line, "a node line needs its two-character code"});
            // The node is left out altogether, but i still moves by four, so the nodes after it
            // keep their right lines.
            continue;
        }
        // Cut by characters, so that a code typed in Cyrillic letters is taken whole and shown
        // legibly in the message.
        n.code = ui::utf8Left(head, 2);
        // The rest is taken by the byte length of that code, which falls on a character boundary
        // whatever the code was. A space after the code remains part of the words.
        n.words = head.substr(n.code.size());
        if (!isNumber(n.code)) problems.push_back({n.line, "the node code \"" + n.code + "\" is not a number"});
        else if (isEnding(n.code))
            problems.push_back({n.line, "a node coded " + n.code + " is never shown: the code ends the conversation"});
        for (int k = 0; k < 3; ++k) {
            const std::string& l = s.lines[i + 1 + k];
            Reply& r = n.replies[k];
            r.line = int(i + 2 + k);
            const size_t len = ui::utf8Length(l);
            if (len < 2) {
                problems.push_back({r.line, "a reply line needs its two-character code at the end"});
                // The reply keeps an empty code. It fails isNumber, so explore and the later
                // checks pass over it.
                continue;
            }
            // The text is everything but the last two characters: "Yes~03" has six, which leaves
            // "Yes~" and the code "03".
            r.text = ui::utf8Left(l, len - 2);
            r.code = l.substr(r.text.size());
            // Only a mark directly before the code counts, and just one is removed: "Yes~" becomes
            // "Yes" and wrong, while a tilde elsewhere stays in the text.
            if (!r.text.empty() && r.text.back() == '~') {
                r.wrong = true;
                r.text.pop_back();
            }
            if (!isNumber(r.code)) problems.push_back({r.line, "the reply code \"" + r.code + "\" is not a number"});
            if (r.text.empty()) problems.push_back({r.line, "the reply has no text"});
        }
        s.nodes.push_back(n);
    }
    return s;
}

// Walks the script breadth first from node 01. A state is a node together with its trail, because
// the same node can lead to a different outcome after a different history. Both are finite in
// number and each state is queued once, so loops in a conversation do not keep it running.
Exploration explore(const Script& s, const World& w) {
    Exploration ex;
    struct Item {
        std::string node;
        Trail trail;
        // The route so far: the replies chosen, and in nodes the codes passed, beginning with 01.
        // They play no part in telling states apart.
        std::vector<int> replies;
        std::vector<std::string> nodes;
    };
    std::set<std::pair<std::string, Trail>> seen;
    std::map<std::pair<std::string, Trail>, size_t> endingIndex;
    std::set<std::string> shown;
    std::deque<Item> queue;
    // Without node 01 there is nothing to play and the result stays empty.
    if (!s.find("01")) return ex;
    queue.push_back({"01", Trail{}, {}, {"01"}});
    seen.insert({"01", Trail{}});
    while (!queue.empty()) {
        // Copied, since pop_front destroys the element and the route is still needed for each
        // reply below.
        Item it = queue.front();
        queue.pop_front();
        const Node* n = s.find(it.node);
        if (!n) continue;
        shown.insert(n->code);
        bool any = false;
        for (int k = 1; k <= 3; ++k) {
            const Reply& r = n->replies[k - 1];
            // A code that is not a number cannot be followed, so it counts as no reply, just like
            // a hidden one.
            if (!isNumber(r.code) || !offered(s.name, w, k, r.code)) continue;
            any = true;
            // Each reply begins with its own copy, or what reply 1 leaves behind would show up in
            // the trails of replies 2 and 3.
            Trail t = it.trail;
            const std::string next = choose(s.name, w, n->code, k, r.code, t);
            std::vector<int> replies = it.replies;
            replies.push_back(k);
            if (isEnding(next)) {
                // One ending is kept for each code and trail. The first to arrive wins, and as the
                // walk is breadth first, no other route to it has fewer replies.
                auto key = std::make_pair(next, t);
                if (!endingIndex.count(key)) {
                    endingIndex[key] = ex.endings.size();
                    ex.endings.push_back({next, t, replies, it.nodes});
                }
                continue;
            }
            if (!s.find(next)) continue;  // reported by the lint as a reply leading nowhere
            auto key = std::make_pair(next, t);
            if (seen.count(key)) continue;
            // Marked when queued, not when taken out, so two nodes that lead to the same state
            // cannot both queue it.
            seen.insert(key);
            std::vector<std::string> nodes = it.nodes;
            nodes.push_back(next);
            queue.push_back({next, t, replies, nodes});
        }
        // The player would be stuck here. This can happen in one state and not in another, which
        // is why the label is part of the message.
        if (!any)
            ex.problems.push_back({n->line, "node " + n->code + " leaves no reply to choose (" + w.label + ")"});
    }
    ex.nodesShown.assign(shown.begin(), shown.end());
    // std::unique removes equal neighbours only, so the sort has to come first. A node visited
    // with two different trails gives the same message twice, and one is kept.
    std::sort(ex.problems.begin(), ex.problems.end(),
              [](const Problem& a, const Problem& b) { return a.line < b.line; });
    ex.problems.erase(std::unique(ex.problems.begin(), ex.problems.end(),
                                  [](const Problem& a, const Problem& b) { return a.message == b.message; }),
                      ex.problems.end());
    return ex;
}

// Works in three stages: parsing, checks on the nodes and replies as written, then playing. A
// script with problems in the first two is not played, as one missing node would bring a string of
// unreachable endings with it.
std::vector<Problem> lintScript(const std::string& name, const std::string& src) {
    std::vector<Problem> problems;
    Script s = parseScript(name, src, problems);
    if (s.nodes.empty()) {
        if (problems.empty()) problems.push_back({0, "the script has no node"});
        return problems;
    }
    // The reader shows the first line that begins with the code sought, reply lines included.
    std::set<std::string> codes;
    for (const Node& n : s.nodes) {
        // The second node skips the search below, which would otherwise report the first one's
        // line again for the same mistake.
        if (codes.count(n.code)) {
            problems.push_back({n.line, "a second node coded " + n.code + " is never shown"});
            continue;
        }
        codes.insert(n.code);
        for (int i = 0; i + 1 < n.line; ++i)
            if (s.lines[size_t(i)].compare(0, n.code.size(), n.code) == 0) {
                problems.push_back({i + 1, "the line begins with " + n.code + ", the code of the node on line " +
                                               std::to_string(n.line) + ": the reader would stop here"});
                break;
            }
    }
    if (!s.find("01")) problems.push_back({0, "the script has no node 01, where every conversation starts"});

    // Replies leading nowhere, and the score a reply moves.
    const bool girl55 = is(name, {"data4", "data40"});
    for (const Node& n : s.nodes)
        for (int k = 1; k <= 3; ++k) {
            const Reply& r = n.replies[k - 1];
            if (!isNumber(r.code)) continue;
            std::string target = r.code;
            // Follows the change made in choose, so that the reply is checked against node 09 and
            // not accepted as an ending.
            if (girl55 && k == 2 && r.code == "55") target = "09";
            if (!isEnding(target) && !s.find(target))
                problems.push_back({r.line, "the reply leads to " + target + ", which is neither an ending nor a node"});
            // The written target 05 may well exist; this looks at the other node to which choose
            // can send the claim.
            if (name == "data0" && k == 3 && r.code == "05" && !s.find("02"))
                problems.push_back({r.line, "a refused claim of a 5 goes on at node 02, which is missing"});
            // The code has passed isNumber above, so the conversion cannot throw.
            const int v = value(r.code);
            // Codes 80 to 98 count as raising the score and 60 to 79 as lowering it. A wrong reply
            // leading to 85 and an unmarked one leading to 65 are both reported; a wrong one
            // leading to 65 is as it should be, and 99 lies outside both ranges.
            if (r.wrong && v >= 80 && v <= 98)
                problems.push_back({r.line, "a wrong reply (~) raises the score: it leads to " + r.code});
            if (!r.wrong && v >= 60 && v <= 79)
                problems.push_back({r.line, "a reply that lowers the score (" + r.code + ") is not marked wrong (~)"});
            // Agreeing to drink later costs the player his mark in the results, whatever he gets.
            if (name == "datd2" && k == 3 && r.code == "07" && !r.wrong)
                problems.push_back({r.line, "agreeing to drink (reply 3 coded 07) spoils the mark: it is not marked wrong (~)"});
        }
    checkShape(s, problems);
    if (!problems.empty()) return problems;

    // Play the script in every state the game can play it in.
    const std::vector<World> worlds = worldsFor(name);
    std::set<std::string> everShown;
    // runs[i] belongs to worlds[i]. The loop over the needs relies on this, so every state must
    // add exactly one run.
    std::vector<Exploration> runs;
    for (const World& w : worlds) {
        runs.push_back(explore(s, w));
        for (const Problem& p : runs.back().problems) problems.push_back(p);
        everShown.insert(runs.back().nodesShown.begin(), runs.back().nodesShown.end());
    }
    // Being shown in one state is enough: a node reached only through the beer offer is absent
    // from the runs without beer.
    for (const Node& n : s.nodes)
        if (!everShown.count(n.code))
            problems.push_back({n.line, "node " + n.code + " is never shown: no path of replies leads to it"});
    for (const Need& need : needsFor(name)) {
        for (size_t i = 0; i < worlds.size(); ++i) {
            if (!need.when(worlds[i])) continue;
            const auto& ends = runs[i].endings;
            const bool reached = std::any_of(ends.begin(), ends.end(), need.what);
            // One comparison serves both kinds. A required ending not reached gives false ==
            // false, a forbidden one that is reached gives true == true, and both are problems.
            if (reached == need.forbidden)
                problems.push_back({0, (need.forbidden ? "reachable but must not be: " : "unreachable: ") + need.text +
                                           " (" + worlds[i].label + ")"});
        }
    }
    return problems;
}

// A wrong number of lines does not stop the check, so each line is still examined. Empty lines
// count towards the fourteen, but a final newline adds none.
std::vector<Problem> lintRemarks(const std::string& src) {
    std::vector<Problem> problems;
    const std::vector<std::string> lines = splitLines(src);
    if (lines.size() != 14)
        problems.push_back({0, "the closing remarks are fourteen lines, one per remark; found " +
                                   std::to_string(lines.size())});
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) problems.push_back({int(i + 1), "remark " + std::to_string(i + 1) + " is empty"});
        checkCharacters(lines[i], int(i + 1), problems);
    }
    return problems;
}

// Changes each byte on its own, so the length and the order stay as they were. It expects text
// already in Windows-1251. The casts keep bytes above 127 from being passed on as negative
// numbers.
std::string scramble(const std::string& plain) {
    std::string out = plain;
    for (char& c : out) c = static_cast<char>(conv::scrambleByte(static_cast<unsigned char>(c)));
    return out;
}

std::string unscramble(const std::string& stored) {
    std::string out = stored;
    for (char& c : out) c = static_cast<char>(conv::unscrambleByte(static_cast<unsigned char>(c)));
    return out;
}

// Checks nothing itself, so the source should have passed lintScript first. Each line ends in a
// newline, the last one included even if the source had none, and the newlines are scrambled with
// the text.
std::string compileScript(const std::string& src) {
    std::string plain;
    for (const std::string& l : splitLines(src)) plain += ui::toCp1251(l) + "\n";
    return scramble(plain);
}

// Differs from compileScript in its line ends: a carriage return and a newline here, a newline
// alone there.
std::string compileRemarks(const std::string& src) {
    std::string plain;
    for (const std::string& l : splitLines(src)) plain += ui::toCp1251(l) + "\r\n";
    return scramble(plain);
}

// Parsing problems are dropped, and the listing shows as much as can be played. Each state has a
// heading even if no ending is found in it. One route is shown for each ending and trail, as
// explore keeps no more.
std::string describePaths(const std::string& name, const std::string& src) {
    std::vector<Problem> problems;
    Script s = parseScript(name, src, problems);
    std::ostringstream out;
    out << name << "\n";
    for (const World& w : worldsFor(name)) {
        Exploration ex = explore(s, w);
        // Sorted by code and then by trail, so the listing does not depend on the order in which
        // explore came upon the endings. Compared as text, -1 comes first, then 00, 55 and 99.
        std::sort(ex.endings.begin(), ex.endings.end(), [](const Ending& a, const Ending& b) {
            return std::tie(a.code, a.trail) < std::tie(b.code, b.trail);
        });
        out << "  [" << w.label << "]\n";
        for (const Ending& e : ex.endings) {
            out << "    " << e.code << "  replies ";
            // Replies 1, 3 and 2 in turn print as "1-3-2".
            for (size_t i = 0; i < e.replies.size(); ++i) out << (i ? "-" : "") << e.replies[i];
            out << "  (nodes";
            for (const std::string& n : e.nodes) out << " " << n;
            out << ")";
            const Trail& t = e.trail;
            if (!t.notedCode.empty()) out << " noted " << t.notedCode;
            if (t.claimedMark) out << " claims " << t.claimedMark;
            if (t.reply20) out << " beer offered";
            if (t.drinkAgreed) out << " agreed to drink";
            if (t.specialSet) out << " promise made";
            if (t.usedSpecial) out << " promise used";
            out << "\n";
        }
    }
    return out.str();
}

// Offers the node's words and the reply texts without codes or tildes, so a translator is not
// given them to edit. Parsing problems are not passed on.
std::vector<po::Entry> potOfScript(const std::string& name, const std::string& src) {
    std::vector<Problem> problems;
    const Script s = parseScript(name, src, problems);
    const std::string file = "assets/dialogues/" + name + ".txt:";
    std::vector<po::Entry> out;
    for (const Node& n : s.nodes) {
        // The second field is the context that tells equal texts apart: "data8 03" for a node,
        // "data8 03.1" for its first reply. translateScript builds the same strings to look a text
        // up, so the two must be changed together.
        out.push_back({file + std::to_string(n.line), name + " " + n.code, n.words});
        for (int k = 0; k < 3; ++k)
            out.push_back({file + std::to_string(n.replies[k].line), name + " " + n.code + "." + std::to_string(k + 1),
                           n.replies[k].text});
    }
    return out;
}

std::vector<po::Entry> potOfRemarks(const std::string& src) {
    std::vector<po::Entry> out;
    const std::vector<std::string> lines = splitLines(src);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            out.push_back({"assets/text/remarks.txt:" + std::to_string(i + 1), "remarks " + std::to_string(i + 1), lines[i]});
    return out;
}

// Writes the script anew from its parsed nodes. Codes and wrong marks are taken from the source
// and only the texts pass through the translator. Lines that parseScript could not place in a node
// are not written, and the line counts compared in structureProblems then differ.
std::string translateScript(const std::string& name, const std::string& src, po::Translator& tr) {
    std::vector<Problem> problems;
    const Script s = parseScript(name, src, problems);
    std::string out;
    for (const Node& n : s.nodes) {
        out += n.code + tr(name + " " + n.code, n.words) + "\n";
        for (int k = 0; k < 3; ++k) {
            const Reply& r = n.replies[k];
            // Puts the parts back in the order in which parseScript takes them off: text, tilde,
            // code.
            out += tr(name + " " + n.code + "." + std::to_string(k + 1), r.text) + (r.wrong ? "~" : "") + r.code + "\n";
        }
    }
    return out;
}

// Empty lines are copied without a lookup, so each remark keeps its line and thereby its number.
std::string translateRemarks(const std::string& src, po::Translator& tr) {
    std::string out;
    const std::vector<std::string> lines = splitLines(src);
    for (size_t i = 0; i < lines.size(); ++i)
        out += (lines[i].empty() ? lines[i] : tr("remarks " + std::to_string(i + 1), lines[i])) + "\n";
    return out;
}

// Parses both texts and compares codes and marks node by node. Although translateScript copies
// these, a translated text can still upset them: a newline inside it moves the following lines,
// and a translation ending in "~" would be read back as a reply marked wrong.
std::vector<Problem> structureProblems(const std::string& name, const std::string& original,
                                       const std::string& translated) {
    // Complaints from parsing either text are put aside, since this function reports differences
    // between the two.
    std::vector<Problem> ignored, problems;
    const Script a = parseScript(name, original, ignored);
    const Script b = parseScript(name, translated, ignored);
    if (a.lines.size() != b.lines.size())
        problems.push_back({0, "the translation has " + std::to_string(b.lines.size()) + " lines, the original " +
                                   std::to_string(a.lines.size())});
    // Goes as far as the shorter of the two, so neither is read past its end; a difference in
    // number is reported after the loop.
    for (size_t i = 0; i < std::min(a.nodes.size(), b.nodes.size()); ++i) {
        const Node& x = a.nodes[i];
        const Node& y = b.nodes[i];
        if (x.code != y.code)
            problems.push_back({y.line, "node " + std::to_string(i + 1) + " is coded " + y.code + ", in the original " + x.code});
        for (int k = 0; k < 3; ++k) {
            const Reply& p = x.replies[k];
            const Reply& q = y.replies[k];
            // The code and the mark are compared together and give one message. A right reply to
            // 07 that comes back as wrong is reported as "leads to 07 marked wrong, in the
            // original to 07".
            if (p.code != q.code || p.wrong != q.wrong)
                problems.push_back({q.line, "reply " + std::to_string(k + 1) + " of node " + x.code + " leads to " +
                                                q.code + (q.wrong ? " marked wrong" : "") + ", in the original to " +
                                                p.code + (p.wrong ? " marked wrong" : "")});
            if (q.text.empty()) problems.push_back({q.line, "reply " + std::to_string(k + 1) + " of node " + x.code + " has no text"});
        }
    }
    if (a.nodes.size() != b.nodes.size())
        problems.push_back({0, "the translation has " + std::to_string(b.nodes.size()) + " nodes, the original " +
                                   std::to_string(a.nodes.size())});
    return problems;
}

}  // namespace scriptc
