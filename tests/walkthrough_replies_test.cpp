// SPDX-License-Identifier: GPL-3.0-or-later
// The walkthrough tells the player, in quotes, which reply to choose; with the hidden option that
// marks the wrong replies, none of those may show in red. Every reply it quotes is a reply of one of
// the conversations, and none of the replies with that text is marked wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scriptc.h"
#include "ui/files.h"

namespace {

struct Choice {
    std::string text;
    int line = 0;
};

// The walkthrough's replies: the lines that hold nothing but one text in double quotes.
std::vector<Choice> quotedReplies(const std::string& walkthrough) {
    std::vector<Choice> out;
    std::istringstream in(walkthrough);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        const size_t a = line.find_first_not_of(" \t\r");
        const size_t b = line.find_last_not_of(" \t\r");
        if (a == std::string::npos || b - a < 1) continue;
        const std::string t = line.substr(a, b - a + 1);
        if (t.front() == '"' && t.back() == '"' && t.find('"', 1) == t.size() - 1) out.push_back({t.substr(1, t.size() - 2), n});
    }
    return out;
}

// What is wrong with the choices: a quoted reply no conversation offers, or one marked wrong.
std::vector<std::string> faults(const std::string& walkthrough, const std::map<std::string, std::string>& scripts) {
    std::map<std::string, std::vector<std::string>> found;  // text -> "name:line" of each reply, "~" if wrong
    for (const auto& [name, source] : scripts) {
        std::vector<scriptc::Problem> problems;
        const scriptc::Script s = scriptc::parseScript(name, source, problems);
        for (const scriptc::Node& node : s.nodes)
            for (const scriptc::Reply& r : node.replies)
                found[r.text].push_back(name + ":" + std::to_string(r.line) + (r.wrong ? "~" : ""));
    }
    std::vector<std::string> out;
    for (const Choice& c : quotedReplies(walkthrough)) {
        const auto it = found.find(c.text);
        if (it == found.end()) {
            out.push_back("line " + std::to_string(c.line) + ": no conversation has the reply \"" + c.text + "\"");
            continue;
        }
        for (const std::string& where : it->second)
            if (where.back() == '~')
                out.push_back("line " + std::to_string(c.line) + ": \"" + c.text + "\" is a wrong reply (" + where + ")");
    }
    return out;
}

TEST(WalkthroughReplies, AreRightRepliesOfTheConversations) {
    const std::filesystem::path root(DRUVEN_SOURCE_DIR);
    const std::string walkthrough = ui::readWholeFile(root / "assets" / "walkthrough" / "walkthrough.txt").value_or("");
    ASSERT_FALSE(walkthrough.empty());
    std::map<std::string, std::string> scripts;
    for (const std::string& name : scriptc::catalogue())
        scripts[name] = ui::readWholeFile(root / "assets" / "dialogues" / (name + ".txt")).value_or("");
    EXPECT_GT(quotedReplies(walkthrough).size(), 30u);
    for (const std::string& f : faults(walkthrough, scripts)) ADD_FAILURE() << f;
}

TEST(WalkthroughReplies, AWrongOrUnknownReplyIsCaught) {
    const std::map<std::string, std::string> scripts = {
        {"data9", "01Пиво?\nДа.99\nНет.~-1\nПотом.00\n"}};
    const std::string walkthrough = "Скажите:\n\"Да.\"\n  \"Нет.\"\nи не \"Потом.\" в строке\n\"Может быть.\"\n";
    const std::vector<std::string> f = faults(walkthrough, scripts);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NE(f[0].find("line 3: \"Нет.\" is a wrong reply (data9:3~)"), std::string::npos) << f[0];
    EXPECT_NE(f[1].find("line 5: no conversation has the reply \"Может быть.\""), std::string::npos) << f[1];
}

}  // namespace

namespace {

// The English walkthrough quotes the English replies, as the build translated both.
TEST(WalkthroughReplies, AreRightRepliesOfTheEnglishConversations) {
    const std::filesystem::path english = std::filesystem::path(DRUVEN_RUNTIME_DIR) / "assets-en";
    const std::string walkthrough = ui::readWholeFile(english / "walkthrough" / "walkthrough.txt").value_or("");
    ASSERT_FALSE(walkthrough.empty());
    std::map<std::string, std::string> scripts;
    for (const std::string& name : scriptc::catalogue())
        scripts[name] = ui::readWholeFile(english / "dialogues" / (name + ".txt")).value_or("");
    EXPECT_GT(quotedReplies(walkthrough).size(), 30u);
    for (const std::string& f : faults(walkthrough, scripts)) ADD_FAILURE() << "English walkthrough " << f;
}

}  // namespace
