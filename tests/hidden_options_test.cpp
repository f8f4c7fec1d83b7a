// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden options window and its walkthrough pager.
#include <gtest/gtest.h>

#include "shell/main_menu.h"
#include "side/hidden_options.h"
#include "side/walk_scramble.h"
#include "side_fixture.h"
#include "ui/text.h"

using sidetest::GameRun;

namespace {

// Each line goes from UTF-8 to CP1251 and is then scrambled byte by byte, while the line ends are
// written as plain "\r\n". A byte that cannot be stored fails the test with its line and goes in
// as 0, so the file still keeps its shape. EXPECT is needed here: ASSERT returns without a value,
// which a function returning a string cannot do.
std::string scrambledWalk(const std::vector<std::string>& utf8Lines) {
    std::string out;
    for (const std::string& line : utf8Lines) {
        for (unsigned char c : ui::toCp1251(line)) {
            auto stored = walk::scrambleByte(c);
            EXPECT_TRUE(stored) << line;
            out += char(stored.value_or(0));
        }
        out += "\r\n";
    }
    return out;
}

// A "~" line opens a page, so the five of them, at indexes 1, 5, 7, 11 and 13, make five pages.
// What stands before the first is never shown, and a lone "x" ends its page early. The tests below
// count on these positions, so a line added in the middle shifts the indexes they check.
const std::vector<std::string> kWalk = {
    "Вступление, которое не показывается.",
    "~", "Первая страница, строка раз.", "", "И строка два!",
    "~", "Вторая страница.",
    "~", "Третья страница,", "x", "а это уже не видно.",
    "~", "Четвёртая страница?",
    "~", "Пятая - последняя.",
};

// The code is typed in a running game, hence the press on the menu first. Messages from the start
// are dropped, so that a later takeMessages() holds just what the test itself caused.
void openOptions(GameRun& g) {
    g.press(*g.f5().Button1);
    g.takeMessages();
    for (char c : std::string("vexlor")) g.app().key(g.f1(), std::string(1, c));
}

}  // namespace

TEST(HiddenOptions, TheCodeOpensTheWindowAndItsButtonWaitsForAChoice) {
    GameRun g;
    openOptions(g);
    TForm4& f = g.f4();
    ASSERT_TRUE(f.visible());
    EXPECT_FALSE(g.f1().enabled());
    EXPECT_EQ(f.caption, "CHEAT MODE");
    EXPECT_EQ(f.Label1->caption(), "Выбери  опцию");
    EXPECT_FALSE(f.BitBtn1->enabled);
    // The button is still disabled here, so the press must change nothing. Choosing r4 is what
    // wakes it, and R1 then takes the mark away from r4, as radio buttons of one group do.
    g.press(*f.BitBtn1);
    EXPECT_TRUE(f.visible());
    g.press(*f.r4);
    EXPECT_TRUE(f.BitBtn1->enabled);
    g.press(*f.R1);
    EXPECT_TRUE(f.R1->checked);
    EXPECT_FALSE(f.r4->checked);
}

TEST(HiddenOptions, EachOptionSetsItsFlagAndGivesTheMainWindowBack) {
    struct Case {
        const char* choice;
        std::function<bool(const core::GameState&)> holds;
    };
    // Each row also names flags that must stay off, so an option that sets too much fails as well
    // as one that sets nothing.
    const Case cases[] = {
        {"R1", [](const core::GameState& s) { return s.alwaysFive && !s.highlightWrongReplies && !s.stripMode; }},
        {"r4", [](const core::GameState& s) { return s.highlightWrongReplies && !s.alwaysFive; }},
        {"r5", [](const core::GameState& s) { return s.stripMode && !s.alwaysFive; }},
        {"re", [](const core::GameState& s) { return !s.stripMode && !s.alwaysFive && !s.highlightWrongReplies; }},
    };
    for (const Case& c : cases) {
        // A new game for each choice, because strip mode outlives a later choice and would spoil
        // the rows after it.
        GameRun g;
        openOptions(g);
        g.press(*g.f4().find(c.choice));
        g.press(*g.f4().BitBtn1);
        EXPECT_TRUE(c.holds(g.state())) << c.choice;
        EXPECT_FALSE(g.f4().visible());
        EXPECT_TRUE(g.f1().enabled());
        if (std::string(c.choice) == "r5") EXPECT_EQ(g.f1().SpeedButton1->picture, "pict\\eye.bmp");
    }
}

// The window closes after each choice, so the code is typed again before the next. R1 comes in
// between because it is the option that turns alwaysFive on in a new game: at the end alwaysFive
// must be off while strip mode, set first, is still on.
TEST(HiddenOptions, NothingToChangeAfterStripModeKeepsStripMode) {
    GameRun g;
    openOptions(g);
    g.press(*g.f4().r5);
    g.press(*g.f4().BitBtn1);
    for (char c : std::string("vexlor")) g.app().key(g.f1(), std::string(1, c));
    g.press(*g.f4().R1);
    g.press(*g.f4().BitBtn1);
    for (char c : std::string("vexlor")) g.app().key(g.f1(), std::string(1, c));
    g.press(*g.f4().re);
    g.press(*g.f4().BitBtn1);
    EXPECT_TRUE(g.state().stripMode);
    EXPECT_FALSE(g.state().alwaysFive);
}

// Unlike the flag options, this one does not hand control back to the main window: Form1 stays
// disabled, and the menu comes up with its timer running and its start button hidden.
TEST(HiddenOptions, ThePictureShowLeavesThisWindowOpenUnderTheMenu) {
    GameRun g;
    openOptions(g);
    g.press(*g.f4().r2);
    g.press(*g.f4().BitBtn1);
    EXPECT_TRUE(g.state().viewAllPictures);
    EXPECT_TRUE(g.f5().visible());
    EXPECT_TRUE(g.f4().visible());
    EXPECT_FALSE(g.f1().enabled());
    EXPECT_TRUE(g.f5().Timer2->enabled());
    EXPECT_FALSE(g.f5().Button1->visible);
}

TEST(HiddenOptions, SeparatorsBecomePageNumbersCountingFromOne) {
    // The mark is the number the next separator gets, and it is passed by reference. Five
    // separators become "1" to "5" and leave it at 6, one more than the number of pages.
    int mark = 1;
    auto lines = TForm4::convertWalkthrough(scrambledWalk(kWalk), mark);
    EXPECT_EQ(mark, 6);
    ASSERT_EQ(lines.size(), kWalk.size());
    EXPECT_EQ(ui::fromCp1251(lines[0]), kWalk[0]);
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[5], "2");
    EXPECT_EQ(lines[13], "5");
    EXPECT_EQ(ui::fromCp1251(lines[14]), "Пятая - последняя.");
    std::string text;
    // The pager takes one text with "\r\n" ends, so the lines are joined again first. No line
    // reads "6", and asking for such a page gives an empty list, not the last page.
    for (auto& l : lines) text += l + "\r\n";
    EXPECT_TRUE(TForm4::pageLines(text, "6").empty());
}

TEST(HiddenOptions, TheWalkthroughIsPagedToExitAndItsScratchFileRemoved) {
    GameRun g;
    // The file is replaced before the options are opened, in the game's own root.
    sidetest::writeBytes(g.root / "data" / "datas.dat", scrambledWalk(kWalk));
    openOptions(g);
    TForm4& f = g.f4();
    g.press(*f.r3);
    g.press(*f.BitBtn1);
    EXPECT_FALSE(f.r3->checked);
    EXPECT_FALSE(f.RadioGroup1->visible);
    EXPECT_FALSE(f.r4->visible);
    EXPECT_FALSE(f.r5->visible);
    EXPECT_TRUE(f.Panel2->visible);
    EXPECT_TRUE(f.Memo1->visible);
    // The page text fills the space between the two panels exactly, with neither gap nor overlap.
    EXPECT_EQ(f.Memo1->top, f.Panel2->height);
    EXPECT_EQ(f.Memo1->top + f.Memo1->height, f.Panel1->top);
    ASSERT_FALSE(f.scratch.empty());
    // A copy of the name, so that the file can still be looked up after EXIT, whatever the window
    // does with its own field.
    const std::string scratch = f.scratch;

    struct Page {
        std::string text;
        std::vector<const char*> shown;
        const char* caption;
    };
    // Page one keeps its empty line, and page three stops at the "x", so the line after it is
    // absent. The caption changes to EXIT on the fifth page, while that page is still being read.
    const Page pages[] = {
        {"Первая страница, строка раз.\n\nИ строка два!", {"Image1", "Image5"}, ">>NEXT>>"},
        {"Вторая страница.", {"Image2"}, ">>NEXT>>"},
        {"Третья страница,", {"Image3"}, ">>NEXT>>"},
        {"Четвёртая страница?", {"Image2"}, ">>NEXT>>"},
        {"Пятая - последняя.", {"Image1", "Image4"}, "EXIT"},
    };
    // The press on OK has already shown page one, so four presses lead through the other four.
    for (size_t i = 0; i < 5; ++i) {
        if (i > 0) g.press(*f.BitBtn1);
        EXPECT_EQ(f.Memo1->text(), pages[i].text) << "page " << i + 1;
        std::vector<const char*> shown;
        for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5"})
            if (f.find(name)->visible) shown.push_back(name);
        // Both lists become strings first: comparing const char* would compare addresses, not
        // names.
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.end()),
                  std::vector<std::string>(pages[i].shown.begin(), pages[i].shown.end()))
            << "page " << i + 1;
        EXPECT_EQ(f.BitBtn1->caption(), pages[i].caption);
    }
    // The scratch copy must live as long as a page is open and go with the press that ends the
    // game.
    EXPECT_TRUE(g.backend->readScratch(scratch));
    g.press(*f.BitBtn1);
    EXPECT_TRUE(g.app().ended());
    EXPECT_FALSE(g.backend->readScratch(scratch));
}

// The window has already changed to its reading layout when the file turns out to be missing.
// walkPage stays at 0 and the button keeps its "OK", and a second press neither repeats the
// message nor ends the game.
TEST(HiddenOptions, AMissingWalkthroughIsReportedAndLaterPressesDoNothing) {
    GameRun g;
    std::filesystem::remove(g.root / "data" / "datas.dat");
    openOptions(g);
    TForm4& f = g.f4();
    g.press(*f.r3);
    g.press(*f.BitBtn1);
    EXPECT_EQ(g.takeMessages(), std::vector<std::string>{ui::fileErrorText("data\\datas.dat")});
    EXPECT_EQ(f.walkPage, 0);
    EXPECT_TRUE(f.Memo1->visible);
    EXPECT_EQ(f.BitBtn1->caption(), "OK");
    g.press(*f.BitBtn1);
    EXPECT_TRUE(g.takeMessages().empty());
    EXPECT_FALSE(g.app().ended());
}

// The file the build made is held to the pager's needs: a mark of 6 proves five separators, and
// each page between them must have text.
TEST(HiddenOptions, TheBuiltWalkthroughHasItsFivePages) {
    auto stored = ui::readWholeFile(std::filesystem::path(DRUVEN_RUNTIME_DIR) / "data" / "datas.dat");
    ASSERT_TRUE(stored);
    int mark = 1;
    std::string text;
    for (auto& l : TForm4::convertWalkthrough(*stored, mark)) text += l + "\r\n";
    EXPECT_EQ(mark, 6);
    for (int page = 1; page <= 5; ++page) EXPECT_FALSE(TForm4::pageLines(text, std::to_string(page)).empty()) << page;
}

// The walkthrough is true: the replies its scenario plays from NEW to the 5, in their order, are
// the replies its pages quote.
TEST(HiddenOptions, TheWalkthroughQuotesTheRepliesItsScenarioPlays) {
    auto stored = ui::readWholeFile(std::filesystem::path(DRUVEN_RUNTIME_DIR) / "data" / "datas.dat");
    auto scenario =
        ui::readWholeFile(std::filesystem::path(DRUVEN_SOURCE_DIR) / "tests" / "scenarios" / "walkthrough_to_five.scn");
    ASSERT_TRUE(stored && scenario);
    int mark = 1;
    std::string pages;
    // The pages become UTF-8, to be compared with the scenario as it is stored.
    for (auto& l : TForm4::convertWalkthrough(*stored, mark)) pages += ui::fromCp1251(l) + "\n";

    const std::string prefix = "expect logged \"";
    // Two positions move forward together: "from" in the scenario and "at" in the pages. As the
    // search never goes back, replies quoted in another order fail even if each one is there.
    size_t at = 0, from = 0, count = 0;
    while ((from = scenario->find(prefix, from)) != std::string::npos) {
        from += prefix.size();
        // The reply ends at a quote followed by a line break, so quotes inside it do not cut it
        // short.
        const std::string reply = scenario->substr(from, scenario->find("\"\n", from) - from);
        const size_t found = pages.find("\"" + reply + "\"", at);
        ASSERT_NE(found, std::string::npos) << "the walkthrough does not quote, at its place: " << reply;
        // Past the start of this quote, so a reply played twice needs two quotes in the
        // walkthrough.
        at = found + reply.size();
        ++count;
    }
    // If the scenario's wording changed and the prefix matched nothing, the loop would pass
    // without checking a reply; this count prevents that.
    EXPECT_GT(count, 40u);
}

// The number of pages is fixed at five and not taken from the file. With two pages stored, pages
// three to five come up empty and without a message, and EXIT still arrives at the fifth.
TEST(HiddenOptions, AShortWalkthroughShowsItsMissingPagesEmptyAndStillEnds) {
    GameRun g;
    sidetest::writeBytes(g.root / "data" / "datas.dat",
                         scrambledWalk({"~", "Первая и единственная.", "~", "Вторая."}));
    openOptions(g);
    TForm4& f = g.f4();
    g.press(*f.r3);
    g.press(*f.BitBtn1);
    EXPECT_EQ(f.Memo1->text(), "Первая и единственная.");
    g.press(*f.BitBtn1);
    EXPECT_EQ(f.Memo1->text(), "Вторая.");
    for (int page = 3; page <= 5; ++page) {
        g.press(*f.BitBtn1);
        EXPECT_EQ(f.Memo1->text(), "") << page;
    }
    EXPECT_EQ(f.BitBtn1->caption(), "EXIT");
    EXPECT_TRUE(g.takeMessages().empty());
    g.press(*f.BitBtn1);
    EXPECT_TRUE(g.app().ended());
}
