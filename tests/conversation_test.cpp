// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation window and its script reader: nodes, replies, scoring, endings, the rules of
// particular conversations, the professor breaking in, and faulty scripts.
#include <gtest/gtest.h>

#include <fstream>

#include "conversations/conversation_window.h"
#include "conversations/script_reader.h"
#include "conversations/scramble.h"
#include "harness.h"
#include "ui/text.h"

using namespace core;
namespace fs = std::filesystem;

namespace {

// ---- The reader on its own ----

std::string stored(const std::string& plainUtf8) { return conv::scrambleText(ui::toCp1251(plainUtf8)); }

// Every script is scrambled before it is handed over, so these cases also show that readNode
// undoes the scrambling itself. Each case checks the fault together with what had been read by
// then, because a failed read can still return a partly filled node.
TEST(ScriptReader, FindsNodesAndReadsTheirReplies) {
    struct Case {
        const char* what;
        std::string script;
        const char* code;
        conv::ReadFault fault;
        const char* nodeLine;
        const char* reply3;
    };
    const std::string eof(1, char(conv::kEndOfFile));
    // A node is the first line that begins with the code, and its replies are the three lines
    // after it. The search does not skip reply lines: in the fifth case "02a" is a reply of node
    // 01 but is met before "02Yo", so it becomes the node line and "02Yo" ends up as its third
    // reply.
    const Case cases[] = {
        {"plain", "01Hi\na02\nb~00\nc85\n", "01", conv::ReadFault::None, "01Hi", "c85"},
        {"third reply ends with the file", "01Hi\na02\nb00\nc85", "01", conv::ReadFault::None, "01Hi", "c85"},
        {"a later node", "01Hi\na02\nb00\nc85\n02Yo\nx99\ny-1\nz00\n", "02", conv::ReadFault::None, "02Yo", "z00"},
        {"carriage returns anywhere", "0\r1H\ri\r\na02\r\nb00\n\rc8\r5", "01", conv::ReadFault::None, "01Hi", "c85"},
        {"a reply line takes part in the search", "01Hi\n02a\nb00\nc85\n02Yo\nx99\ny-1\nz00\n", "02",
         conv::ReadFault::None, "02a", "02Yo"},
        {"an empty node line text", "01\na02\nb00\nc85\n", "01", conv::ReadFault::None, "01", "c85"},
        {"no such node", "01Hi\na02\nb00\nc85\n", "07", conv::ReadFault::NodeMissing, "", ""},
        {"empty file", "", "01", conv::ReadFault::NodeMissing, "", ""},
        {"node line ends with the file", "01Hi", "01", conv::ReadFault::EndsInsideNode, "01Hi", ""},
        {"second reply ends with the file", "01Hi\na02\nb00", "01", conv::ReadFault::EndsInsideNode, "01Hi", ""},
        {"no third reply", "01Hi\na02\nb00\n", "01", conv::ReadFault::EndsInsideNode, "01Hi", ""},
        {"a one-character reply", "01Hi\na02\n0\nc85\n", "01", conv::ReadFault::ReplyTooShort, "01Hi", "c85"},
        {"an empty reply line", "01Hi\na02\n\nc85\n", "01", conv::ReadFault::ReplyTooShort, "01Hi", "c85"},
    };
    for (const Case& c : cases) {
        const conv::NodeRead r = conv::readNode(stored(c.script), c.code);
        EXPECT_EQ(r.fault, c.fault) << c.what;
        EXPECT_EQ(r.node.nodeLine, c.nodeLine) << c.what;
        // Reply 3 shows how far the reader got. With ReplyTooShort it is still "c85", so a short
        // second reply does not stop the third from being read; with EndsInsideNode it is empty.
        EXPECT_EQ(r.node.replies[2], c.reply3) << c.what;
    }
}

TEST(ScriptReader, AStoredEndOfFileByteEndsTheFile) {
    std::string s = stored("01Hi\na02\nb00\nc85\n02Yo\nx99\ny-1\nz00\n");
    // The lines of node 01 take 5 + 4 + 4 + 4 = 17 bytes, so index 17 is the "0" of "02". The mark
    // is written after scrambling because the reader looks for it in the stored bytes. Node 01
    // lies wholly before it and still reads without fault.
    s[17] = char(conv::kEndOfFile);  // the first byte of the node line "02"
    EXPECT_EQ(conv::readNode(s, "02").fault, conv::ReadFault::NodeMissing);
    EXPECT_EQ(conv::readNode(s, "01").fault, conv::ReadFault::None);
    // In the middle of a node: the rest is never read.
    std::string t = stored("01Hi\na02\nb00\nc85\n");
    // The last line is "c85" and a newline, so the third byte from the end is the "8". The reply
    // is cut to "c": something was read for the third line, so the fault is a reply too short for
    // a code and not a file ending inside the node.
    t[t.size() - 3] = char(conv::kEndOfFile);
    const conv::NodeRead r = conv::readNode(t, "01");
    EXPECT_EQ(r.fault, conv::ReadFault::ReplyTooShort);
    EXPECT_EQ(r.node.replies[2], "c");
}

// The code is the last two characters of the line. One tilde directly before it marks the reply as
// wrong and is taken off the text; a tilde further left is ordinary text, so "~~85" gives the text
// "~", the wrong mark and the code "85".
TEST(ScriptReader, RepliesAndCodes) {
    struct Case {
        const char* line;
        const char* text;
        bool wrong;
        const char* code;
    };
    const Case cases[] = {
        {"Да99", "Да", false, "99"}, {"Нет~00", "Нет", true, "00"}, {"~00", "", true, "00"},
        {"00", "", false, "00"},     {"a~-1", "a", true, "-1"},      {"~~85", "~", true, "85"},
    };
    for (const Case& c : cases) {
        const conv::ReplyLine r = conv::splitReply(c.line);
        EXPECT_EQ(r.text, c.text) << c.line;
        EXPECT_EQ(r.markedWrong, c.wrong) << c.line;
        EXPECT_EQ(r.code, c.code) << c.line;
    }
    int v = 0;
    EXPECT_TRUE(conv::codeValue("-1", v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(conv::codeValue("05", v));
    EXPECT_EQ(v, 5);
    // A code must be a number through and through: a digit followed by a letter, a lone minus and
    // a space on either side are refused, not read in part.
    for (const char* bad : {"ab", "1a", "--", "-", " 5", "", "5 "}) EXPECT_FALSE(conv::codeValue(bad, v)) << bad;
}

// ---- The window, on fixture scripts in a scratch game folder ----

// The small script of the format's description, and variants.
const char* const kSmall =
    "01Привет, студент.\n"
    "Здравствуйте02\n"
    "Пока~00\n"
    "Хорошо85\n"
    "02Что скажешь?\n"
    "Всё99\n"
    "Плохо-1\n"
    "Ничего00\n"
    "85Неплохо.\n"
    "Дальше02\n"
    "Конец99\n"
    "Хуже-1\n";

// Runs the real game on a folder of its own: the pictures are linked from the runtime folder,
// while the data folder starts empty, so a conversation finds just the scripts the test has
// written. Each test gets a new folder and a new game.
class Talk : public ::testing::Test {
protected:
    Talk() : root(test::scratchDir()) {
        fs::create_directory_symlink(fs::path(DRUVEN_RUNTIME_DIR) / "pict", root / "pict");
        fs::create_directory(root / "data");
        game = std::make_unique<test::Game>(root);
        game->newGame();
    }
    // The game goes first, while its folder still exists. Removing the folder deletes the link to
    // the pictures and not the pictures behind it, and the error code keeps a failed removal from
    // throwing out of the destructor.
    ~Talk() override {
        game.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Replaces a script of the same name. Binary mode keeps the scrambled bytes as they are, and
    // the temporary stream closes at the end of the statement, so the file is complete before a
    // conversation opens it.
    void script(const std::string& name, const std::string& plainUtf8) {
        std::ofstream(root / "data" / (name + ".dat"), std::ios::binary) << stored(plainUtf8);
    }
    // The start goes through deliver, so it runs as one step of the application's input handling
    // and not as a bare call from outside.
    void open(const std::string& name, const std::string& portrait = "pict2") {
        game->app().deliver([&] { f1().startConversation(name, portrait); });
    }
    void choose(int n) { game->press(*form2().reply(n)); }
    // Joins the three captions with bars and writes "-" for a hidden reply, which keeps it apart
    // from a visible reply with an empty caption. "x|-|-" means that just the first can be chosen.
    std::string replies() {
        std::string out;
        for (int n = 1; n <= 3; ++n) {
            ui::Component* r = form2().reply(n);
            out += (n > 1 ? "|" : "") + (r->visible ? r->caption() : std::string("-"));
        }
        return out;
    }
    TForm1& f1() { return game->f1(); }
    TForm2& form2() { return *game->program.windows.Form2; }
    GameState& s() { return game->s(); }
    bool closedWithMainWindowBack() { return !form2().visible() && f1().enabled() && f1().visible(); }

    fs::path root;
    std::unique_ptr<test::Game> game;
};

TEST_F(Talk, PlaysNodesToEachEnding) {
    script("fix", kSmall);
    struct Case {
        std::vector<int> path;
        int result;
    };
    // The paths are reply numbers, followed through kSmall. {3, 1, 2} goes from 01 by "85" to node
    // 85, by "02" to node 02, and there "-1" ends the talk with -1. The endings are 99, -1 and 00,
    // which hands back 0.
    const Case cases[] = {{{1, 1}, 99}, {{1, 2}, -1}, {{1, 3}, 0}, {{2}, 0}, {{3, 2}, 99}, {{3, 1, 2}, -1}};
    // The same script is opened again for each path, so anything left over from the previous talk
    // would show up in the checks of the first node.
    for (const Case& c : cases) {
        open("fix");
        ASSERT_TRUE(form2().visible());
        EXPECT_FALSE(f1().enabled());
        EXPECT_EQ(s().scriptName, "data\\fix.dat");
        EXPECT_EQ(s().portraitName, "pict\\pict2.jpg");
        EXPECT_EQ(form2().Image1->picture, "pict\\pict2.jpg");
        EXPECT_EQ(form2().Label1->caption(), "Привет, студент.");
        EXPECT_EQ(replies(), "Здравствуйте|Пока|Хорошо");
        EXPECT_EQ(form2().left, f1().left + (f1().clientWidth - form2().clientWidth) / 2);
        for (int n : c.path) choose(n);
        EXPECT_TRUE(closedWithMainWindowBack());
        EXPECT_EQ(s().talkResult, c.result);
        // The chosen reply must not stay checked after the window closes, or the next conversation
        // would open with a reply already selected.
        for (int n = 1; n <= 3; ++n) EXPECT_FALSE(form2().reply(n)->checked);
    }
}

TEST_F(Talk, RunningScoreAndItsReplacementByTheEnding) {
    // The steps to 81, 82 and 83 add one each, giving 3. The second path takes the step to 81 for
    // +1 and then the marked reply to 60 for -1, giving 0.
    script("fix",
           "01a\nx81\ny~00\nz01\n"
           "81b\nx82\ny~60\nz01\n"
           "82c\nx83\ny00\nz99\n"
           "83d\nx00\ny99\nz-1\n"
           "60e\nx00\ny99\nz-1\n");
    open("fix");
    choose(1);
    choose(1);
    EXPECT_EQ(s().talkResult, 2) << "the running score while the conversation goes on";
    choose(1);
    EXPECT_EQ(s().talkResult, 3);
    choose(1);
    EXPECT_EQ(s().talkResult, 0) << "+3, then 00 hands back 0";
    open("fix");
    EXPECT_EQ(s().talkResult, 0) << "a new conversation starts from 0";
    choose(1);
    choose(2);
    EXPECT_EQ(s().talkResult, 0) << "+1 -1";
    // The caption of node 60 proves that the talk is still going on, so the 0 above is the running
    // score and not the result of an ending.
    EXPECT_EQ(form2().Label1->caption(), "e");
}

// All three replies of node 01 turn red, although the third has no tilde: its code -1 is enough to
// count as wrong. Node 02 has neither, so its replies must return to the normal colour even with
// the option on.
TEST_F(Talk, WrongRepliesAreRedOnlyWithTheHiddenOption) {
    script("fix", "01a\nЛадно~02\nНу~00\nНет-1\n02b\nx99\ny99\nz99\n");
    for (bool highlight : {false, true}) {
        s().highlightWrongReplies = highlight;
        open("fix");
        EXPECT_EQ(replies(), "Ладно|Ну|Нет") << "the mark never reaches the screen";
        const std::uint32_t red = highlight ? ui::colors::red : ui::colors::windowText;
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(form2().reply(n)->font.color, red) << n;
        choose(1);
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(form2().reply(n)->font.color, ui::colors::windowText) << n;
        choose(1);
    }
}

TEST_F(Talk, ExamRulesClaimsRefusalsAndHiddenReplies) {
    const std::string examScript =
        "01Слушаю.\nНа три03\nНа четыре~04\nНа пять05\n"
        "02Итак?\nНа три03\nНа четыре04\nПиво20\n"
        "03Тройка?\nДа99\nНет~00\nНе знаю-1\n"
        "04Четвёрка?\nДа99\nНет~00\nНе знаю-1\n"
        "05Пятёрка?\nДа99\nНет~00\nНе знаю-1\n"
        "20Пиво?\nДа99\nНет~00\nНе знаю-1\n";
    // Both names get the same text, so any difference in behaviour below comes from the
    // conversation's name and not from its script.
    script("data0", examScript);
    script("data00", examScript);
    // Each exam that ends with 0 fails the test and sets the mark to 2 (the outcome's own business);
    // every case here starts from a sheet worth 5.
    auto exam = [&] {
        s().testMark = 5;
        open("data0", "pict4");
    };
    s().bribeInZachetka = true;

    // Reply 1 in node 03 claims the 3, whatever its own code; reply 1 coded 03 in node 02 does not.
    exam();
    choose(1);
    EXPECT_EQ(form2().notedCode, "");
    EXPECT_EQ(s().claimedMark, 0) << "leading to node 03 claims nothing";
    // This click ends the exam through "99", yet the noted code is "03", the node it was given in.
    // The claim is recorded along with the ending and can still be read once the window has
    // closed.
    choose(1);
    EXPECT_EQ(form2().notedCode, "03");
    EXPECT_EQ(s().claimedMark, 3);

    // Reply 2 coded 04 claims the 4; reply 3 coded 05 the 5.
    exam();
    // Here the claim is made on the way to node 04, before its question is answered. The later
    // choose(2) takes "00" to end the exam so that the next one can open.
    choose(2);
    EXPECT_EQ(s().claimedMark, 4);
    EXPECT_EQ(form2().notedCode, "04");
    EXPECT_EQ(form2().Label1->caption(), "Четвёрка?");
    choose(2);
    exam();
    choose(3);
    EXPECT_EQ(s().claimedMark, 5);
    EXPECT_EQ(form2().Label1->caption(), "Пятёрка?");
    choose(2);

    // No bribe, or a changed ticket: node 02 with the refusal instead of its line; no 5 claimed.
    struct Refusal {
        bool bribe, changed;
        const char* line;
    };
    // The third case has both reasons at once: the changed ticket takes precedence over the
    // missing bribe.
    for (const Refusal& r : {Refusal{false, false, "Об этом не может быть и речи.На что претендуете?"},
                             Refusal{true, true, "Вы же поменяли билет! На что претендуете?"},
                             Refusal{false, true, "Вы же поменяли билет! На что претендуете?"}}) {
        s().bribeInZachetka = r.bribe;
        s().ticketChanged = r.changed;
        // Cleared by hand because an earlier exam left a 5 here; without this the check for 0
        // could not tell a refused claim from an old one.
        s().claimedMark = 0;
        exam();
        choose(3);
        EXPECT_EQ(form2().Label1->caption(), r.line);
        // The reply said 05, but the talk has moved to node 02. The noted code keeps what the
        // student asked for, while the current code tells where the talk really is.
        EXPECT_EQ(form2().currentCode, "02");
        EXPECT_EQ(form2().notedCode, "05");
        EXPECT_EQ(s().claimedMark, 0);
        EXPECT_FALSE(form2().refusalNoBribe || form2().refusalTicketChanged);
        EXPECT_EQ(replies(), "На три|На четыре|-") << "the beer is hidden until it is bought";
        choose(1);
        EXPECT_EQ(form2().Label1->caption(), "Тройка?") << "the refusal is for one node only";
        choose(2);
    }

    // The mark the sheet is worth decides which claims are offered; the beer once it is bought.
    s().ticketChanged = false;
    s().bribeInZachetka = true;
    // Set directly and not through exam(), which would put the sheet back to 5. A sheet worth 3
    // offers one claim, a 4 offers two and a 5 offers three.
    s().testMark = 3;
    open("data0", "pict4");
    EXPECT_EQ(replies(), "На три|-|-");
    choose(1);
    choose(2);
    s().testMark = 4;
    open("data0", "pict4");
    EXPECT_EQ(replies(), "На три|На четыре|-");
    choose(1);
    choose(2);
    s().testMark = 5;
    s().beerBought = true;
    // Without the bribe, reply 3 leads to the refusal in node 02, which is where the script has
    // the beer reply.
    s().bribeInZachetka = false;
    open("data0", "pict4");
    choose(3);
    EXPECT_EQ(replies(), "На три|На четыре|Пиво");
    choose(3);
    EXPECT_TRUE(form2().reply20Chosen);
    EXPECT_EQ(form2().Label1->caption(), "Пиво?");
    choose(1);
    EXPECT_TRUE(form2().reply20Chosen) << "kept after the conversation";

    // The strip-mode exam is another conversation: none of these rules.
    s().testMark = 2;
    s().claimedMark = 0;
    open("data00", "pict4");
    EXPECT_EQ(replies(), "На три|На четыре|На пять");
    EXPECT_FALSE(form2().reply20Chosen) << "cleared when a conversation opens";
    choose(3);
    EXPECT_EQ(form2().Label1->caption(), "Пятёрка?");
    EXPECT_EQ(s().claimedMark, 0);
    choose(2);
}

// Code 55 in data4 and data40 sets the girl's flag and goes on at node 09. In data1 the same code
// ends the talk with 99 and sets talkEnded55 instead.
TEST_F(Talk, TheGirlsSpecialReplyGoesOnWhereOthersEnd) {
    const std::string girl = "01a\nx99\nСпорим55\nz-1\n09Спорим?\nДа99\nНет00\nНу-1\n";
    for (const char* name : {"data4", "data40", "data1"}) {
        script(name, girl);
        s().girlSpecialReply = false;
        s().talkEnded55 = false;
        open(name, "pict1");
        choose(2);
        const bool girlsTalk = std::string(name) != "data1";
        EXPECT_EQ(s().girlSpecialReply, girlsTalk) << name;
        EXPECT_EQ(form2().visible(), girlsTalk) << name;
        if (girlsTalk) {
            EXPECT_EQ(form2().Label1->caption(), "Спорим?") << name;
            EXPECT_FALSE(s().talkEnded55);
            // The girl's talk is still open at node 09, so it is closed directly before the next
            // script is tried.
            form2().hide();
        } else {
            EXPECT_EQ(s().talkResult, 99);
            EXPECT_TRUE(s().talkEnded55);
        }
    }
}

TEST_F(Talk, RulesOfTheDrinkingTheErrandsAndTheGirlsEpilogue) {
    // Money and beer for the poor student's epilogue replies coded 99.
    script("datd", "01a\nЗа деньги99\nЗа пиво99\nНет-1\n");
    script("datd5", "01a\nЗа деньги99\nЗа пиво99\nНет-1\n");
    // The rule follows what is visible in the main window: showing dengi brings back the first
    // reply, while bottle stays hidden and keeps the second one away.
    f1().dengi->hide();
    f1().bottle->hide();
    open("datd", "pict3");
    EXPECT_EQ(replies(), "-|-|Нет");
    choose(3);
    f1().dengi->show();
    open("datd5", "pict3");
    EXPECT_EQ(replies(), "За деньги|-|Нет");
    choose(3);

    // The professor's errands, once granted, are not offered again.
    script("data8", "01a\nГотов03\nВыйти04\nДверь05\n");
    s().mayAskGoOut = false;
    open("data8", "pict4");
    EXPECT_EQ(replies(), "Готов|-|Дверь");
    // None of the three codes ends the talk, and the script has no nodes for them, so the window
    // is hidden instead of choosing a reply.
    form2().hide();
    s().mayAskCloseDoor = false;
    open("data8", "pict4");
    EXPECT_EQ(replies(), "Готов|-|-");
    form2().hide();

    // The three replies of the girl's mark-5 epilogue that only the special reply unlocks.
    script("datg5", "01a\nx99\nПойдём07\nИ ещё07\n02b\nx99\nНу12\nz-1\n");
    script("datg4", "01a\nx99\nПойдём07\nИ ещё07\n");
    for (bool special : {false, true}) {
        s().girlSpecialReply = special;
        open("datg5", "pict1");
        EXPECT_EQ(replies(), special ? "x|Пойдём|И ещё" : "x|-|-");
        form2().hide();
    }
    s().girlSpecialReply = false;
    open("datg4", "pict1");
    EXPECT_EQ(replies(), "x|Пойдём|И ещё") << "the other marks get no rule";
    form2().hide();

    // Agreeing to drink in the first corridor talk.
    script("datd2", "01a\nx99\ny-1\nПьём07\n07b\nx99\nПотом00\nz-1\n");
    open("datd2", "pict3");
    // The agreement is recorded when the reply coded 07 is chosen; the talk itself goes on to node
    // 07 and has not ended yet.
    choose(3);
    EXPECT_TRUE(s().drinkAgreed);
}

TEST_F(Talk, TheProfessorBreaksOffAClassmatesTalk) {
    script("data5", kSmall);
    script("data9", kSmall);
    script("data8", kSmall);
    struct Case {
        const char* script;
        const char* portrait;
        // A pointer to the flag that the break-off must set. Data5 serves two classmates, so there
        // the portrait decides which flag it is.
        bool GameState::*ready;
    };
    const Case cases[] = {{"data5", "pict2", &GameState::otlichnik2TalkReady},
                          {"data5", "pict1", &GameState::devka2TalkReady},
                          {"data9", "pict3", &GameState::dvoechnikTalkReady}};
    int warnings = 0;
    for (const Case& c : cases) {
        // Cleared for each case, so a flag found set afterwards was set by this break-off and not
        // by an earlier one.
        s().otlichnik2TalkReady = s().devka2TalkReady = s().dvoechnikTalkReady = false;
        s().prepodWatching = false;
        open(c.script, c.portrait);
        choose(3);  // a node on: the professor looks up between two nodes
        s().prepodWatching = true;
        // Reply 1 of node 85 would lead to node 02, but the professor's warning takes the place of
        // that node.
        choose(1);
        EXPECT_EQ(form2().Image1->picture, "pict\\pict4.jpg") << c.script;
        // Just the picture on screen changes to the professor; the stored portrait name remains
        // the classmate's.
        EXPECT_EQ(s().portraitName, std::string("pict\\") + c.portrait + ".jpg");
        EXPECT_EQ(form2().Label1->caption(), "Не болтать, а то выгоню!");
        EXPECT_EQ(replies(), ">|>|>");
        EXPECT_EQ(s().chatWarnings, ++warnings);
        EXPECT_TRUE(s().*c.ready) << c.script << " " << c.portrait;
        choose(2);
        EXPECT_TRUE(closedWithMainWindowBack());
        EXPECT_EQ(s().talkResult, 0);
        EXPECT_FALSE(s().testOver) << "a broken-off talk never ends the test itself";
    }
    // From the very first node; and never the professor's own conversations.
    open("data9", "pict3");
    EXPECT_EQ(replies(), ">|>|>");
    choose(3);
    open("data8", "pict4");
    EXPECT_EQ(form2().Label1->caption(), "Привет, студент.");
    EXPECT_EQ(s().chatWarnings, warnings + 1);
    form2().hide();
}

// An empty path means that the fault is already met when the conversation opens. The other cases
// need a click: the missing or cut-off node, or the code that is no number, matters once a reply
// leads to it.
TEST_F(Talk, FaultyScriptsAreReportedAndEndTheTalkWithZero) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<int> path;
        const char* message;  // empty: the platform's file error report
    };
    const Case cases[] = {
        {"a node not in the file", "01a\nx07\ny00\nz99\n", {1},
         "В разговоре \"data\\fix.dat\" нет реплики с кодом \"07\". Разговор прерван."},
        {"no first node", "02a\nx07\ny00\nz99\n", {},
         "В разговоре \"data\\fix.dat\" нет реплики с кодом \"01\". Разговор прерван."},
        {"a file ending inside a node", "01a\nx02\ny00\nz99\n02b\nx99\n", {1},
         "В разговоре \"data\\fix.dat\" файл обрывается посреди реплики \"02\". Разговор прерван."},
        {"a reply line too short", "01a\nx02\n9\nz99\n", {},
         "В разговоре \"data\\fix.dat\" у реплики \"01\" ответ без кода. Разговор прерван."},
        {"a code that is not a number", "01a\nxAB\ny00\nz99\n", {1},
         "В разговоре \"data\\fix.dat\" код ответа \"AB\" не число. Разговор прерван."},
    };
    for (const Case& c : cases) {
        script("fix", c.script);
        game->backend.uncheckedBoxes.clear();
        // A value no ending here gives, so the 0 checked below must have been written by the
        // broken-off talk.
        s().talkResult = 5;
        open("fix");
        for (int n : c.path) choose(n);
        EXPECT_TRUE(closedWithMainWindowBack()) << c.what;
        EXPECT_EQ(s().talkResult, 0) << c.what;
        ASSERT_FALSE(game->backend.uncheckedBoxes.empty()) << c.what;
        EXPECT_EQ(game->backend.uncheckedBoxes.back().text, c.message) << c.what;
        game->backend.uncheckedBoxes.clear();
    }
}

TEST_F(Talk, MissingFilesAndLongNames) {
    // Searches everything recorded since the game started, so each check needs a file name that no
    // earlier step has reported.
    auto reported = [&](const std::string& file) {
        for (const std::string& line : game->backend.transcript)
            if (line.find("error") != std::string::npos && line.find(ui::quote(file)) != std::string::npos) return true;
        return false;
    };
    open("nosuch");
    EXPECT_TRUE(reported("data\\nosuch.dat"));
    EXPECT_TRUE(closedWithMainWindowBack());
    EXPECT_EQ(s().talkResult, 0);

    script("fix", kSmall);
    // The script exists this time, so the missing portrait alone is what closes the conversation.
    open("fix", "pict99");
    EXPECT_TRUE(reported("pict\\pict99.jpg"));
    EXPECT_TRUE(closedWithMainWindowBack());

    // A longer name: the path keeps its first fifteen characters, so the extension loses its end.
    script("abcdefg", kSmall);
    // "data\abcdefg.dat" has 5 + 7 + 4 = 16 characters, one too many, and becomes
    // "data\abcdefg.da". Both files exist, so the stored name shows which one was opened.
    std::ofstream(root / "data" / "abcdefg.da", std::ios::binary) << stored(kSmall);
    open("abcdefg");
    EXPECT_EQ(form2().scriptFile, "data\\abcdefg.da");
    EXPECT_TRUE(form2().visible()) << "the cut name is the file looked for";
    form2().hide();
    script("data40", kSmall);
    // 5 + 6 + 4 = 15 characters just fit, so the extension stays whole.
    open("data40", "pict1");
    EXPECT_EQ(s().scriptName, "data\\data40.dat") << "exactly fifteen";
}

}  // namespace
