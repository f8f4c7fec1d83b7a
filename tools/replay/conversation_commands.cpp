// SPDX-License-Identifier: GPL-3.0-or-later
// Conversations: choosing a reply, and walking a script along its shortest path to an ending, to a
// reply with a given code or to a node.
#include <deque>
#include <map>

#include "conversations/conversation_window.h"
#include "replay/runner.h"
#include "ui/language.h"

namespace replay {
namespace {

TForm2& conversation(Runner& r) { return *r.program().windows.Form2; }

// Why no reply can be chosen now, or empty.
std::string whyNoReply(Runner& r) {
    TForm2& f = conversation(r);
    if (!f.visible()) return "no conversation window open";
    if (!f.replyPending) return "the conversation window waits for no reply";
    if (std::string why = Runner::whyIgnored(f); !why.empty()) return why;
    return {};
}

// Chooses reply n exactly as the player picks it on screen.
void choose(Runner& r, int n) {
    r.requireRunning();
    if (std::string why = whyNoReply(r); !why.empty()) r.fail(why);
    TForm2& f = conversation(r);
    ui::Component* reply = f.reply(n);
    if (!reply->shown()) r.fail("reply " + std::to_string(n) + " is hidden");
    if (!reply->enabled) r.fail("reply " + std::to_string(n) + " is disabled");
    r.log("> reply " + std::to_string(n) + " " + ui::quote(reply->caption()) + " -> " + f.replyCode(n));
    r.app().press(*reply);
}

// Whether the reply on screen at place n is the one a scenario names by its Russian text. In
// Russian, its text reads so; in another language (the texts not checked), it reads as the
// catalogue translates that text for this reply of this script ("data1 01.2": script data1, node
// 01, reply 2), or for no place in particular.
bool readsAs(Runner& r, TForm2& f, int n, const std::string& russian) {
    const std::string& shown = f.reply(n)->caption();
    if (shown == russian) return true;
    if (r.textChecks()) return false;
    std::string script = f.scriptFile.substr(f.scriptFile.find_last_of("\\/") + 1);
    script = script.substr(0, script.rfind('.'));
    const std::string context = script + " " + f.currentCode + "." + std::to_string(n);
    return shown == ui::trc(context.c_str(), russian.c_str()) || shown == ui::tr(russian.c_str());
}

enum class Goal { Ending, Reply, Node };

// The first reply to choose on the shortest path from the node on screen to the goal, among the
// replies the game would show; 0 when there is none.
int firstStep(TForm2& f, Goal goal, const std::string& code) {
    struct Edge {
        std::string code;  // the reply's own code
        std::string next;  // where the conversation goes on (or ends) after it
    };
    auto edges = [&](const std::array<TForm2::ReplyView, 3>& replies) {
        std::vector<std::pair<int, Edge>> out;
        for (int n = 1; n <= 3; ++n) {
            const TForm2::ReplyView& v = replies[size_t(n - 1)];
            if (v.shown) out.push_back({n, {v.code, f.chosenTarget(n, v.code)}});
        }
        return out;
    };
    auto reached = [&](const Edge& e) {
        switch (goal) {
        case Goal::Ending: return e.next == code;
        case Goal::Reply: return e.code == code;
        case Goal::Node: return e.next == code && !TForm2::isEnding(e.next);
        }
        return false;
    };

    // The node on screen, as it is shown (the professor may have broken in).
    std::array<TForm2::ReplyView, 3> screen;
    for (int n = 1; n <= 3; ++n) {
        screen[size_t(n - 1)].code = f.replyCode(n);
        screen[size_t(n - 1)].shown = f.reply(n)->shown();
    }
    std::deque<std::pair<std::string, int>> queue;  // node to expand, the first reply that led there
    std::map<std::string, bool> seen;
    for (const auto& [n, e] : edges(screen)) {
        if (reached(e)) return n;
        if (!TForm2::isEnding(e.next) && !seen[e.next]) {
            seen[e.next] = true;
            queue.push_back({e.next, n});
        }
    }
    while (!queue.empty()) {
        const auto [node, first] = queue.front();
        queue.pop_front();
        const auto view = f.previewNode(node);
        if (!view) continue;  // the script cannot show that node: no way on through it
        for (const auto& [n, e] : edges(view->replies)) {
            if (reached(e)) return first;
            if (!TForm2::isEnding(e.next) && !seen[e.next]) {
                seen[e.next] = true;
                queue.push_back({e.next, first});
            }
        }
    }
    return 0;
}

void converse(Runner& r, Goal goal, const std::string& code) {
    r.requireRunning();
    TForm2& f = conversation(r);
    // Each step is planned again from what is on screen, so that whatever happens in between (the
    // professor looking up, a timer) is taken into account.
    for (int steps = 0; steps < 500; ++steps) {
        if (goal == Goal::Node && f.visible() && f.replyPending && f.currentCode == code) return;
        if (std::string why = whyNoReply(r); !why.empty()) r.fail(why);
        const int n = firstStep(f, goal, code);
        if (n == 0) r.fail("no path from node " + ui::quote(f.currentCode) + " to " + ui::quote(code));
        const std::string replyCode = f.replyCode(n);
        const std::string next = f.chosenTarget(n, replyCode);
        choose(r, n);
        if (goal == Goal::Ending && next == code) return;
        if (goal == Goal::Reply && replyCode == code) return;
    }
    r.fail("no end after 500 replies");
}

std::string checkCode(const Line& l, size_t at) {
    if (std::string e = checkArgs(l, at + 1, at + 1); !e.empty()) return e;
    if (l.args[at].text.size() != 2) return "a code has two characters, not '" + l.args[at].text + "'";
    return {};
}

CommandRegistrar reply{{
    .name = "reply",
    .check =
        [](const Line& l) {
            if (std::string e = checkArgs(l, 1, 1); !e.empty()) return e;
            const std::string& t = l.args[0].text;
            if (l.args[0].quoted) return t.empty() ? std::string("a reply's text is not empty") : std::string();
            if (t != "1" && t != "2" && t != "3") return "a reply is 1, 2 or 3, or its text in quotes, not '" + t + "'";
            return std::string();
        },
    .run =
        [](Runner& r, const Line& l) {
            if (!l.args[0].quoted) return choose(r, number(l.args[0]));
            // The reply shown with exactly this text, as a player reading it off a page picks it.
            r.requireRunning();
            if (std::string why = whyNoReply(r); !why.empty()) r.fail(why);
            TForm2& f = conversation(r);
            std::string shown;
            for (int n = 1; n <= 3; ++n) {
                ui::Component* reply = f.reply(n);
                if (!reply->shown()) continue;
                if (readsAs(r, f, n, l.args[0].text)) return choose(r, n);
                shown += " " + ui::quote(reply->caption());
            }
            r.fail("no reply shown reads " + ui::quote(l.args[0].text) + "; shown:" + (shown.empty() ? " none" : shown));
        },
}};

CommandRegistrar converseEnding{{
    .name = "converse",
    .check =
        [](const Line& l) {
            if (std::string e = checkCode(l, 0); !e.empty()) return e;
            if (!TForm2::isEnding(l.args[0].text)) return "an ending is 99, 55, 00 or -1, not '" + l.args[0].text + "'";
            return std::string();
        },
    .run = [](Runner& r, const Line& l) { converse(r, Goal::Ending, l.args[0].text); },
}};

CommandRegistrar converseTo{{
    .name = "converse to",
    .check = [](const Line& l) { return checkCode(l, 0); },
    .run = [](Runner& r, const Line& l) { converse(r, Goal::Reply, l.args[0].text); },
}};

CommandRegistrar converseNode{{
    .name = "converse node",
    .check = [](const Line& l) { return checkCode(l, 0); },
    .run = [](Runner& r, const Line& l) { converse(r, Goal::Node, l.args[0].text); },
}};

}  // namespace
}  // namespace replay
