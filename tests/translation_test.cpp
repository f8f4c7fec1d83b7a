// SPDX-License-Identifier: GPL-3.0-or-later
// The English edition's assets: the catalogue reader, the .pot of the asset texts, the translated
// scripts (the Russian shape with the English words), and the English files the build made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversations/conversation_window.h"
#include "harness.h"
#include "po.h"
#include "scriptc.h"
#include "ui/files.h"
#include "small_script.h"

namespace fs = std::filesystem;

namespace {

// Checks how translated words get from a gettext catalogue into conversation scripts and on into
// the running game. The first tests read and write catalogue text held in memory; the next ones
// pass a catalogue through po::Translator to scriptc and compare the resulting script with the
// original, line by line and code by code. The last two work on files from the source and runtime
// folders: one holds each English script against its Russian source and its compiled form, the
// other starts the game and compares its window with the parsed script. These need the build's
// output to be in place.
po::Catalogue readOk(const std::string& text) {
    std::vector<po::Problem> problems;
    po::Catalogue cat = po::read(text, problems);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().line << ": " << problems.front().message;
    return cat;
}

TEST(Catalogue, ReadsEntriesAsGettextUsesThem) {
    // Six entries share one msgid and differ in context or state, so a reader that looked at the
    // msgid alone would mix them up.
    const po::Catalogue cat = readOk(
        "# translator's comment\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\n"
        "#: assets/dialogues/data1.txt:1\n"
        "msgctxt \"data1 01\"\n"
        "msgid \"Привет.\"\n"
        "msgstr \"Hi.\"\n"
        "\n"
        "msgctxt \"data2 01\"\n"
        "msgid \"Привет.\"\n"
        "msgstr \"\"\n"
        "\"Hello \"\n"
        "\"there.\"\n"
        "\n"
        "msgid \"Привет.\"\n"
        "msgstr \"Say \\\"hi\\\"\\\\\\tnow\\n\"\n"
        "\n"
        "#, fuzzy\n"
        "msgctxt \"data3 01\"\n"
        "msgid \"Привет.\"\n"
        "msgstr \"Howdy.\"\n"
        "\n"
        "msgctxt \"data4 01\"\n"
        "msgid \"Привет.\"\n"
        "msgstr \"\"\n"
        "\n"
        "#~ msgctxt \"data5 01\"\n"
        "#~ msgid \"Привет.\"\n"
        "#~ msgstr \"Old.\"\n");
    // The "-" makes a missing entry show up as a plain mismatch, distinct from an empty
    // translation.
    EXPECT_EQ(cat.find("data1 01", "Привет.").value_or("-"), "Hi.");
    EXPECT_EQ(cat.find("data2 01", "Привет.").value_or("-"), "Hello there.");
    // An entry without msgctxt is found under the empty context. Its escapes come back as real
    // characters: quotes, one backslash, a tab and a line end.
    EXPECT_EQ(cat.find("", "Привет.").value_or("-"), "Say \"hi\"\\\tnow\n");
    EXPECT_FALSE(cat.find("data3 01", "Привет.")) << "a fuzzy translation is not used";
    EXPECT_FALSE(cat.find("data4 01", "Привет.")) << "an empty one is no translation";
    EXPECT_FALSE(cat.find("data5 01", "Привет.")) << "an obsolete one is history";
    EXPECT_FALSE(cat.find("", "")) << "the header is not a text";
    // Of seven entries in the text, only the two with usable contexts and the one without a
    // context are stored; header, fuzzy, empty and obsolete ones are left out.
    EXPECT_EQ(cat.texts.size(), 3u);
}

TEST(Catalogue, ReportsWhatItCannotRead) {
    struct Case {
        const char* text;
        int line;
    };
    for (const Case& c : {Case{"msgid \"a\"\nmsgstr \"b\n", 2}, Case{"\"stray\"\n", 1}, Case{"msgid a\n", 1},
                          Case{"msgstr \"b\"\n", 1}, Case{"msgid \"a\"\nmsgfoo \"b\"\n", 2},
                          Case{"msgid \"a\\q\"\nmsgstr \"b\"\n", 1}}) {
        std::vector<po::Problem> problems;
        po::read(c.text, problems);
        // This one has to end the test on failure, because the next line takes the first problem.
        ASSERT_FALSE(problems.empty()) << c.text;
        EXPECT_EQ(problems[0].line, c.line) << c.text;
    }
}

// The .pot as the translators' fragments have it, byte for byte.
TEST(Catalogue, WritesThePotOfTheAssetTexts) {
    // The quotes and the backslash are there to be escaped in the output. The four lines end in
    // the kinds of reply code a script has, none of which may get into a msgid.
    const std::string script = "01Он сказал \"да\".\nА я\\нет.~00\nЛадно.99\nПока.~-1\n";
    std::vector<po::Entry> entries = scriptc::potOfScript("datg1", script);
    // The empty second remark gives no entry but still counts as a line, so the third is numbered
    // 3 in its context and its source reference.
    for (auto& e : scriptc::potOfRemarks("Раз.\n\nТри.\n")) entries.push_back(e);
    EXPECT_EQ(po::writePot(entries),
              "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: en\\n\"\n\n"
              "#: assets/dialogues/datg1.txt:1\nmsgctxt \"datg1 01\"\nmsgid \"Он сказал \\\"да\\\".\"\nmsgstr \"\"\n\n"
              "#: assets/dialogues/datg1.txt:2\nmsgctxt \"datg1 01.1\"\nmsgid \"А я\\\\нет.\"\nmsgstr \"\"\n\n"
              "#: assets/dialogues/datg1.txt:3\nmsgctxt \"datg1 01.2\"\nmsgid \"Ладно.\"\nmsgstr \"\"\n\n"
              "#: assets/dialogues/datg1.txt:4\nmsgctxt \"datg1 01.3\"\nmsgid \"Пока.\"\nmsgstr \"\"\n\n"
              "#: assets/text/remarks.txt:1\nmsgctxt \"remarks 1\"\nmsgid \"Раз.\"\nmsgstr \"\"\n\n"
              "#: assets/text/remarks.txt:3\nmsgctxt \"remarks 3\"\nmsgid \"Три.\"\nmsgstr \"\"\n");
    // What it writes, it reads back.
    std::vector<po::Problem> problems;
    // Only the absence of problems is checked here; as every msgstr is empty, there would be no
    // translations to look up.
    po::read(po::writePot(entries), problems);
    EXPECT_TRUE(problems.empty());
}

const std::string& kScript = kSmallScript;

TEST(TranslatedScript, HasTheOriginalsShapeWithTheTranslatedWords) {
    // A context is the script's name and node code, with the reply's number after a dot. The last
    // two entries are traps: reply 1 of node 60 is another text, and "other" is another script, so
    // neither may be used.
    const po::Catalogue cat = readOk(
        "msgctxt \"talk 01\"\nmsgid \"Привет.\"\nmsgstr \"Hello.\"\n"
        "msgctxt \"talk 01.1\"\nmsgid \"Привет!\"\nmsgstr \"Hi!\"\n"
        "msgctxt \"talk 01.2\"\nmsgid \"Отстань.\"\nmsgstr \"Go away.\"\n"
        "msgctxt \"talk 85.3\"\nmsgid \"Ужасно.\"\nmsgstr \"Awful.\"\n"
        "msgctxt \"talk 60.1\"\nmsgid \"Сам такой.\"\nmsgstr \"The wrong context.\"\n"
        "msgctxt \"other 60\"\nmsgid \"Грубиян.\"\nmsgstr \"Another script.\"\n");
    po::Translator tr(cat);
    const std::string en = scriptc::translateScript("talk", kScript, tr);
    // A text without a translation stays in Russian, while codes and marks are carried over from
    // the original on every line.
    EXPECT_EQ(en,
              "01Hello.\n"
              "Hi!85\n"
              "Go away.~60\n"
              "Пока.~00\n"
              "85Как дела?\n"
              "Отлично.99\n"
              "Никак.~00\n"
              "Awful.~-1\n"
              "60Грубиян.\n"
              "Извини.85\n"
              "Сам такой.~-1\n"
              "Ну и ладно.~00\n");
    // Each of the twelve lines is looked up once, three nodes and nine replies. Four are found,
    // the greeting, its first two replies and the last reply of node 85, which leaves eight
    // missing.
    EXPECT_EQ(tr.looked(), 12);
    EXPECT_EQ(tr.missing(), 8);
    // Half-translated text still has to pass both checks, since they look at the form and not at
    // the language.
    EXPECT_TRUE(scriptc::structureProblems("talk", kScript, en).empty());
    EXPECT_TRUE(scriptc::lintScript("talk", en).empty());
}

// A translation that changed more than the words is caught, whatever it changed.
TEST(TranslatedScript, ADifferentShapeIsCaught) {
    struct Case {
        const char* what;
        std::string translated;
        const char* expected;
    };
    // Each search text includes the words, because a code alone can stand in several places: "60"
    // appears first as the target of a reply in node 01, before the node that bears it.
    const Case cases[] = {
        {"a node's code", replaced(kScript, "60Грубиян.", "61Грубиян."), "node 3 is coded 61, in the original 60"},
        {"a reply's code", replaced(kScript, "Отлично.99", "Отлично.55"), "leads to 55, in the original to 99"},
        {"a dropped mark", replaced(kScript, "Отстань.~60", "Отстань.60"), "leads to 60, in the original to 60 marked wrong"},
        {"an added mark", replaced(kScript, "Извини.85", "Извини.~85"), "leads to 85 marked wrong, in the original to 85"},
        {"two replies swapped", replaced(kScript, "Отлично.99\nНикак.~00", "Никак.~00\nОтлично.99"), "reply 1 of node 85"},
        {"a line broken in two", replaced(kScript, "Как дела?", "Как\nдела?"), "13 lines, the original 12"},
        {"a node left out", kScript.substr(0, kScript.find("60Грубиян.")), "2 nodes, the original 3"},
        {"a reply without words", replaced(kScript, "Никак.~00", "~00"), "reply 2 of node 85 has no text"},
    };
    for (const Case& c : cases) {
        std::string all;
        // One change can raise several problems, as a broken line shifts what follows, so the
        // messages are joined and the expected one may be anywhere among them.
        for (const auto& p : scriptc::structureProblems("talk", kScript, c.translated)) all += p.message + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << ":\n" << all;
    }
}

TEST(TranslatedRemarks, EachLineByItsNumber) {
    const po::Catalogue cat = readOk("msgctxt \"remarks 2\"\nmsgid \"Два.\"\nmsgstr \"Two.\"\n"
                                     "msgctxt \"remarks 1\"\nmsgid \"Два.\"\nmsgstr \"Not this.\"\n");
    po::Translator tr(cat);
    EXPECT_EQ(scriptc::translateRemarks("Один.\nДва.\n", tr), "Один.\nTwo.\n");
    EXPECT_EQ(tr.missing(), 1);
}

// Every English script the build made has its Russian script's shape, and its compiled file in
// the language folder holds exactly it.
TEST(EnglishAssets, EveryScriptHasTheRussianShape) {
    const fs::path russian = fs::path(DRUVEN_SOURCE_DIR) / "assets" / "dialogues";
    const fs::path english = fs::path(DRUVEN_RUNTIME_DIR) / "assets-en" / "dialogues";
    const fs::path compiled = fs::path(DRUVEN_RUNTIME_DIR) / "en" / "data";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(russian)) {
        // Other files in the folder are passed over and do not count toward the total below.
        if (entry.path().extension() != ".txt") continue;
        const std::string name = entry.path().stem().string();
        const std::string ru = ui::readWholeFile(entry.path()).value_or("");
        const auto en = ui::readWholeFile(english / (name + ".txt"));
        // Stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(en) << name << ": no English script";
        // These failures do not end the test, so one run lists the problems of all the scripts.
        for (const auto& p : scriptc::structureProblems(name, ru, *en)) ADD_FAILURE() << name << ":" << p.line << ": " << p.message;
        // The script is compiled again in memory and compared byte for byte with the file of the
        // build. A compiled file that cannot be read counts as empty and so differs from any
        // script with content.
        EXPECT_EQ(ui::readWholeFile(compiled / (name + ".dat")).value_or(""), scriptc::compileScript(*en)) << name;
        ++checked;
    }
    // An empty or incomplete folder would pass the loop with little or nothing checked; the count
    // against the catalogue catches that.
    EXPECT_EQ(checked, int(scriptc::catalogue().size()));
    // These two have no script compared with them here, so only their presence is checked.
    for (const char* file : {"datax.dat", "datas.dat"}) EXPECT_TRUE(fs::is_regular_file(compiled / file)) << file;
}

// The game in English talks from the English scripts: with the language folder in use, a
// conversation shows the English script's words and replies, and without it the Russian.
TEST(EnglishAssets, TheGameTalksFromTheLanguageFolder) {
    struct Case {
        const char* language;
        fs::path source;
    };
    const Case cases[] = {{"en", fs::path(DRUVEN_RUNTIME_DIR) / "assets-en" / "dialogues" / "data1.txt"},
                          {"", fs::path(DRUVEN_SOURCE_DIR) / "assets" / "dialogues" / "data1.txt"}};
    for (const Case& c : cases) {
        // Chosen before the game is made, so that everything the game loads in this round comes
        // after the choice. The conversation is then started by the same call in both rounds, and
        // only this setting can change its words.
        ui::useLanguageFolder(c.language);
        std::vector<scriptc::Problem> problems;
        // The expected words come from the readable script, while the game is left to find its own
        // data, so the two sides do not share a source.
        const scriptc::Script s = scriptc::parseScript("data1", ui::readWholeFile(c.source).value_or(""), problems);
        // This points into the script s, which therefore has to live until the captions are
        // compared.
        const scriptc::Node* first = s.find("01");
        ASSERT_TRUE(first) << c.source;
        test::Game game;
        game.newGame();
        // Run through deliver, so the conversation starts inside an event of the program, as it
        // would after a click.
        game.app().deliver([&] { game.f1().startConversation("data1", "pict2"); });
        TForm2& talk = *game.program.windows.Form2;
        // A window that did not open would have no captions worth comparing, so the test ends
        // here.
        ASSERT_TRUE(talk.visible()) << c.language;
        EXPECT_EQ(talk.Label1->caption(), first->words) << c.language;
        // The window numbers its replies from 1 and the script's list starts at 0, hence the n -
        // 1.
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(talk.reply(n)->caption(), first->replies[size_t(n - 1)].text) << c.language;
    }
    // The choice is not tied to the game object and would outlast it, so it is put back for the
    // tests that follow, whatever the last case was.
    ui::useLanguageFolder("");
}

}  // namespace
