// SPDX-License-Identifier: GPL-3.0-or-later
// The message timer's order of events, as the corridors and the classroom meet it.
#include "conversations/conversation_window.h"
#include "world_fixture.h"

using namespace core;
using world_test::Game;

using TimedEvents = Game;

// Both flags are raised before the timer is armed, so one run finds two jobs waiting. The entry is
// done first and leaves drawTalkDue set; the conversation needs a second arm() and another full
// wait.
TEST_F(TimedEvents, TheEntryComesFirstAndTheConversationAtTheNextRun) {
    goUpstairs();
    f().say("до");
    s().enteringRoom = true;
    s().drawTalkDue = true;
    f().arm();
    // 1999 ms and then 1 ms more pin the limit exactly: the reply is still there just before 2000,
    // and the room is entered at 2000.
    wait(1999);
    EXPECT_EQ(line(1), "до") << "a reply stays for two seconds";
    wait(1);
    EXPECT_EQ(s().testStage, stClassroom);
    EXPECT_TRUE(s().drawTalkDue);
    EXPECT_FALSE(program->windows.Form2->visible());
    EXPECT_FALSE(f().poster->visible);
    expectStatus("");
    f().arm();
    wait(2000);
    EXPECT_FALSE(s().drawTalkDue);
    EXPECT_TRUE(program->windows.Form2->visible());
}

TEST_F(TimedEvents, TheDeskViewShowsTheBoardAsItWasLeft) {
    struct Case {
        bool wrote, dirty, rewritten;
        bool shown;
        const char* picture;
    } cases[] = {
        {false, false, false, false, "design"},
        {true, false, false, true, "design"},
        {true, true, false, true, "pict\\pict10.jpg"},
        {true, true, true, true, "design"},
    };
    // The handler is called directly, so nothing waits here. Hiding the view and putting back the
    // design picture keeps rows apart: row three leaves pict10.jpg, while row four expects
    // "design" again.
    for (const Case& k : cases) {
        f().fuckoff->hide();
        f().fuckoff->showDesignPicture();
        s().testStage = stClassroom;
        s().wroteOnBoard = k.wrote;
        s().triapkaDirty = k.dirty;
        s().boardRewritten = k.rewritten;
        s().ticketAccepted = true;
        f().Timer1Timer();
        EXPECT_EQ(s().testStage, stDesk);
        EXPECT_EQ(f().fuckoff->visible, k.shown);
        EXPECT_EQ(f().fuckoff->picture, k.picture);
        EXPECT_FALSE(s().ticketAccepted);
    }
}
