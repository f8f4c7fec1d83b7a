// SPDX-License-Identifier: GPL-3.0-or-later
// The scenario runner: how lines are read, what a bad line gives, and the start of a run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/savefile.h"
#include "mo_file.h"
#include "picture_file.h"
#include "replay/runner.h"

namespace fs = std::filesystem;
using replay::Arg;

namespace {

// One row of the table: a raw line with either the words it must split into or, when ok is false,
// the demand that it be refused. The words of a refused row are not compared, so those rows leave
// them empty.
struct SplitCase {
    std::string line;
    std::vector<std::string> words;  // a quoted word is written with a leading '"'
    bool ok = true;
};

// GoogleTest finds this overload through the type's namespace and prints the row as its line
// instead of a dump of its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.line; }

class SplitWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWords, QuotingRules) {
    const SplitCase& c = GetParam();
    std::vector<Arg> words;
    // An empty string returned means success and any other is the reason for refusal; the words
    // come back through the second argument.
    const std::string err = replay::splitWords(c.line, words);
    if (!c.ok) {
        EXPECT_FALSE(err.empty()) << c.line;
        return;
    }
    ASSERT_TRUE(err.empty()) << c.line << ": " << err;
    std::vector<std::string> got;
    // The quoted flag is folded into the text so that one comparison covers both. An empty quoted
    // word becomes a lone quote mark, which keeps it apart from no word at all.
    for (const Arg& a : words) got.push_back((a.quoted ? "\"" : "") + a.text);
    EXPECT_EQ(got, c.words) << c.line;
}

// Inside quotes three escapes are turned: backslash-quote, double backslash, and backslash-n,
// which becomes a real line break; backslash-t stays two characters. Outside quotes a backslash is
// plain text. The refused rows are an unclosed quote, a last quote that is escaped and so closes
// nothing, a quote opening in the middle of a word, and text stuck to a closing quote.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitWords,
    ::testing::Values(
        SplitCase{"click corr right 3 4", {"click", "corr", "right", "3", "4"}},
        SplitCase{"  expect\tstatus   \"Ну, ни пуха..\"  ", {"expect", "status", "\"Ну, ни пуха.."}},
        SplitCase{R"(expect text Form5.Memo2 "a \"b\" c")", {"expect", "text", "Form5.Memo2", "\"a \"b\" c"}},
        SplitCase{R"(x "back\\slash")", {"x", "\"back\\slash"}},
        SplitCase{R"(x "two\nlines")", {"x", "\"two\nlines"}},
        // A backslash before any other character stands for itself.
        SplitCase{R"(expect picture Form5.Image1 "pict\pict4.jpg")", {"expect", "picture", "Form5.Image1", "\"pict\\pict4.jpg"}},
        SplitCase{R"(x pict\ico7.ico)", {"x", "pict\\ico7.ico"}},
        SplitCase{R"(x "")", {"x", "\""}},
        SplitCase{R"(x "\t")", {"x", "\"\\t"}},
        SplitCase{R"(x "open)", {}, false},
        SplitCase{R"(x "ends in a quote\")", {}, false},
        SplitCase{R"(x ab"c")", {}, false},
        SplitCase{R"(x "a"b)", {}, false}));

struct BadLine {
    std::string scenario;
    // Counted from 1 over the raw text, with comments and blank lines included: in "# a comment",
    // an empty line, "expect nothing", the bad line is 3.
    int line;
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.scenario; }

class BadLines : public ::testing::TestWithParam<BadLine> {};

// A line that cannot be parsed ends the run with status 2 before anything is played.
TEST_P(BadLines, AreRefusedWithTheirLineNumber) {
    const BadLine& c = GetParam();
    // Parsing alone finds these errors, so no runner and no game folder are needed. The exit
    // status is checked with a real run in ReportsTheFailingLineAndWhatItFound.
    auto sc = replay::parseScenario(c.scenario);
    // Must stop the test on failure, because the next line reads through the optional.
    ASSERT_TRUE(sc.error.has_value()) << c.scenario;
    EXPECT_EQ(sc.error->line, c.line) << c.scenario;
}

// The rows cover unknown commands, missing or surplus arguments, words where numbers belong, a
// lone coordinate, and quoting: a command may not be quoted, while a record or a status text must
// be. An unclosed quote found while splitting is reported through the same error.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, BadLines,
    ::testing::Values(BadLine{"jump corr", 1}, BadLine{"# a comment\n\nexpect nothing", 3},
                      BadLine{"wait 10\nwait ten", 2}, BadLine{"wait -5", 1}, BadLine{"click", 1},
                      BadLine{"click corr up", 1}, BadLine{"click corr 5", 1}, BadLine{"click corr left right", 1},
                      BadLine{"clickat 5", 1}, BadLine{"clickat 5 6 sideways", 1}, BadLine{"answer maybe", 1},
                      BadLine{"answer", 1}, BadLine{"rig 1 x", 1}, BadLine{"seed", 1}, BadLine{"saved 1o", 1},
                      BadLine{"expect timer Timer1 maybe", 1}, BadLine{"expect at corr 1", 1},
                      BadLine{"expect ended now", 1}, BadLine{"set musicOn", 1}, BadLine{"show all", 1},
                      BadLine{"\"click\" corr", 1}, BadLine{"key \"open", 1}, BadLine{"expect status", 1},
                      BadLine{"expect replies \"a\" \"b\"", 1}, BadLine{"press", 1}));

TEST(ParseScenario, SkipsBlanksAndCommentsAndReadsTwoWordCommands) {
    auto sc = replay::parseScenario("# header\r\n\r\n   # indented comment\nexpect status \"x\"\r\nclick corr\n");
    // The text after the assertion is evaluated only when it fails, and then there is an error to
    // read.
    ASSERT_FALSE(sc.error.has_value()) << sc.error->what;
    ASSERT_EQ(sc.lines.size(), 2u);
    EXPECT_EQ(sc.lines[0].number, 4);
    // Both words of an expect command go into the command name, so the arguments start at the
    // quoted text.
    EXPECT_EQ(sc.lines[0].command, "expect status");
    ASSERT_EQ(sc.lines[0].args.size(), 1u);
    EXPECT_EQ(sc.lines[0].args[0].text, "x");
    // The source keeps its quotes for error reports but loses the carriage return.
    EXPECT_EQ(sc.lines[0].source, "expect status \"x\"");
    EXPECT_EQ(sc.lines[1].number, 5);
    EXPECT_EQ(sc.lines[1].command, "click");
}

// Every plain character a saved record can hold is stored clear of the line-break bytes.
TEST(SaveRecord, StoredBytesNeverBreakTheLine) {
    std::string plain = "12";
    // Adds 112 consecutive byte values, 100 to 211, after the two digits. Those above 127 may be
    // negative as char, but the byte stored is the same.
    for (int c = 100; c <= 211; ++c) plain += char(c);
    const std::string stored = core::encodeSaveRecord(plain);
    // The encoding is one byte for one byte, so a record's length survives it.
    ASSERT_EQ(stored.size(), plain.size());
    for (unsigned char b : stored) {
        EXPECT_NE(b, 10);
        EXPECT_NE(b, 13);
        EXPECT_NE(b, 26);
    }
    EXPECT_EQ(core::decodeSaveRecord(stored), plain);
}

// A small game folder with the pictures and music the start and the menu read.
struct GameFolder {
    // The game reads from root and keeps its save in saveDir. Both live as long as this object, so
    // a record written by one play is still there for the next.
    fs::path root, saveDir;
    GameFolder() {
        root = makeDir("druven-root-XXXXXX");
        saveDir = makeDir("druven-save-XXXXXX");
        fs::create_directories(root / "pict");
        fs::create_directories(root / "music");
        const std::string big = testfiles::bitmapOfOneColour(640, 480, 0xA0A0A4);
        for (const char* name : {"pictc.jpg", "pict1.jpg", "pict2.jpg", "pict3.jpg", "pict4.jpg"})
            std::ofstream(root / "pict" / name, std::ios::binary) << big;
        // The length is passed because the data holds zero bytes: taken from the literal alone,
        // the string would end after its first four characters.
        std::ofstream(root / "music" / "mus1.mid", std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
    }
    ~GameFolder() {
        // The overloads taking an error code do not throw, which matters inside a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove_all(saveDir, ec);
    }
    static fs::path makeDir(const char* pattern) {
        // mkdtemp overwrites the six X characters in place, so it needs a writable copy of the
        // pattern; it returns null on failure.
        std::string t = (fs::temp_directory_path() / pattern).string();
        if (!mkdtemp(t.data())) throw std::runtime_error("no scratch folder");
        return t;
    }
    // This and textChecks are read at each play, so a test can change them between two runs on the
    // same folder.
    ui::Language language = ui::Language::Russian;
    bool textChecks = true;
    // Plays one scenario with a new runner, so nothing but the files in the two folders carries
    // over between calls. Returns 0 when every line held, 1 when a line failed while playing, and
    // 2 when the scenario could not be parsed. The given strings are replaced, not appended to,
    // and either may be null.
    int play(const std::string& scenario, std::string* errText = nullptr, std::string* outText = nullptr) {
        std::ostringstream out, err;
        replay::Runner::Options o;
        o.root = root;
        o.saveDir = saveDir;
        // The runner gets pointers to these streams, so they are declared before it and outlive
        // it.
        o.out = &out;
        o.err = &err;
        o.language = language;
        o.textChecks = textChecks;
        replay::Runner runner(o);
        const int status = runner.play(scenario);
        if (errText) *errText = err.str();
        if (outText) *outText = out.str();
        return status;
    }
};

TEST(Runner, ReportsTheFailingLineAndWhatItFound) {
    GameFolder g;
    std::string err;
    EXPECT_EQ(g.play("expect visible Form5\n# the menu is up\nexpect enabled Form5.Button5\n", &err), 1);
    EXPECT_NE(err.find(":3: expect enabled Form5.Button5"), std::string::npos) << err;
    EXPECT_NE(err.find("Form5.Button5 disabled"), std::string::npos) << err;

    // An unknown component name parses well and fails only when its line is played: status 1,
    // against 2 for the malformed number below.
    EXPECT_EQ(g.play("show\nclick nosuchthing\n", &err), 1);
    EXPECT_NE(err.find(":2:"), std::string::npos) << err;

    EXPECT_EQ(g.play("show\nwait ten\n", &err), 2);
    EXPECT_NE(err.find(":2: wait ten"), std::string::npos) << err;
}

// Set-up lines come before the start: the rigged draw is the menu's first one, and a value outside
// the range drawn fails the line at which the program starts.
TEST(Runner, SetUpLinesPrepareTheStart) {
    GameFolder g;
    // The two runs pin the same draw to 1 and to 0, and Image0 must follow it, which shows that
    // the rigged value reaches the menu.
    EXPECT_EQ(g.play("rig 1\nexpect visible Form5.Image0\n"), 0);
    EXPECT_EQ(g.play("rig 0\nexpect hidden Form5.Image0\n"), 0);
    std::string err;
    EXPECT_EQ(g.play("rig 10\nexpect visible Form5\n", &err), 1);
    EXPECT_NE(err.find(":2:"), std::string::npos) << err;
    EXPECT_NE(err.find("outside 0..9"), std::string::npos) << err;
}

TEST(Runner, SavedRecordIsWrittenAsTheGameStoresIt) {
    GameFolder g;
    // With no record Button5 is disabled, as ReportsTheFailingLineAndWhatItFound relies on; a
    // stored "1o" enables it.
    EXPECT_EQ(g.play("saved \"1o\"\nexpect enabled Form5.Button5\nexpect saved \"1o\"\n"), 0);
    auto bytes = std::ifstream(g.saveDir / "save.sav", std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::string stored((std::istreambuf_iterator<char>(bytes)), {});
    EXPECT_EQ(stored, core::encodeSaveRecord("1o"));
    // A Cyrillic letter is its Windows-1251 byte.
    EXPECT_EQ(g.play("saved \"2Й\"\nexpect saved \"2Й\"\n"), 0);
    std::ifstream again(g.saveDir / "save.sav", std::ios::binary);
    std::string stored2((std::istreambuf_iterator<char>(again)), {});
    // The letter takes two bytes in the UTF-8 scenario but one in the file, so the whole decoded
    // record is two bytes long.
    EXPECT_EQ(core::decodeSaveRecord(stored2), std::string("2\xC9"));
    std::string err;
    // This scenario writes no record and so meets the one left by the play before. The report
    // turns the stored byte back into a readable letter.
    EXPECT_EQ(g.play("expect saved \"2d\"\n", &err), 1);
    EXPECT_NE(err.find("\"2Й\""), std::string::npos) << err;
}

TEST(Runner, InputAfterTheEndFailsAndIgnoredInputIsTold) {
    GameFolder g;
    std::string err, out;
    // Form1 is minimized while the menu is up, so the click does nothing. That is not a failure:
    // the run goes on, and the transcript tells why the click was ignored.
    EXPECT_EQ(g.play("click lestn\nexpect state curObject 0\n", &err, &out), 0) << err;
    EXPECT_NE(out.find("> ignored: click left Form1.lestn (288,108): Form1 is minimized"), std::string::npos) << out;
    EXPECT_EQ(g.play("press Form5.Button3\nexpect ended\nwait 100\nkey v\n", &err), 1);
    EXPECT_NE(err.find(":4: key v"), std::string::npos) << err;
}

// In English the texts are the catalogue's; a scenario written in Russian passes its text checks
// there only with them off, and a text without Russian letters is compared all the same.
TEST(Runner, PlaysInEnglishAndLeavesTheRussianTextChecksOutOnlyWhenAsked) {
    GameFolder g;
    fs::create_directories(g.root / "locale" / "en" / "LC_MESSAGES");
    std::ofstream(g.root / "locale" / "en" / "LC_MESSAGES" / "druven2002.mo", std::ios::binary)
        << test::moFile({{"Выйти из игры?", "Quit the game?"}});
    // The answer is queued before ESC because that key raises the box, and a box with no queued
    // answer fails its line.
    const std::string quit = "answer no\npress Form5.Button1\nkey ESC\n";
    const std::string russian = quit + "expect confirm \"Выйти из игры?\"\n";
    std::string err, out;
    EXPECT_EQ(g.play(russian, &err), 0) << err;  // Russian, whatever the environment
    g.language = ui::Language::English;
    // The same scenario that passed in Russian now fails, since the box shows the catalogue's text
    // and the check is still compared.
    EXPECT_EQ(g.play(russian, &err, &out), 1);
    EXPECT_NE(err.find("found: \"Quit the game?\""), std::string::npos) << err;
    EXPECT_EQ(g.play(quit + "expect confirm \"Quit the game?\"\n", &err), 0) << err;
    g.textChecks = false;
    EXPECT_EQ(g.play(russian + "expect confirm none\n", &err), 0) << err;  // the box is still taken
    // After C++ and scenario escapes are undone, the text sought is: confirm "Выйти. It has
    // Russian letters, so with the checks off its absence from the English transcript does not
    // fail the run.
    EXPECT_EQ(g.play(quit + "expect logged \"confirm \\\"Выйти\"\n", &err), 0) << err;
    // Words of no language are still compared.
    EXPECT_EQ(g.play(quit + "expect never \"Quit\"\n", &err), 1);
    // This pair shows that a text without Russian letters is really compared: the right caption
    // passes and a wrong one fails.
    EXPECT_EQ(g.play("expect caption Form5.Button3 \"EXIT\"\n", &err), 0) << err;
    EXPECT_EQ(g.play("expect caption Form5.Button3 \"QUIT\"\n", &err), 1);
    // Here the box was never taken by an earlier check, so none fails even with the text checks
    // off.
    EXPECT_EQ(g.play(quit + "expect confirm none\n", &err), 1);
    // A catalogue that cannot be read is reported, and the game speaks Russian.
    g.textChecks = true;
    std::ofstream(g.root / "locale" / "en" / "LC_MESSAGES" / "druven2002.mo", std::ios::binary) << "damaged";
    // The language asked for is still English, yet the Russian confirmation passes with its checks
    // on. The single backslashes of the path need no doubling in the scenario, as each stands
    // before an ordinary letter.
    EXPECT_EQ(g.play("expect message \"Не удаётся прочитать файл \\\"locale\\en\\LC_MESSAGES\\druven2002.mo\\\"\"\n" + russian, &err), 0) << err;
}

TEST(Runner, ConfirmationWithoutAnAnswerFailsThatLine) {
    GameFolder g;
    std::string err;
    EXPECT_EQ(g.play("press Form5.Button1\nkey ESC\n", &err), 1);
    EXPECT_NE(err.find(":2: key ESC"), std::string::npos) << err;
    EXPECT_NE(err.find("no answer queued"), std::string::npos) << err;
}

TEST(Runner, SetIsMarkedAndChecksTheValue) {
    GameFolder g;
    std::string err, out;
    // One variable of each kind is set and read back: a truth value, a number in another window,
    // and a quoted text.
    EXPECT_EQ(g.play("set stripMode true\nexpect state stripMode true\nset Form5.helpPage 3\nexpect state Form5.helpPage 3\n"
                     "set scriptName \"data4\"\nexpect state scriptName \"data4\"\n",
                     &err, &out),
              0)
        << err;
    EXPECT_NE(out.find("> set stripMode=true"), std::string::npos) << out;
    // These three lines parse, because the kind and the name of a variable are checked only when
    // the line is played. They are a number for a truth value, a text without quotes, and an
    // unknown name, and each gives status 1.
    EXPECT_EQ(g.play("set stripMode 3\n", &err), 1);
    EXPECT_EQ(g.play("set scriptName data4\n", &err), 1);
    EXPECT_EQ(g.play("set noSuchVariable 1\n", &err), 1);
    EXPECT_EQ(g.play("expect state testStage 1\n", &err), 1);
    EXPECT_NE(err.find("testStage=0"), std::string::npos) << err;
}

// `expect logged` finds lines in the order they were written; `expect never` and `none` look at
// what is left after the last match.
TEST(Runner, TranscriptChecksFollowTheOrderOfEvents) {
    GameFolder g;
    std::string err;
    // The two matches move the reading position past the line that shows Form5, so the never check
    // on that same line holds.
    EXPECT_EQ(g.play("expect logged \"window Form5 shown\"\nexpect logged \"window Form1 minimized\"\n"
                     "expect never \"window Form5 shown\"\n", &err), 0) << err;
    EXPECT_EQ(g.play("expect logged \"window Form1 minimized\"\nexpect logged \"window Form5 shown\"\n", &err), 1);
    EXPECT_NE(err.find(":2:"), std::string::npos) << err;
    // With nothing matched before it, never looks at the transcript from its beginning.
    EXPECT_EQ(g.play("expect never \"window Form5 shown\"\n", &err), 1);

    // Checking the confirmation takes it, which is why none holds straight after. The next play
    // leaves that check out, and none then fails and names the waiting box.
    EXPECT_EQ(g.play("press Form5.Button1\nanswer no\nkey ESC\nexpect message none\nexpect confirm \"Выйти из игры?\"\n"
                     "expect confirm none\n", &err), 0) << err;
    EXPECT_EQ(g.play("press Form5.Button1\nanswer no\nkey ESC\nexpect confirm none\n", &err), 1);
    EXPECT_NE(err.find("found: \"Выйти из игры?\""), std::string::npos) << err;
    EXPECT_EQ(g.play("expect confirm \"Выйти из игры?\"\n", &err), 1);
    EXPECT_NE(err.find("no confirmation box"), std::string::npos) << err;
}

// Bare names are Form1's, FormN.name another window's, a bare FormN the window itself; timers and
// menu commands go by their names too.
TEST(Runner, NamesReachComponentsTimersMenusAndWindows) {
    GameFolder g;
    std::string err, out;
    // The order matters: pressing Form5.Button1 hides the menu and brings Form1 into play. The
    // later click on Form5.Button2 is therefore ignored, while the click on Form1 at 300, 250 is
    // passed to corr, the component under that point.
    EXPECT_EQ(g.play("expect timer Timer7 on 57800\nexpect timer Form5.Timer1 off\nexpect hidden Form4\n"
                     "expect at Form5.Button5 88 8\nexpect caption Form1 \"DRUVEN 2002\"\n"
                     "press Form5.Button1\npress Form1.N6\nclick Form5.Button2\nclick Form1 300 250\n",
                     &err, &out),
              0)
        << err;
    EXPECT_NE(out.find("> ignored: press Form1.N6: Form1.PopupMenu2 is not open"), std::string::npos) << out;
    EXPECT_NE(out.find("> ignored: click left Form5.Button2 (252,340): Form5 is hidden"), std::string::npos) << out;
    EXPECT_NE(out.find("> click left Form1 (300,250) -> Form1.corr"), std::string::npos) << out;
    // Each name is unknown or of the wrong kind for its command, such as a timer to click or a
    // component asked about as a timer. The parser accepts them, so each ends with status 1, not
    // 2.
    for (const char* bad : {"expect visible Form9\n", "expect visible Form5.nothing\n", "click Timer7\n",
                            "expect timer corr on\n", "press Form1\n", "expect hint Form5 \"x\"\n"})
        EXPECT_EQ(g.play(bad, &err), 1) << bad;
}

}  // namespace
