// SPDX-License-Identifier: GPL-3.0-or-later
// The result picture, the endings, the results and the picture show of the main menu window.
#include <gtest/gtest.h>

#include "conversations/scramble.h"
#include "shell/main_menu.h"
#include "shell/closing.h"
#include "side_fixture.h"
#include "ui/text.h"

using sidetest::GameRun;

namespace {

// Turns the text into Windows-1251 first, because the scrambling works on single bytes and a
// Cyrillic letter takes two in UTF-8. The cast to unsigned char passes those letters on as 128 to
// 255, not as negative values where char is signed.
std::string scrambled(const std::string& utf8) {
    std::string out = ui::toCp1251(utf8);
    for (char& c : out) c = static_cast<char>(conv::scrambleByte(static_cast<unsigned char>(c)));
    return out;
}

// Each line carries its own number, counted from 1, so a test can tell from the text which remark
// it got. With lastBreak false only the final line break is left out: two lines then give
// "Замечание 1\r\nЗамечание 2" before scrambling.
std::string remarksFile(int lines, bool lastBreak = true) {
    std::string plain;
    for (int i = 1; i <= lines; ++i) {
        plain += "Замечание " + std::to_string(i);
        if (i < lines || lastBreak) plain += "\r\n";
    }
    return scrambled(plain);
}

// Replaces the remarks file in the run's own folder. The tests call it before the ending is shown,
// so the file is in place by the time the results need it.
void writeRemarks(GameRun& g, const std::string& bytes) { sidetest::writeBytes(g.root / "data" / "datax.dat", bytes); }

// The game is under way; then the main menu window comes back for an ending.
void showEnding(GameRun& g, const std::function<void(core::GameState&)>& setUp) {
    // Starting a game brings up messages of its own; they are thrown away so that a later
    // takeMessages returns only what the ending produced.
    g.press(*g.f5().Button1);
    g.takeMessages();
    g.event([&] {
        // The state has to be set before show(), because the window chooses its picture from these
        // flags as it appears. Setting them afterwards would test the plain menu.
        setUp(g.state());
        g.f5().show();
        g.f1().hide();
    });
}

// Takes the back of the stack as the front of the window and returns the first visible image met
// from there. Other kinds of component are passed over, and nullptr means that no picture is
// shown, so callers check before using the name.
ui::Component* topShownPicture(TForm5& f) {
    for (auto it = f.stack.rbegin(); it != f.stack.rend(); ++it)
        if ((*it)->kind == ui::Kind::Image && (*it)->visible) return *it;
    return nullptr;
}

}  // namespace

TEST(Remarks, ReadLineByLineAndAsFarAsTheFileGoes) {
    struct Case {
        const char* what;
        std::optional<std::string> file;
        size_t count;
    };
    // The cut case can be worked out: "Замечание 1" is 11 bytes in Windows-1251 and 13 with its
    // line break, so three lines fill 39 bytes and byte 40 is the first letter of the fourth. That
    // fragment still counts as a remark, hence 4. An end-of-file mark hides the three lines after
    // it, and of 20 lines only 14 are taken.
    const Case cases[] = {
        {"complete", remarksFile(14), 14},
        {"no break after the last line", remarksFile(14, false), 14},
        {"shorter", remarksFile(5), 5},
        {"cut inside a line", remarksFile(14).substr(0, 40), 4},
        {"empty", std::string(), 0},
        {"missing", std::nullopt, 0},
        {"end-of-file mark", remarksFile(3) + std::string(1, char(conv::kEndOfFile)) + remarksFile(3), 3},
        {"longer", remarksFile(20), 14},
    };
    for (const Case& c : cases) {
        auto remarks = shell::readRemarks(c.file);
        ASSERT_EQ(remarks.size(), c.count) << c.what;
        for (size_t i = 0; i < remarks.size(); ++i) {
            EXPECT_EQ(remarks[i].index, int(i) + 1);
            // The last remark of the cut file is a single letter and can't match the full text, so
            // only the three before it are compared.
            if (std::string(c.what) != "cut inside a line" || i + 1 < remarks.size())
                EXPECT_EQ(remarks[i].text, "Замечание " + std::to_string(i + 1)) << c.what;
        }
    }
}

// A finished test with none of the ending flags set leads to the mark picture in Image3. Marks 1
// and 2 share one picture, and 5 expects the value "design" where the others name a file.
TEST(Results, TheResultPictureShowsEachMark) {
    struct Case {
        int mark;
        const char* picture;
    };
    for (const Case& c : {Case{1, "pict\\pict12.jpg"}, Case{2, "pict\\pict12.jpg"}, Case{3, "pict\\pict13.jpg"},
                          Case{4, "pict\\pict14.jpg"}, Case{5, "design"}}) {
        // A new run for each mark, so that the flags, timers and messages of the one before can't
        // carry over.
        GameRun g;
        showEnding(g, [&](core::GameState& s) {
            s.testEnded = true;
            s.testMark = c.mark;
        });
        TForm5& f = g.f5();
        EXPECT_EQ(f.Image3->picture, c.picture) << c.mark;
        EXPECT_TRUE(f.Image3->visible);
        EXPECT_TRUE(f.Image2->visible);
        EXPECT_FALSE(f.Button1->visible);
        EXPECT_FALSE(f.Button2->visible);
        EXPECT_TRUE(f.markPictureShown);
        // The end of the test hides the main window after showing this one; it comes back with
        // its normal size once the picture has been seen.
        EXPECT_TRUE(g.f1().enabled());
        EXPECT_FALSE(g.f1().minimized());
        EXPECT_EQ(g.f1().Image->picture, "pict\\pictc.jpg");
        EXPECT_TRUE(f.Timer1->enabled());
        // Timer1 is what moves the game on: when it fires, the menu window goes, the main window
        // returns and the timer stops itself.
        g.wait(5000);
        EXPECT_FALSE(f.visible());
        EXPECT_TRUE(g.f1().visible());
        EXPECT_FALSE(f.Timer1->enabled());
        EXPECT_TRUE(g.takeMessages().empty());
    }
}

// Follows each ending from its picture, through the messages that come 5000 later, to the press of
// Button1 that ends the program.
TEST(Results, EveryEndingLeadsThroughItsPictureToTheResultsAndTheOkThatEnds) {
    struct Case {
        const char* what;
        std::function<void(core::GameState&)> setUp;
        std::vector<std::string> pictures;  // one of them is shown
        // Tells whether Button1 is still visible while the ending picture is up. Once the results
        // have been given it is visible in either case.
        bool buttonsStay;
        std::vector<std::string> messages;
    };
    // The expected messages follow the flags. Remark 4 comes from shporaCaughtRemark, set for
    // every case below, and remark 1 from corridorSilentRemark, which is on unless a case clears
    // it. Then come the mark and a closing line: mark 3 gives the bad mood when the player went
    // home, while noHelpEnding has its own line even with a 5. With drinkAgreed a single question
    // replaces both.
    const std::vector<Case> cases = {
        {"went home", [](core::GameState& s) { s.wentHome = true; s.testMark = 3; },
         {"Image4", "Image7", "Image8"}, true,
         {"Замечание 1", "Замечание 4", "Сдал на 3", "Настроение плохое! Можно было пройти и лучше"}},
        {"girl", [](core::GameState& s) { s.girlEnding = true; s.testMark = 5; },
         {"Image9", "Image10", "Image5", "Image11", "Image12"}, true,
         {"Замечание 1", "Замечание 4", "Сдал на 5", "Настроение отличное"}},
        {"drinking after the test", [](core::GameState& s) { s.drinkEnding = true; s.testMark = 4; },
         {"Image6"}, false, {"Замечание 1", "Замечание 4", "Сдал на 4", "Настроение отличное"}},
        {"drinking before the test",
         [](core::GameState& s) { s.drinkEnding = true; s.drinkAgreed = true; s.corridorSilentRemark = false; },
         {"Image6"}, false, {"Замечание 4", "Вы серьёзно так сдаёте экзамены?"}},
        {"turned away", [](core::GameState& s) { s.noHelpEnding = true; s.testMark = 5; },
         {"Image13"}, true, {"Замечание 1", "Замечание 4", "Сдал на 5", "Кто ж тебе поможет в следующий раз?"}},
    };
    for (const Case& c : cases) {
        // An ending with several pictures shows one of them by chance, so three seeds are tried
        // and the test asks only that the picture belongs to the ending's list.
        for (unsigned seed = 1; seed <= 3; ++seed) {
            GameRun g(seed);
            writeRemarks(g, remarksFile(14));
            showEnding(g, [&](core::GameState& s) {
                s.testEnded = true;
                s.shporaCaughtRemark = true;
                c.setUp(s);
            });
            TForm5& f = g.f5();
            ui::Component* top = topShownPicture(f);
            ASSERT_NE(top, nullptr);
            EXPECT_NE(std::find(c.pictures.begin(), c.pictures.end(), top->name), c.pictures.end()) << c.what;
            EXPECT_EQ(f.Button1->visible, c.buttonsStay) << c.what;
            // An ending picture takes the place of the mark picture, so Image3 stays hidden and
            // its flag unset even though the test has ended.
            EXPECT_FALSE(f.markPictureShown);
            EXPECT_FALSE(f.Image3->visible);
            // Stopping one short of 5000 and then adding 1 pins the moment of the results: nothing
            // may be reported at 4999.
            g.wait(4999);
            EXPECT_TRUE(g.takeMessages().empty());
            g.wait(1);
            EXPECT_EQ(g.takeMessages(), c.messages) << c.what;
            EXPECT_EQ(f.Button1->caption(), "OK");
            EXPECT_TRUE(f.Button1->visible);
            EXPECT_FALSE(f.Button2->visible);
            EXPECT_TRUE(f.Memo1->visible);
            EXPECT_EQ(f.Memo1->lines, shell::closingText());
            EXPECT_TRUE(f.menuFinished);
            EXPECT_FALSE(f.Timer1->enabled());
            // Button2 is hidden by now, and a press on it must leave the program running; only
            // Button1, now captioned OK, ends it.
            g.press(*f.Button2);
            EXPECT_FALSE(g.app().ended());
            g.press(*f.Button1);
            EXPECT_TRUE(g.app().ended()) << c.what;
        }
    }
}

// Going home leaves Button1 visible under the picture, so a new game can be started at that
// moment. The press hides the window but must not stop the pending results.
TEST(Results, NewDuringTheEndingPictureStillGivesTheResults) {
    GameRun g;
    writeRemarks(g, remarksFile(14));
    showEnding(g, [](core::GameState& s) {
        s.testEnded = true;
        s.wentHome = true;
        s.testMark = 2;
        // With this flag cleared and shporaCaughtRemark not set there is no remark to give, so
        // only the mark and the mood are expected although the file is complete.
        s.corridorSilentRemark = false;
    });
    g.press(*g.f5().Button1);
    EXPECT_FALSE(g.f5().visible());
    g.wait(5000);
    EXPECT_EQ(g.takeMessages(),
              (std::vector<std::string>{"Сдал на 2", "Настроение плохое! Можно было пройти и лучше"}));
    EXPECT_TRUE(g.f5().menuFinished);
}

TEST(Results, AMissingOrShortRemarksFileStillReachesTheEnd) {
    // Two remarks are due in this ending, 1 and 4, so one setup serves both a file that is missing
    // and one that stops between them.
    auto ending = [](core::GameState& s) {
        s.testEnded = true;
        s.noHelpEnding = true;
        s.testMark = 3;
        s.shporaCaughtRemark = true;  // remark 4
    };
    {
        GameRun g;
        // The file is removed after the run has been set up and before the results are due. A
        // single error message then stands in for both remarks, and the mark and closing line
        // still follow.
        std::filesystem::remove(g.root / "data" / "datax.dat");
        showEnding(g, ending);
        g.wait(5000);
        EXPECT_EQ(g.takeMessages(), (std::vector<std::string>{ui::fileErrorText("data\\datax.dat"), "Сдал на 3",
                                                              "Кто ж тебе поможет в следующий раз?"}));
        EXPECT_TRUE(g.f5().menuFinished);
    }
    {
        GameRun g;
        // Two lines are enough for remark 1 but not for remark 4, which is skipped without an
        // error message.
        writeRemarks(g, remarksFile(2));
        showEnding(g, ending);
        g.wait(5000);
        EXPECT_EQ(g.takeMessages(),
                  (std::vector<std::string>{"Замечание 1", "Сдал на 3", "Кто ж тебе поможет в следующий раз?"}));
        EXPECT_TRUE(g.f5().menuFinished);
    }
}

// The show moves one picture each 5000: eleven steps show the eleven pictures in a fixed order,
// and the twelfth brings the message and ends the program.
TEST(Results, ThePictureShowEndsWithItsMessage) {
    GameRun g;
    g.press(*g.f5().Button1);
    g.takeMessages();
    g.event([&] {
        g.state().viewAllPictures = true;
        g.f5().show();
    });
    TForm5& f = g.f5();
    EXPECT_FALSE(f.Button1->visible);
    EXPECT_FALSE(f.Button2->visible);
    const char* order[] = {"Image0", "Image4", "Image7", "Image8", "Image6", "Image13",
                           "Image9", "Image12", "Image10", "Image11", "Image5"};
    for (const char* name : order) {
        g.wait(5000);
        ASSERT_NE(topShownPicture(f), nullptr);
        EXPECT_EQ(topShownPicture(f)->name, name);
        EXPECT_FALSE(g.app().ended());
    }
    EXPECT_TRUE(g.takeMessages().empty());
    g.wait(5000);
    EXPECT_EQ(g.takeMessages(), std::vector<std::string>{"That's All! Now try to win without cheating!"});
    EXPECT_TRUE(g.app().ended());
}

// The picture of this ending closes after 5000 and play goes on, but Timer2 keeps stepping through
// the show behind it.
TEST(Results, TheStripEndingReturnsToTheGameWhileTheShowRunsUnseen) {
    GameRun g;
    g.press(*g.f5().Button1);
    g.takeMessages();
    g.event([&] {
        g.state().stripEnding = true;
        g.f5().show();
        g.f1().hide();
    });
    TForm5& f = g.f5();
    ui::Component* top = topShownPicture(f);
    ASSERT_NE(top, nullptr);
    const std::vector<std::string> girl = {"Image9", "Image12", "Image10", "Image11", "Image5"};
    EXPECT_NE(std::find(girl.begin(), girl.end(), top->name), girl.end());
    EXPECT_FALSE(f.Button1->visible);
    g.wait(5000);
    EXPECT_FALSE(f.visible());
    EXPECT_TRUE(g.f1().visible());
    EXPECT_FALSE(g.state().stripEnding);  // cleared by the main window's activation
    EXPECT_TRUE(f.Timer2->enabled());
    // Eleven steps after the return to the game the program must still be running. The twelfth
    // gives the final message and ends it, the same count as in the visible show.
    g.wait(5000 * 11);
    EXPECT_FALSE(g.app().ended());
    g.wait(5000);
    EXPECT_EQ(g.takeMessages(), std::vector<std::string>{"That's All! Now try to win without cheating!"});
    EXPECT_TRUE(g.app().ended());
}

TEST(Results, AMarkPictureThatCannotBeReadIsReportedAndTheEpilogueStillComes) {
    GameRun g;
    // Mark 3 needs exactly this picture, so removing it makes the mark picture fail to load.
    std::filesystem::remove(g.root / "pict" / "pict13.jpg");
    showEnding(g, [](core::GameState& s) {
        s.testEnded = true;
        s.testMark = 3;
    });
    // The error is reported at once, before any waiting. markPictureShown is set all the same, and
    // the timer still hands over to the main window, so a missing picture can't leave the player
    // stuck.
    EXPECT_EQ(g.takeMessages(), std::vector<std::string>{ui::fileErrorText("pict\\pict13.jpg")});
    EXPECT_FALSE(g.f5().Image3->visible);
    EXPECT_TRUE(g.f5().markPictureShown);
    g.wait(5000);
    EXPECT_FALSE(g.f5().visible());
    EXPECT_TRUE(g.f1().visible());
}
