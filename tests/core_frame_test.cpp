// SPDX-License-Identifier: GPL-3.0-or-later
// The interaction frame, the start of the program and the activation of the main window.
#include <gtest/gtest.h>

#include "core/savefile.h"
#include "harness.h"

using ui::MouseButton;
using namespace core;

namespace {

int activations(const ui::HeadlessBackend& b) {
    int n = 0;
    for (const auto& line : b.transcript) n += line == "window Form1 activated";
    return n;
}

}  // namespace

TEST(Start, MenuOverTheMinimizedDisabledMainWindow) {
    test::Game g;
    TForm5& menu = *g.program.windows.Form5;
    EXPECT_TRUE(menu.visible());
    EXPECT_TRUE(g.f1().visible());
    EXPECT_TRUE(g.f1().minimized());
    EXPECT_FALSE(g.f1().enabled());
    EXPECT_FALSE(menu.Button5->enabled) << "no saved game: LOAD disabled";
    EXPECT_EQ(g.s().cursorMode, 0);
    EXPECT_EQ(g.s().curObject, 0);
    EXPECT_EQ(g.s().curPerson, 0);
    for (int id = itShoko; id <= itPortf; ++id)
        EXPECT_EQ(g.f1().has(id), id == itShoko || id == itPortf) << "item " << id;
    EXPECT_TRUE(g.backend.musicFile().empty());
    EXPECT_FALSE(g.f1().Timer2->enabled()) << "the first activation stops the record-book clock";
    EXPECT_TRUE(g.s().startMenuShown);
    EXPECT_TRUE(g.s().musicStartPending);
}

TEST(Start, NewStartsTheCorridorMusicAtTheNextActivation) {
    for (bool musicOn : {true, false}) {
        test::Game g;
        if (!musicOn) {
            g.press(*g.program.windows.Form5->Button4);  // OPTIONS shows the music choice
            g.press(*g.program.windows.Form5->RadioButton2);
            EXPECT_FALSE(g.s().musicOn);
        }
        g.newGame();
        EXPECT_FALSE(g.program.windows.Form5->visible());
        EXPECT_TRUE(g.f1().enabled());
        EXPECT_FALSE(g.f1().minimized());
        EXPECT_EQ(g.backend.musicFile(), musicOn ? "music\\mus1.mid" : "");
        g.wait(60000);  // Timer7 loops the track, or does nothing without one
        EXPECT_EQ(g.backend.musicFile(), musicOn ? "music\\mus1.mid" : "");
    }
}

TEST(Frame, VerbsAndItemsFollowThePointerStateMachine) {
    test::Game g;
    g.newGame();
    // Pick the chocolate up, then put it back by clicking it again.
    g.click("shoko");
    EXPECT_EQ(g.s().cursorMode, itShoko);
    EXPECT_EQ(g.s().heldItem, itShoko);
    EXPECT_EQ(g.s().offeredItem, itShoko);
    EXPECT_EQ(g.backend.pointerFile(), "Pict\\1.cur");
    g.click("shoko");
    EXPECT_EQ(g.s().cursorMode, 0);
    EXPECT_EQ(g.s().heldItem, 0);
    EXPECT_EQ(g.s().offeredItem, 0);
    EXPECT_FALSE(g.backend.pointerCustom());

    // A verb chosen while an item is held drops the item.
    g.click("portf");
    g.press(*g.f1().SpeedButton2);
    EXPECT_EQ(g.s().cursorMode, cmUse);
    EXPECT_EQ(g.s().heldItem, 0);
    EXPECT_EQ(g.s().offeredItem, 0);
    EXPECT_EQ(g.backend.pointerFile(), "Pict\\CR_USE.cur");

    // Talk stays pending on a thing; a right click on the background cancels it.
    g.press(*g.f1().SpeedButton3);
    g.click("shoko");
    EXPECT_EQ(g.s().cursorMode, cmTalk);
    g.app().mouseDown(g.f1(), 20, 20, MouseButton::Right);  // the corridor picture
    EXPECT_EQ(g.s().cursorMode, 0);

    // The middle button picks an item up without cancelling anything.
    g.f1().say("слово");
    g.click("portf", MouseButton::Middle);
    EXPECT_EQ(g.s().cursorMode, itPortf);
    EXPECT_EQ(g.f1().Label1->caption(), "слово");
    // A right click on another item while one is held picks the clicked one up.
    g.click("shoko", MouseButton::Right);
    EXPECT_EQ(g.s().cursorMode, itShoko);
    EXPECT_EQ(g.s().heldItem, itShoko);
    EXPECT_EQ(g.f1().Label1->caption(), "");
}

TEST(Frame, StripModeLooksThroughTheEye) {
    test::Game g;
    g.newGame();
    g.s().stripMode = true;
    g.press(*g.f1().SpeedButton1);
    EXPECT_EQ(g.backend.pointerFile(), "Pict\\eye.cur");
}

TEST(Frame, ClicksOnAPersonWithNothingInHandDoNothing) {
    test::Game g;
    g.newGame();
    g.f1().say("до");
    g.click("boy");
    EXPECT_EQ(g.s().curPerson, psBoy);
    EXPECT_EQ(g.f1().Label1->caption(), "до");
}

TEST(Frame, BusyConditionDecidesWhetherARightClickStopsTheMessageTimer) {
    struct Case {
        const char* picture;
        bool stops;
    };
    // ticketAccepted is part of the full check only; boy never checks. (Things whose plain action
    // is Use restart the message timer themselves, so items and persons show the check.)
    const Case cases[] = {{"shoko", false}, {"ruchka", true}, {"prepod", false}, {"otlichnik", true}, {"boy", true}};
    for (const Case& c : cases) {
        test::Game g;
        g.newGame();
        for (const char* n : {"corr", "lestn", "boy"}) g.c(n).hide();
        g.c(c.picture).show();
        g.c(c.picture).bringToFront();
        g.s().ticketAccepted = true;
        if (std::string(c.picture) == "boy") g.s().enteringRoom = true;
        g.f1().arm();
        g.click(c.picture, MouseButton::Right);
        EXPECT_EQ(g.f1().Timer1->enabled(), !c.stops) << c.picture;
    }
}

TEST(Frame, AClickWhereTheClassroomDoorWillBeReachesTheCorridor) {
    test::Game g;
    g.newGame();
    ui::Component* hit = g.f1().hitTest(280, 250);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, "corr");
    // The closed-door picture takes no clicks: they reach what lies beneath it.
    g.f1().doorc->show();
    g.f1().door->show();
    EXPECT_NE(g.f1().hitTest(580, 100)->name, "doorc");
}

TEST(Keyboard, OptionsCodeMatchesLetterByLetter) {
    struct Case {
        const char* typed;
        bool opens;
    };
    const Case cases[] = {
        {"vexlor", true},
        {"vvexlor", false},  // the mismatching letter is not taken as a new first letter
        {"vexxlor", false},
        {"vexlo", false},
        {"Vexlor", false},
        {"xvexlor", true},
    };
    for (const Case& c : cases) {
        test::Game g;
        g.newGame();
        g.type(c.typed);
        EXPECT_EQ(g.program.windows.Form4->visible(), c.opens) << c.typed;
        EXPECT_EQ(g.f1().enabled(), !c.opens) << c.typed;
    }
}

TEST(Keyboard, EscAndTheExitButtonAskBeforeEnding) {
    {
        test::Game g;
        g.newGame();
        g.f1().say("как было");
        const int before = activations(g.backend);
        g.backend.queueAnswer(false);
        g.type("\x1b");
        EXPECT_FALSE(g.app().ended());
        EXPECT_EQ(g.f1().Label1->caption(), "как было");
        EXPECT_EQ(activations(g.backend), before + 1) << "the box closing gives the main window back";
        g.backend.queueAnswer(true);
        g.app().mouseDown(g.f1(), 620, 505, MouseButton::Middle);
        EXPECT_TRUE(g.app().ended());
    }
}

TEST(StatusLine, AReplyStaysTwoSecondsThenClears) {
    test::Game g;
    g.newGame();
    g.f1().stopMessages();
    g.f1().say("раз", "два");
    g.f1().arm();
    g.wait(1999);
    EXPECT_EQ(g.status(), "раз|два|");
    g.wait(1);
    EXPECT_EQ(g.status(), "||");
    EXPECT_FALSE(g.f1().Timer1->enabled());
}

TEST(Timers, EnablingARunningTimerDoesNotRestartIt) {
    test::Game g;
    g.newGame();
    ui::Timer& t = *g.f1().Timer1;
    g.f1().say("x");
    t.start();
    g.wait(1500);
    t.start();  // already running: keeps its count
    g.wait(500);
    EXPECT_EQ(g.f1().Label1->caption(), "");
    g.f1().say("y");
    t.start();
    g.wait(1500);
    t.stop();
    t.start();  // stopped and started: a full period again
    g.wait(1000);
    EXPECT_EQ(g.f1().Label1->caption(), "y");
    t.setInterval(500);  // a new interval restarts a running timer
    g.wait(500);
    EXPECT_EQ(g.f1().Label1->caption(), "");
}

TEST(Activation, GivenBackOnlyWhenNoOtherGameWindowHoldsIt) {
    test::Game g;
    g.newGame();
    TForm1& f = g.f1();
    const int before = activations(g.backend);
    // One game window hiding while another it opened is still on screen gives nothing back (two
    // plain windows of the program stand for the card game and the conversation it opened).
    ui::Form cards(g.app(), "Cards", 100, 100), talk(g.app(), "Talk", 100, 100);
    g.app().addForm(cards);
    g.app().addForm(talk);
    g.app().deliver([&] {
        cards.show();
        talk.show();
    });
    const int afterShow = activations(g.backend);
    g.app().deliver([&] { cards.hide(); });
    EXPECT_EQ(activations(g.backend), afterShow);
    g.app().deliver([&] { talk.hide(); });
    EXPECT_EQ(activations(g.backend), afterShow + 1);
    EXPECT_GE(afterShow, before);
    EXPECT_EQ(g.app().activeForm(), &f);
}

TEST(Activation, EveryActivationInTheGameStopsTheCallClocks) {
    test::Game g;
    g.newGame();
    TForm1& f = g.f1();
    f.Timer2->start();
    f.Timer4->start();
    f.Timer5->start();
    g.app().deliver([&] { f.FormActivate(); });
    EXPECT_FALSE(f.Timer2->enabled());
    EXPECT_FALSE(f.Timer4->enabled());
    EXPECT_FALSE(f.Timer5->enabled());
    // A load request does nothing but load (and bring the status line to the front): the closing
    // step does not run, so the conversation name stays.
    ASSERT_TRUE(g.backend.writeFile("save.sav", core::encodeSaveRecord("1d")));
    g.s().loadRequested = true;
    g.s().scriptName = "untouched";
    f.Label1->sendToBack();
    g.app().deliver([&] { f.FormActivate(); });
    EXPECT_FALSE(g.s().loadRequested);
    EXPECT_EQ(g.s().scriptName, "untouched");
}
