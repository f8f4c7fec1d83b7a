// SPDX-License-Identifier: GPL-3.0-or-later
// Talk and Look at a person: which conversation opens, or what the status line says.
#include "conversations/conversation_window.h"
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

// Both names are stored before Form2 is shown, so that they are in place when its opening step
// runs. The main window is disabled here; a caller that wants it usable must enable it again
// afterwards.
void TForm1::startConversation(const std::string& script, const std::string& portrait) {
    state.scriptName = script;
    state.portraitName = portrait;
    setEnabled(false);
    windows.Form2->show();
}

namespace {

// The conversation window is hidden first, so that its opening step runs even if it was showing.
void reopenConversation(TForm1& f, const std::string& script, const std::string& portrait) {
    f.windows.Form2->hide();
    f.startConversation(script, portrait);
}

// A classmate talked to under the professor's eyes. The third catch ends the test.
void chatCaught(TForm1& f) {
    GameState& s = f.state;
    s.chatCaughtRemark = true;
    // On the third catch chatWarnings is still 2 here, so the warning is written first, the count
    // then becomes 3 and the final text replaces it in Label1. Later catches skip the warning but
    // run the block below again.
    if (s.chatWarnings < 3) f.say(tr("Не болтать, а то выгоню"));
    ++s.chatWarnings;
    if (s.chatWarnings >= 3) {
        s.gradeMark = 2;
        s.testOver = true;
        s.forcedFail = true;
        f.say(tr("Я предупреждал"));
    }
    f.arm();
}

// The answer sheet comes back from a classmate, filled in.
void sheetReturned(TForm1& f, const std::string& hint, const std::string& icon) {
    // A finished sheet is handed back once: with listReady cleared, the next request counts as
    // unfinished until Timer6Timer sets the flag again.
    f.state.listReady = false;
    f.say(tr("Сделано"));
    f.list->show();
    f.list->hint = hint;
    f.list->loadPicture(icon);
}

}  // namespace

// Talks to the person whom personMouseDown left in curPerson. Pointer and mode are reset first, so
// one click spends the Talk verb. A branch that ends in break reaches the tail, which handles
// psDvoechnik2 and psBoy and clears curPerson; a branch that returns skips all of that.
void TForm1::N1Click() {
    GameState& s = state;
    pointerDefault();
    s.cursorMode = cmNone;

    switch (s.curPerson) {
    case psPrepod:
        // Timer4Timer sets profGreetingDue when the player enters, and clearing it here keeps the
        // greeting to one per entry. startMenuShown must be true on the way back, because
        // FormActivate would otherwise show Form5 and skip testConversations.
        if (s.testStage == stClassroom && s.profGreetingDue) {
            s.profGreetingDue = false;
            s.startMenuShown = true;
            startConversation("data6", "pict4");
        } else if (s.testStage == stClassroom) {
            say(s.ticketOffered ? tr("Берите билет") : tr("Давайте зачётку "));
            // With the ticket in the inventory this question replaces the text just written, since
            // both go to Label1.
            if (has(itBilet)) say(tr("Задание понятно?"));
            arm();
        } else if (s.testStage == stDesk) {
            // The main window stays usable while the professor answers a question from the desk.
            startConversation("data8", "pict4");
            setEnabled(true);
        }
        break;

    case psDevka1:
        if (s.enteringRoom) break;
        // The corridor and the later stages have separate flags. Each is cleared before its
        // conversation opens, so one readiness is good for one talk.
        if ((!s.devka1TalkReady && s.testStage == stCorridor) || (!s.girlEpilogueReady && s.testStage != stCorridor)) {
            say(tr("Поболтать не с кем?"));
            arm();
            return;
        }
        if (s.testStage == stCorridor) {
            s.corridorSilentRemark = false;
            s.devka1TalkReady = false;
            startConversation(s.stripMode ? "data40" : "data4", "pict1");
            return;
        }
        s.girlEpilogueReady = false;
        s.girlEpilogueTalked = true;
        // Outside strip mode the mark picks the script: testMark 4 opens datg4.
        reopenConversation(*this, s.stripMode ? "datg1" : "datg" + std::to_string(s.testMark), "pict1");
        return;

    case psOtlichnik:
        if (s.enteringRoom || s.cardChallengeOn) break;
        if (s.testStage == stCorridor && !s.otlichnikGoesIn) {
            s.corridorSilentRemark = false;
            startConversation("data1", "pict2");
        } else if (!s.otlichnikEpilogueReady) {
            say(tr("Не беси меня!"));
            arm();
        } else if (s.testStage > stCorridor) {
            s.otlichnikEpilogueReady = false;
            s.otlichnikEpilogueTalked = true;
            reopenConversation(*this, s.testMark == 5 ? "dato5" : "dato", "pict2");
            return;
        }
        break;

    case psDevka2:
        // Timer3Timer switches prepodWatching on and off. The check returns before the others, so
        // no sheet changes hands and no conversation opens while it is set.
        if (s.prepodWatching) {
            chatCaught(*this);
            return;
        }
        if (!s.devkaGotShoko && !s.stripMode) {
            say(tr("Отстань"));
            arm();
        }
        // These tests are not exclusive, and a later text overwrites an earlier one. Without the
        // chocolate but with a sheet still being filled in, this line replaces the refusal above.
        if (s.listHandedOver && !s.listByDevka2 && !s.listReady) {
            say(tr("Не готово"));
            arm();
        }
        if (s.listHandedOver && !s.listByDevka2 && s.listReady) {
            sheetReturned(*this, tr("Неплохо"), "pict\\ico8.ico");
            // listByDevka2 closes this branch for good measure of one return and adds a point to
            // testMark; listFilledOnce lets psOtlichnik2 start correcting.
            s.listByDevka2 = true;
            s.listFilledOnce = true;
            arm();
        }
        if ((s.devkaGotShoko || s.stripMode) && s.devka2TalkReady) {
            startConversation("data5", "pict1");
            s.devka2TalkReady = false;
        }
        break;

    case psOtlichnik2: {
        if (s.prepodWatching) {
            chatCaught(*this);
            return;
        }
        if (s.otlichnik2TalkReady && (s.otlichnikHelps || s.stripMode)) {
            s.otlichnik2TalkReady = false;
            startConversation("data5", "pict2");
        } else if (!(s.otlichnikHelps && s.stripMode)) {
            say(tr("Отстань"));
            arm();
        }
        // Timer5Timer clears both permissions when the granted time is up, so a correction can be
        // asked for or collected only while one of them holds. The texts below overwrite the
        // refusal above: a ready sheet ends with the returned-sheet message in Label1.
        const bool mayLeaveDesk = s.goOutAllowed || s.doorCloseAllowed;
        const bool correcting = s.otlichnikHelps && s.listFilledOnce && mayLeaveDesk;
        if (s.otlichnikHelps && !s.doorCloseAllowed && !s.goOutAllowed) {
            say(tr("Далековато сидит."), tr("Нужно хоть попроситься выйти."));
            arm();
        } else if (correcting && !s.listHandedOver) {
            say(tr("Я не буду писать билет целиком."), tr("Я мог бы исправить ошибки."));
            arm();
        } else if (correcting && !s.listReady) {
            say(tr("Не готово"));
            arm();
        } else if (correcting) {
            sheetReturned(*this, tr("Всё написано конкретно!"), "pict\\ico9.ico");
            s.listByOtlichnik2 = true;
            arm();
        }
        break;
    }

    case psDvoechnik:
        if (s.prepodWatching) {
            chatCaught(*this);
            return;
        }
        if ((s.stripMode || s.dosugolWritten) && s.dvoechnikTalkReady) {
            s.dvoechnikTalkReady = false;
            startConversation("data9", "pict3");
            return;
        }
        say(tr("Отстань"));
        // After the classroom stage even a refusal counts as having talked to him.
        if (s.testStage > stClassroom) s.dvoechnikEpilogueTalked = true;
        arm();
        break;

    case psPrepod2:
        if (!has(itList) && !s.stripMode) {
            say(tr("Вы не потрудились даже листок взять"), tr("О какой оценке вообще может идти речь?"), tr("Конечно неуд!"));
            s.forcedFail = true;
            s.testOver = true;
            s.gradeMark = 2;
            arm();
            return;
        }
        // The mark runs from 2 to 5, one point for each contribution to the sheet. A written task
        // plus the help of psDevka2 gives 2 + 1 + 1 + 0 = 4. A result of 2 means that none of the
        // three flags is set, which fails the player outside strip mode.
        s.testMark = 2 + int(s.listTaskWritten) + int(s.listByDevka2) + int(s.listByOtlichnik2);
        if (s.testMark == 2 && !s.stripMode) {
            say(tr("У вас ничего не написано"), tr("Это плохо"), tr("Это два!"));
            s.forcedFail = true;
            s.testOver = true;
            s.gradeMark = 2;
            arm();
            return;
        }
        startConversation(s.stripMode ? "data00" : "data0", "pict4");
        break;
    }

    // personMouseDown sets psDvoechnik2 in place of psDvoechnik once testStage is stOver. Neither
    // this id nor psBoy has a case above, so both arrive here with curPerson untouched.
    if (s.curPerson == psDvoechnik2) {
        if (s.dvoechnikEpilogueReady) {
            s.dvoechnikEpilogueReady = false;
            s.dvoechnikEpilogueTalked = true;
            reopenConversation(*this, s.testMark == 5 ? "datd5" : "datd", "pict3");
            return;
        }
        say(tr("Отстань, я думаю, где водка дешевле."));
        arm();
    }
    if (s.curPerson == psBoy) {
        if (s.boyTalkReady) {
            s.boyTalkReady = false;
            reopenConversation(*this, "datd2", "pict3");
            return;
        }
        // Tried only after boyTalkReady is used up. This flag is not cleared here, so datd3 can be
        // opened again for as long as it holds.
        if (s.boyTalk2Ready) {
            reopenConversation(*this, "datd3", "pict3");
            return;
        }
        say(tr("Отстань, я думаю, где водка дешевле."));
        arm();
    }
    s.curPerson = 0;
}

// Describes the person in curPerson. Unlike N1Click it leaves cursorMode alone, so the Look verb
// stays chosen and the next person can be looked at straight away.
void TForm1::N4Click() {
    GameState& s = state;
    stopMessages();
    switch (s.curPerson) {
    case psPrepod:
    case psPrepod2:
        say(tr("Это страшно злой профессор."), tr("Он никому не ставит пять."), tr("Да и трёшку-то не выпросишь."));
        break;
    case psDevka1:
        if (!s.stripMode) say(devka1->hint, tr("Не самая заурядная."));
        break;
    case psOtlichnik:
        say(otlichnik->hint, tr("Самый заурядный."));
        break;
    case psDevka2:
        say(devka2->hint, tr("Могла бы и подсказать"));
        break;
    case psOtlichnik2:
        say(otlichnik2->hint, tr("Мог бы и сдать за меня"));
        break;
    case psDvoechnik:
    case psBoy:
        // psBoy shares this branch and so takes its first line from the hint of the dvoechnik
        // picture.
        say(dvoechnik->hint, tr("Есть с кем поболтать"));
        break;
    default:
        break;
    }
    s.curPerson = 0;
    arm();
}
