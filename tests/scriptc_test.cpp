// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation compiler: what its linter refuses, and what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "conversations/scramble.h"
#include "scriptc.h"
#include "ui/text.h"
#include "ui/files.h"
#include "small_script.h"

namespace {

// Puts each problem on its own line with its line number. No problems give an empty string, so a
// comparison with "" prints the whole list when it fails.
std::string joined(const std::vector<scriptc::Problem>& problems) {
    std::string all;
    for (const auto& p : problems) all += std::to_string(p.line) + ": " + p.message + "\n";
    return all;
}

const std::string& kGood = kSmallScript;

// The cases below each spoil this script, so it has to pass untouched: otherwise a complaint might
// not come from the change.
TEST(ScriptLint, AGoodScriptPasses) {
    EXPECT_EQ(joined(scriptc::lintScript("talk", kGood)), "");
}

// The name passed to the linter matters as much as the source: "talk" gets the general rules,
// while names such as data8 or datd add rules for that conversation.
TEST(ScriptLint, RefusesWhatTheGameCannotPlay) {
    struct Case {
        const char* what;
        std::string name;
        std::string source;
        const char* expected;
    };
    // A node is a line starting with its two-digit code, followed by three replies that end in the
    // code they lead to; ~ marks a wrong reply. Node 03 offers the answer (81) and the two
    // requests (04 and 05), and the ending 99 is allowed only after one of these three.
    const std::string data8Good =
        "01Что вам?\n"
        "Вопрос есть.03\n"
        "Ничего.~00\n"
        "А вы женаты?~-1\n"
        "03Слушаю.\n"
        "Я готов отвечать.81\n"
        "Можно выйти?04\n"
        "Можно закрыть дверь?05\n"
        "81Идите.\n"
        "Иду.99\n"
        "Нет.~00\n"
        "Ой.~-1\n"
        "04Ладно.\n"
        "Спасибо.99\n"
        "Нет.~00\n"
        "Ой.~-1\n"
        "05Ладно.\n"
        "Спасибо.99\n"
        "Нет.~00\n"
        "Ой.~-1\n";
    // The first two replies of node 01 stand for paying with money and with beer. A player with
    // neither must end up at 00 or -1, which is why node 85 holds no 99.
    const std::string datdGood =
        "01Ну что?\n"
        "Деньги есть!99\n"
        "Пиво есть!99\n"
        "Ничего нет.85\n"
        "85Тогда пока.\n"
        "Пока.00\n"
        "Ну и иди.~-1\n"
        "Стой!~00\n";
    // Some cases need a second look. "85 рублей!85" is a reply, but it starts with the code of a
    // later node, so a search for node 85 would stop at it. To make -1 unreachable, both replies
    // leading there are changed. In data4 a second reply coded 55 goes on to node 09, so the
    // complaint names 09 although the source says 55.
    const Case cases[] = {
        {"a reply leading nowhere", "talk", replaced(kGood, "Отлично.99", "Отлично.42"),
         "leads to 42, which is neither an ending nor a node"},
        {"a line before a node beginning with its code", "talk", replaced(kGood, "Привет!85", "85 рублей!85"),
         "the reader would stop here"},
        {"a reply code that is not a number", "talk", replaced(kGood, "Пока.~00", "Пока.~0a"),
         "the reply code \"0a\" is not a number"},
        {"a node code that is not a number", "talk", replaced(replaced(kGood, "60Грубиян", "6xГрубиян"), "~60", "~6x"),
         "the node code \"6x\" is not a number"},
        {"a node coded as an ending", "talk", replaced(kGood, "60Грубиян", "00Грубиян"), "is never shown: the code ends"},
        {"a byte stored as the end-of-file mark", "talk", replaced(kGood, "Привет.", "При\x7fвет."),
         "the end-of-file mark"},
        {"a character outside Windows-1251", "talk", replaced(kGood, "Привет.", "Привет ☺"),
         "U+263A is not in Windows-1251"},
        {"a carriage return", "talk", replaced(kGood, "Привет.\n", "Привет.\r\n"), "carriage return"},
        {"a file ending inside a node", "talk", kGood.substr(0, kGood.rfind("Ну и ладно")), "ends inside a node"},
        {"a second node with the same code", "talk", kGood + "85Ещё раз.\nДа.99\nНет.~00\nОй.~-1\n",
         "a second node coded 85"},
        {"a wrong reply raising the score", "talk", replaced(kGood, "Сам такой.~-1", "Сам такой.~85"),
         "a wrong reply (~) raises the score"},
        {"an unmarked reply lowering it", "talk", replaced(kGood, "Отстань.~60", "Отстань.60"), "is not marked wrong"},
        {"a node no reply leads to", "talk", replaced(kGood, "Отстань.~60", "Отстань.~00"), "node 60 is never shown"},
        {"a needed ending no path reaches", "talk", replaced(replaced(kGood, "Ужасно.~-1", "Ужасно.~00"), "Сам такой.~-1", "Сам такой.~00"),
         "unreachable: the ending -1"},
        {"node 01 missing", "talk", replaced(kGood, "01Привет.", "02Привет."), "no node 01"},
        {"data5 without node 02 after node 01", "data5", kGood, "node 01 must have a reply leading to node 02"},
        {"data8: the answer straight to an ending", "data8", replaced(data8Good, "Я готов отвечать.81", "Я готов отвечать.99"),
         "must lead to the professor's answer"},
        {"data8: a good ending with no request made", "data8", replaced(data8Good, "Ничего.~00", "Ничего.99"),
         "reachable but must not be: the ending 99 with no request made"},
        {"data8: asking to go out never granted", "data8", replaced(data8Good, "04Ладно.\nСпасибо.99", "04Ладно.\nСпасибо.~00"),
         "unreachable: the ending 99 after asking to go out"},
        {"datd: a drink with neither money nor beer", "datd", replaced(datdGood, "Стой!~00", "Стой!99"),
         "reachable but must not be: the ending 99 with neither money nor beer"},
        {"datd: the beer never pays", "datd", replaced(datdGood, "Пиво есть!99", "Пиво есть!85"),
         "unreachable: the ending 99 on the player's beer"},
        {"data4: the special reply without node 09", "data4",
         replaced(replaced(kGood, "Отстань.~60", "Спорим?55"), "60Грубиян", "61Грубиян"),
         "leads to 09, which is neither an ending nor a node"},
        {"data0: no claim of a 5 in node 03", "data0",
         "01Что?\nОтвечаю.03\nНет.~00\nОй.~-1\n03Ну?\nНа три.99\nНа четыре.04\nНа пять.80\n"
         "04Так.\nДа.99\nНет.~00\nОй.~-1\n80Так.\nДа.99\nНет.~00\nОй.~-1\n",
         "reply 3 of node 03 must be coded 05"},
        {"datd2: no reply agreeing to drink", "datd2", kGood, "a reply 3 coded 07"},
        {"datd2: agreeing to drink not marked wrong", "datd2",
         "01Куда?\nНаверх.99\nПить!~-1\nПотом выпьем.07\n07Жду.\nНаверх.99\nИду.~00\nПить!~-1\n",
         "agreeing to drink (reply 3 coded 07) spoils the mark"},
    };
    for (const Case& c : cases) {
        const std::string all = joined(scriptc::lintScript(c.name, c.source));
        // Looks for the expected words anywhere in the list, since one change can cause further
        // complaints. On failure the full list is printed.
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << "\n got:\n" << all;
    }
}

TEST(ScriptLint, ReachabilityFollowsTheGamesRules) {
    // data4: reply 2 coded 55 goes on at node 09 instead of ending the talk.
    const std::string data4 =
        "01Привет.\nПривет!85\nСпорим?55\nПока.~00\n"
        "09Спорим.\nИдёт.99\nНет.~00\nОй.~-1\n"
        "85Ну?\nДа.99\nНет.~00\nОй.~-1\n";
    // The linter has to accept the script first, which also means that the problems collected by
    // the parse below need no check.
    EXPECT_EQ(joined(scriptc::lintScript("data4", data4)), "");
    std::vector<scriptc::Problem> problems;
    const scriptc::Script s = scriptc::parseScript("data4", data4, problems);
    // One starting state is enough here, because the rule for code 55 depends on the reply chosen.
    const auto ex = scriptc::explore(s, scriptc::worldsFor("data4").front());
    bool ended55 = false, special99 = false;
    // Gathers over all endings: a single one coded 55 would fail the test, while one good path is
    // enough for special99. That path is reply 2 in node 01, which goes on at node 09 and sets
    // specialSet, then reply 1 there, coded 99.
    for (const auto& e : ex.endings) {
        ended55 |= e.code == "55";
        special99 |= e.code == "99" && e.trail.specialSet && e.replies.front() == 2;
    }
    EXPECT_FALSE(ended55);
    EXPECT_TRUE(special99);
}

// Tries the accepted file, then one line too many, then a character that Windows-1251 lacks. Each
// faulty text differs from the good one in a single place.
TEST(RemarksLint, FourteenLinesOfWindows1251) {
    std::string fourteen;
    for (int i = 1; i <= 14; ++i) fourteen += "Замечание " + std::to_string(i) + "\n";
    EXPECT_EQ(joined(scriptc::lintRemarks(fourteen)), "");
    EXPECT_NE(joined(scriptc::lintRemarks(fourteen + "Лишнее\n")).find("fourteen lines"), std::string::npos);
    EXPECT_NE(joined(scriptc::lintRemarks(replaced(fourteen, "Замечание 3", "Замечание ✓"))).find("Windows-1251"),
              std::string::npos);
}

// The compiled files beside the game: unscrambled, each is its source in Windows-1251.
TEST(CompiledScripts, RoundTripToTheirSources) {
    const std::filesystem::path src = std::filesystem::path(DRUVEN_SOURCE_DIR) / "assets";
    const std::filesystem::path data = std::filesystem::path(DRUVEN_RUNTIME_DIR) / "data";
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(src / "dialogues")) {
        if (entry.path().extension() != ".txt") continue;
        const std::string name = entry.path().stem().string();
        // An unreadable file becomes an empty text here and below. It can't slip through, because
        // the stored file must not be empty and has to match its source.
        const std::string source = ui::readWholeFile(entry.path()).value_or("");
        EXPECT_EQ(joined(scriptc::lintScript(name, source)), "") << name;
        const std::string stored = ui::readWholeFile(data / (name + ".dat")).value_or("");
        ASSERT_FALSE(stored.empty()) << name;
        // Reading stops at this mark, so a stored byte with its value would cut the conversation
        // short in the game.
        EXPECT_EQ(stored.find(char(conv::kEndOfFile)), std::string::npos) << name;
        const std::string plain = scriptc::unscramble(stored);
        EXPECT_EQ(plain, ui::toCp1251(source)) << name;
        // back() needs a text that is not empty, which the assertion on the stored file ensures.
        EXPECT_EQ(plain.back(), '\n') << name;
        // The conversations keep bare line feeds; the remarks file checked below is the one stored
        // with \r\n.
        EXPECT_EQ(plain.find('\r'), std::string::npos) << name;
        ++scripts;
    }
    // Without this an empty dialogues folder would pass, as the loop would have compared nothing.
    EXPECT_GT(scripts, 0);

    const std::string remarks = ui::readWholeFile(src / "text" / "remarks.txt").value_or("");
    const std::string stored = ui::readWholeFile(data / "datax.dat").value_or("");
    std::string expected;
    std::istringstream lines(remarks);
    int count = 0;
    // getline drops the line feed and \r\n is put in its place, so the last remark gets a break in
    // the compiled file whether or not the source ends with one. The count goes up once for each
    // line read.
    for (std::string l; std::getline(lines, l); ++count) expected += ui::toCp1251(l) + "\r\n";
    EXPECT_EQ(count, 14);
    EXPECT_EQ(scriptc::unscramble(stored), expected);
    EXPECT_EQ(stored.find(char(conv::kEndOfFile)), std::string::npos);
}

}  // namespace
