// SPDX-License-Identifier: GPL-3.0-or-later
// The message timer: two seconds after a reply it clears the status line and carries out every
// pending scene event in one fixed order; it also settles the final mark.
#include "conversations/conversation_window.h"
#include "core/game.h"
#include "shell/main_menu.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

void TForm1::Timer1Timer() {
    GameState& s = state;
    stopMessages();
    clearStatus();

    if (s.stripEnding) {
        windows.Form5->show();
        hide();
    }

    if (s.answerScenePending) {
        s.answerScenePending = false;
        pointerDefault();
        s.cursorMode = cmNone;
        s.heldItem = 0;
        s.offeredItem = 0;
        answerSceneSwitch();
    } else if (s.ticketAccepted) {
        deskSceneSwitch();
    } else if (s.enteringRoom) {
        s.heldItem = 0;
        s.offeredItem = 0;
        s.notYetEntered = false;
        poster->hide();
        Timer4Timer();
        return;  // anything else pending waits for the next run
    }

    if (s.drawTalkDue) {
        s.drawTalkDue = false;
        s.heldItem = 0;
        s.offeredItem = 0;
        s.scriptName = "data3";
        s.portraitName = "pict2";
        windows.Form2->show();
    } else if (s.cardRematch) {
        s.cardRematch = false;
        otlichnik->hide();
        dvercor->loadPicture("pict\\pict8.jpg");
    } else if (s.otlichnikGoesIn) {
        s.otlichnikGoesIn = false;
        otlichnik->hide();
        s.curPerson = 0;
        dvercor->loadPicture("pict\\pict8.jpg");
    }

    if (s.devka1GoesIn) {
        if (s.stripMode) hideStripOverlays();
        s.curPerson = 0;
        s.devka1GoesIn = false;
        devka1->hide();
        dvercor->loadPicture("pict\\pict8.jpg");
    }

    // The door calls the player in once the girl and the top student have both gone in. Downstairs
    // they are not in the picture yet, but they have not gone anywhere: the door waits until the
    // player has come up.
    if (s.testStage == stCorridor && !corr->visible && !devka1->visible && !otlichnik->visible) Timer4->start();
    s.timerTickSeen = true;

    if (s.girlEpilogueTalked && s.otlichnikEpilogueTalked && s.dvoechnikEpilogueTalked && !s.allEpilogueTalked) {
        s.allEpilogueTalked = true;
        FormActivate();
    }
    if (s.goHomeOffered) {
        gohome->show();
        gohome->bringToFront();
        gohome2->show();
        gohome2->bringToFront();
        if (s.stripMode) hideStripOverlays();
    }
    if (s.girlLeft) {
        devka1->hide();
        otlichnik->hide();
        if (s.stripMode) hideStripOverlays();
    }
    if (s.otlichnikLeft) otlichnik->hide();
    if (s.dvoechnikLeft) dvoechnik2->hide();
    if (s.testOver) endOfTest();
    labelsToFront();
}

// The player is called to the professor's table (after the pointer has been reset).
void TForm1::answerSceneSwitch() {
    GameState& s = state;
    s.testStage = stAnswering;
    if (s.musicOn && musicFile != "music\\mus3.mid") switchTrack("music\\mus3.mid", 33100);
    for (ui::Timer* t : {Timer2, Timer3, Timer4, Timer5, Timer6}) t->stop();
    prepod2->show();
    prepod->hide();
    mainscreen->loadPicture("pict\\picta.jpg");
    otlichnik2->hide();
    devka2->hide();
    triapkafront->hide();
    if (s.melOnBoard) melondoska->show();
    if (s.triapkaOnBoard) triapkaondoska->show();
    dosugol->show();
    doska->show();
    fuckoff->hide();
    doorc->hide();
    melfront->hide();
    door->hide();
    windosShows(false);
    dvoechnik->hide();
    if (has(itShpora)) {
        s.shporaCaughtRemark = true;
        say(tr("Печально, что вы даже не"), tr("Потрудились спрятать шпаргалку"), tr("Вы не сдали.Придёте потом."));
        arm();
        s.testOver = true;
        s.gradeMark = 2;
    }
}

// The professor has handed over the ticket; the player sits down to prepare.
void TForm1::deskSceneSwitch() {
    GameState& s = state;
    pointerDefault();
    s.cursorMode = cmNone;
    Timer3Timer();
    s.ticketAccepted = false;
    Timer2->stop();
    s.heldItem = 0;
    s.offeredItem = 0;
    if (s.musicOn) switchTrack("music\\mus2.mid", 33600);
    mainscreen->loadPicture("pict\\pictb.jpg");
    doska->hide();
    door->show();
    dosugol->hide();
    portf->hide();
    list->show();
    ruchka->show();
    melondoska->hide();
    zachetkamy->loadPicture("pict\\ico10.ico");
    triapkaondoska->hide();
    bil1->hide();
    bil2->hide();
    s.curObject = 0;
    s.curPerson = 0;
    bil3->hide();
    if (s.shporaFound) shpora->show();
    ++s.testStage;
    prepod->loadPicture("pict\\pict5.jpg");
    s.ticketOffered = true;
    otlichnik2->show();
    prepod->moveTo(100, 150);
    devka2->show();
    windosShows(true);
    dvoechnik->show();
    Timer3->start();
    if (s.melOnBoard) {
        // Over the professor's picture and the board's hot area, which would hide it and take its
        // clicks: the chalk lies on the ledge beside his head.
        melfront->show();
        melfront->bringToFront();
    }
    if (s.wroteOnBoard) {
        fuckoff->show();
        if (s.triapkaDirty && !s.boardRewritten) fuckoff->loadPicture("pict\\pict10.jpg");
    }
    if (s.triapkaOnBoard) triapkafront->show();
}

// The test is over: the final mark is settled and the main menu window shows the result picture.
void TForm1::endOfTest() {
    GameState& s = state;
    pointerDefault();
    s.cursorMode = cmNone;
    s.heldItem = 0;
    s.offeredItem = 0;
    s.testStage = stOver;
    poster->hide();
    for (ui::Timer* t : {Timer2, Timer1, Timer3, Timer4, Timer5, Timer6}) t->stop();
    s.prepodWatching = false;

    int& g = s.gradeMark;
    if (g <= 2) g = 2;
    if ((s.testMark == 3 && g >= 3) || s.announcedMark == 3) g = 3;
    if ((s.testMark == 4 && g >= 4) || s.announcedMark == 4) g = 4;
    if (g >= 5) g = 5;
    if (g >= 5 && !windows.Form2->reply20Chosen) g = 4;
    if (has(itShpora) || s.forcedFail) g = 2;

    s.testEnded = true;

    int& m = s.testMark;
    m = g;
    if (m >= 5 && s.markCap < 5) m = s.markCap;
    if (m >= 4 && s.markCap < 4) m = s.markCap;
    if (s.claimedMark > 0) {
        if (s.claimedMark == 3 && m > 3) m = 3;
        if (s.claimedMark == 4 && m > 4) m = 4;
    }
    if (!s.scaryTicket && s.announcedMark == 5 && !s.ticketChanged) m = 5;
    if (s.alwaysFive) m = 5;

    windows.Form5->show();
    hide();
}
