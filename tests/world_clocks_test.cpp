// SPDX-License-Identifier: GPL-3.0-or-later
// The clocks of the test and the settling of the final mark.
#include "world_fixture.h"

using namespace core;
using ui::MouseButton;
using world_test::Game;

using Clocks = Game;

TEST_F(Clocks, GrantedMinuteUnused) {
    struct Case {
        bool goOut, closeDoor, wentOut, doorClosed;
        const char* l1;  // the last reproach said, empty for none
    } cases[] = {
        {true, false, false, false, "Вы так и не выходили."},
        {false, true, false, false, "Вы не закрыли дверь."},
        {true, true, false, false, "Вы не закрыли дверь."},  // both in turn; the second stays
        {true, false, true, false, ""},
        {false, true, false, true, ""},
        {false, false, false, false, ""},
    };
    // One game serves all the rows, and the handler changes the mark, the flags and the timer, so
    // each pass sets them again. With goOut true and wentOut false, the mark drops from 4 to 2 and
    // the test is over; with wentOut true, the mark stays 4.
    for (const Case& k : cases) {
        f().clearStatus();
        s().testStage = stDesk;
        s().testOver = false;
        s().gradeMark = 4;
        s().doorLeftOpenRemark = false;
        s().goOutAllowed = k.goOut;
        s().doorCloseAllowed = k.closeDoor;
        s().wentOut = k.wentOut;
        s().doorClosed = k.doorClosed;
        f().Timer5->setInterval(60000);
        f().Timer5->start();
        f().Timer5Timer();
        // An empty l1 stands for no reproach, so this one flag gives the expected end of the test
        // and the expected mark.
        const bool reproach = *k.l1 != 0;
        EXPECT_EQ(line(1), k.l1);
        EXPECT_EQ(s().testOver, reproach);
        EXPECT_EQ(s().gradeMark, reproach ? 2 : 4);
        // The remark flag belongs to the door alone: a player who merely failed to go out is
        // reproached without it.
        EXPECT_EQ(s().doorLeftOpenRemark, k.closeDoor && !k.doorClosed);
        EXPECT_FALSE(f().Timer5->enabled());
        // Both permissions are withdrawn whether they were used or not, so a later tick finds
        // nothing left to reproach.
        EXPECT_FALSE(s().goOutAllowed || s().doorCloseAllowed);
    }
    f().Timer5Timer();
    s().testStage = stDesk;
    s().goOutAllowed = true;
    f().Timer5Timer();
    expectStatus("Вы так и не выходили.", "Обманывать меня ?", "Вон отсюда");
}

// Away from the desk the same tick still withdraws both permissions, but it says nothing and does
// not end the test. Each pass grants them anew, because the tick before has cleared them.
TEST_F(Clocks, GrantedMinuteLapsesSilentlyElsewhere) {
    for (int stage : {stClassroom, stOutside, stAnswering, stOver}) {
        s().testStage = stage;
        s().goOutAllowed = true;
        s().doorCloseAllowed = true;
        f().Timer5Timer();
        expectStatus("");
        EXPECT_FALSE(s().testOver);
        EXPECT_FALSE(s().goOutAllowed || s().doorCloseAllowed);
    }
}

// In the corridor Timer5 has another job than the granted minute: it calls the girl in, and it
// stops itself once that is done. The entry takes two steps. The call changes the door picture to
// pict7, and within two more seconds she is hidden and the door shows pict8.
TEST_F(Clocks, TheGirlIsCalledInFromTheCorridor) {
    goUpstairs();
    f().Timer5->start();
    wait(30000);
    EXPECT_EQ(line(1), "Ну долго ещё ждать.Заходите.");
    EXPECT_EQ(f().dvercor->picture, "pict\\pict7.jpg");
    EXPECT_TRUE(s().devka1GoesIn);
    EXPECT_FALSE(f().Timer5->enabled());
    wait(2000);
    EXPECT_FALSE(f().devka1->visible);
    EXPECT_EQ(f().dvercor->picture, "pict\\pict8.jpg");
}

// The girl and the other student are hidden by hand, which leaves the player alone at the door.
// Timer4 is not started directly: a message has to be shown and armed first, and its timeout
// starts the clock.
TEST_F(Clocks, TheDoorCallsEveryTwentySecondsOnceTheOthersHaveGoneIn) {
    goUpstairs();
    f().devka1->hide();
    f().otlichnik->hide();
    f().say("x");
    f().arm();
    wait(2000);  // the message timer starts the door's clock
    EXPECT_TRUE(f().Timer4->enabled());
    wait(20000);
    expectStatus("Заходите");
    EXPECT_EQ(f().dvercor->picture, "pict\\pict7.jpg");
    EXPECT_FALSE(s().timerTickSeen);
    wait(2000);
    EXPECT_EQ(f().dvercor->picture, "pict\\pict8.jpg");
    EXPECT_EQ(s().testStage, stCorridor);
    // The 2 seconds spent on the door picture and these 18 make up the next period of 20. The
    // stage stays stCorridor, since a call does not take the player inside.
    wait(18000);
    expectStatus("Заходите");
    EXPECT_EQ(s().testStage, stCorridor);
}

// The rigged draw r gives an interval of (r + 1) * 1000 ms: 59 gives 60000 and 0 gives 1000. The
// first tick makes him look down and is not counted; profLookCount goes up when he looks up.
TEST_F(Clocks, GlancesAlternateAtRandomIntervals) {
    s().testStage = stDesk;
    f().prepod->show();
    backend->rig(59);
    f().Timer3Timer();  // the first call, as the player sits down: he looks down
    EXPECT_EQ(f().Timer3->interval(), 60000);
    EXPECT_FALSE(s().prepodWatching);
    EXPECT_EQ(f().prepod->picture, "pict\\pict5.jpg");
    EXPECT_EQ(s().profLookCount, 0);
    f().Timer3->start();
    backend->rig(0);
    wait(60000);
    EXPECT_TRUE(s().prepodWatching);
    EXPECT_EQ(f().prepod->picture, "pict\\pict6.jpg");
    EXPECT_EQ(s().profLookCount, 1);
    EXPECT_EQ(f().Timer3->interval(), 1000);
    // Every interval drawn is a whole number of seconds from 1 to 60.
    for (int i = 0; i < 40 && f().Timer3->enabled(); ++i) {
        wait(f().Timer3->interval());
        EXPECT_EQ(f().Timer3->interval() % 1000, 0);
        EXPECT_GE(f().Timer3->interval(), 1000);
        EXPECT_LE(f().Timer3->interval(), 60000);
    }
    // One look-up is counted before the loop. The other eight alternate with looks down and take
    // about 16 ticks, so the loop's limit of 40 is there to end it if the clock never stops.
    EXPECT_FALSE(f().Timer3->enabled()) << "the ninth look-up stops the clock";
    EXPECT_EQ(s().profLookCount, 9);
}

// With firstProfLook cleared, the tick goes straight to a look-up, which needs the deleted pict6.
// The failed load ends the tick before the look is counted, so prepodWatching is true while
// profLookCount is still 0.
TEST_F(Clocks, AMissingPictureStopsTheGlance) {
    s().testStage = stDesk;
    s().firstProfLook = false;
    world_test::fs::remove(base / "game" / "pict" / "pict6.jpg");
    f().Timer3->start();
    wait(30000);
    EXPECT_FALSE(errors().empty());
    EXPECT_EQ(s().profLookCount, 0);
    EXPECT_TRUE(s().prepodWatching);
    EXPECT_TRUE(f().Timer3->enabled()) << "the game goes on";
}

// Timer6 fires once: its tick marks the sheet as ready and switches the timer off.
TEST_F(Clocks, TheClassmatesSheet) {
    f().Timer6->start();
    wait(60000);
    EXPECT_TRUE(s().listReady);
    EXPECT_FALSE(f().Timer6->enabled());
}

TEST_F(Clocks, RecordBookOnTheProfessorsTableCountsToo) {
    enterClassroom();
    f().zachetkamy->show();
    // enterClassroom has already let 2 seconds pass, so they are taken off to end exactly 160
    // seconds after the entry. The record book was put on the table directly, without unpacking
    // the briefcase.
    wait(160000 - 2000);
    EXPECT_TRUE(s().ticketAccepted);
    EXPECT_TRUE(f().bilet->visible);
    EXPECT_FALSE(s().testOver);
}

// settled is the gradeMark left by endOfTest and result the testMark. A grade of 0 rises to 2, and
// one of 5 or more gives 5 with the good reply and 4 without it. Cap and claim lower the result
// alone: a settled 5 with a cap of 4 gives 5 and 4. A testMark or claimedMark of 0 sets no limit.
TEST_F(Clocks, EndOfTestMarkRules) {
    struct Case {
        const char* what;
        int grade, testMark, announced, cap, claimed;
        bool reply20, shpora, forcedFail, scary, changed, alwaysFive;
        int settled, result;
    } cases[] = {
        {"below two", 0, 0, 2, 5, 0, false, false, false, false, false, false, 2, 2},
        {"a plain three", 3, 0, 2, 5, 0, false, false, false, false, false, false, 3, 3},
        {"five without the good reply", 5, 0, 2, 5, 0, false, false, false, false, false, false, 4, 4},
        {"five with the good reply", 7, 0, 2, 5, 0, true, false, false, false, false, false, 5, 5},
        {"rule 2 lowers to the test mark", 5, 3, 2, 5, 0, true, false, false, false, false, false, 3, 3},
        {"announced four", 2, 0, 4, 5, 0, false, false, false, false, false, false, 4, 4},
        {"capped at four", 5, 0, 2, 4, 0, true, false, false, false, false, false, 5, 4},
        {"capped at three", 4, 0, 2, 3, 0, false, false, false, false, false, false, 4, 3},
        {"claimed three", 5, 0, 2, 5, 3, true, false, false, false, false, false, 5, 3},
        {"claimed four", 5, 0, 2, 5, 4, true, false, false, false, false, false, 5, 4},
        {"announced five, untouched ticket", 2, 0, 5, 5, 0, false, false, false, false, false, false, 2, 5},
        {"announced five, scary ticket", 2, 0, 5, 5, 0, false, false, false, true, false, false, 2, 2},
        {"announced five, changed ticket", 2, 0, 5, 5, 0, false, false, false, false, true, false, 2, 2},
        {"crib sheet kept", 5, 0, 2, 5, 0, true, true, false, false, false, false, 2, 2},
        {"crib sheet kept, announced five", 5, 0, 5, 5, 0, true, true, false, false, false, false, 2, 5},
        {"forced fail", 4, 0, 2, 5, 0, false, false, true, false, false, false, 2, 2},
        {"always five", 2, 0, 2, 3, 3, false, true, true, true, true, true, 2, 5},
    };
    // gradeMark and testMark are both read and overwritten by endOfTest, so every row must set
    // them again. The form is shown and both clocks are started, so that the checks below can tell
    // that the call itself hid the one and stopped the others.
    for (const Case& k : cases) {
        GameState& g = s();
        g.gradeMark = k.grade;
        g.testMark = k.testMark;
        g.announcedMark = k.announced;
        g.markCap = k.cap;
        g.claimedMark = k.claimed;
        program->windows.Form2->reply20Chosen = k.reply20;
        f().shpora->visible = k.shpora;
        g.forcedFail = k.forcedFail;
        g.scaryTicket = k.scary;
        g.ticketChanged = k.changed;
        g.alwaysFive = k.alwaysFive;
        g.testEnded = false;
        f().show();
        f().Timer2->start();
        f().Timer3->start();
        f().endOfTest();
        EXPECT_EQ(g.gradeMark, k.settled) << k.what;
        EXPECT_EQ(g.testMark, k.result) << k.what;
        EXPECT_TRUE(g.testEnded);
        EXPECT_EQ(g.testStage, stOver);
        EXPECT_FALSE(f().Timer2->enabled() || f().Timer3->enabled());
        EXPECT_FALSE(f().visible());
        EXPECT_TRUE(program->windows.Form5->visible());
    }
}
