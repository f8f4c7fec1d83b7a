// SPDX-License-Identifier: GPL-3.0-or-later
// The clocks of the test: the record book, the professor's glances, the calls into the classroom,
// the girl's call and the granted minute, the classmate's work on the answer sheet.
#include "conversations/conversation_window.h"
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

// The professor loses patience with the player who has come in: with the record book about he
// hands out a ticket himself, the most frightening one; without it the player is sent away.
void TForm1::Timer2Timer() {
    GameState& s = state;
    if (has(itZachetka) || zachetkamy->visible) {
        say(tr("Хватит. вот вам билет. готовьтесь"), tr("И чемоданчик свой оставьте вот здесь"));
        Timer2->stop();
        s.curObject = 0;
        s.curPerson = 0;
        bilet->show();
        bilet->hint = tr("Очень страшный билет");
        s.scaryTicket = true;
        --s.gradeMark;
        s.ticketAccepted = true;
        arm();
    } else {
        s.noZachetkaRemark = true;
        say(tr("Не вижу вашей зачётки"), tr("Вы зачем сюда припёрлись?"), tr("Вон отсюда!"));
        arm();
        s.testOver = true;
        s.gradeMark = 2;
    }
    labelsToFront();
}

// The professor looks up at the room and down again, at random moments; the ninth look-up ends
// the preparation.
void TForm1::Timer3Timer() {
    GameState& s = state;
    backend().randomize();
    Timer3->setInterval((backend().random(60) + 1) * 1000);
    if (s.firstProfLook) {
        s.prepodWatching = true;
        s.firstProfLook = false;
    }
    if (s.prepodWatching) {
        s.prepodWatching = false;
        prepod->loadPicture("pict\\pict5.jpg");
        return;
    }
    s.prepodWatching = true;
    prepod->loadPicture("pict\\pict6.jpg");
    ++s.profLookCount;
    if (s.profLookCount >= 9) {
        say(tr("Хватит."), tr("Ваше время вышло"), tr("Идите сюда"));
        Timer3->stop();
        // As if the player had asked to answer in the preparation conversation.
        s.scriptName = "data\\data8.dat";
        s.talkResult = 99;
        windows.Form2->notedCode = "03";
        FormActivate();
    }
}

// The door of the classroom: someone is called in, or the player enters.
void TForm1::Timer4Timer() {
    GameState& s = state;
    if (s.timerTickSeen && s.notYetEntered) {
        s.timerTickSeen = false;
        dvercor->loadPicture("pict\\pict7.jpg");
        s.otlichnikGoesIn = true;
        arm();
        say(tr("Заходите"));
        return;
    }

    s.enteringRoom = false;
    if (s.stripMode) hideStripOverlays();
    s.testStage = stClassroom;
    Timer2->start();
    s.profGreetingDue = true;
    mainscreen->loadPicture("pict\\picta.jpg");
    melondoska->show();
    prepod->show();
    prepod->enabled = true;
    for (ui::Component* c : {triapkaondoska, dosugol, doska, bil1, bil2, bil3, windos}) c->show();
    dvercor->hide();
    pk->hide();
    s.curObject = 0;
    s.curPerson = 0;
    otlichnik->hide();
    devka1->hide();
    if (has(itShpora)) {
        say(tr("Молодой человек!"), tr("Печально, что вы пришли со шпаргалкой."), tr("Неудовлетворительно!"));
        s.shporaCaughtRemark = true;
        s.testOver = true;
        s.gradeMark = 2;
        arm();
    }
    Timer4->stop();
    prepod->bringToFront();
    labelsToFront();
    s.answerScenePending = false;
}

// The girl is called in from the corridor; at the desk, the minute the professor granted is up.
void TForm1::Timer5Timer() {
    GameState& s = state;
    if (s.testStage == stCorridor) {
        dvercor->loadPicture("pict\\pict7.jpg");
        s.devka1GoesIn = true;
        say(tr("Ну долго ещё ждать.Заходите."));
        arm();
    }
    if (s.testStage == stDesk) {
        if (!s.wentOut && s.goOutAllowed) {
            say(tr("Вы так и не выходили."), tr("Обманывать меня ?"), tr("Вон отсюда"));
            arm();
            s.testOver = true;
            s.gradeMark = 2;
        }
        if (!s.doorClosed && s.doorCloseAllowed) {
            s.doorLeftOpenRemark = true;
            say(tr("Вы не закрыли дверь."), tr("Хотите чтобы я простудился?"), tr("Вон отсюда"));
            arm();
            s.testOver = true;
            s.gradeMark = 2;
        }
    }
    Timer5->stop();
    s.doorCloseAllowed = false;
    s.goOutAllowed = false;
}

// The classmate has filled in the answer sheet.
void TForm1::Timer6Timer() {
    state.listReady = true;
    Timer6->stop();
}
