// SPDX-License-Identifier: GPL-3.0-or-later
// Items offered to the people in the scenes, and the strip-mode reveals of the girl.
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using ui::MouseButton;
using namespace core;

namespace {

// A classmate offered something under the professor's eyes. The item stays with the player.
void caughtOffering(TForm1& f) {
    GameState& s = f.state;
    s.chatCaughtRemark = true;
    f.say(tr("Не болтать, а то выгоню"));
    ++s.chatWarnings;
    // Counts 1 and 2 only warn. The third sets testOver, which Timer1Timer turns into endOfTest.
    // There an announcedMark of 3 or 4 could lift the grade again, but forcedFail is tested after
    // that and puts it back to 2.
    if (s.chatWarnings == 3) {
        s.testOver = true;
        s.gradeMark = 2;
        s.forcedFail = true;
        f.say(tr("Я предупреждал"));
    }
}

// The chocolate deal of the corridor talk: the first chocolate after it is taken.
void chocolateToGirl(TForm1& f) {
    GameState& s = f.state;
    // The flag is used up by the first chocolate. The girl in the corridor and the girl at her
    // desk both come through here, so the deal is honoured once between them; a later chocolate is
    // refused and stays with the player.
    if (s.devka1Friendly) {
        s.devka1Friendly = false;
        f.shoko->hide();
        f.say(tr("Отлично. Как договорились."));
        s.devkaGotShoko = true;
    } else {
        f.say(tr("В подачках не нуждаюсь"));
    }
}

// Returns false for the one offer that ends the handler at once.
bool professorAtHisTable(TForm1& f, int item) {
    GameState& s = f.state;
    // This test comes first, so at the desk stage none of the branches below run except the last
    // one, for the crib sheet.
    if (item != itShpora && s.testStage == stDesk) {
        f.say(tr("Далеко"));
    } else if (item == itTriapka && s.testStage == stClassroom) {
        f.triapka->hide();
        f.say(tr("Я это,пожалуй,заберу"));
        // A dirty rag is handed back: the picture hidden just above is shown again.
        if (s.triapkaDirty) {
            f.say(tr("Оставь себе"));
            f.triapka->show();
        }
    } else if (item == itZachetka && !s.profGreetingDue) {
        // Reached only once profGreetingDue is cleared, so the record book is normally offered
        // twice: the first offer opens the data6 talk, the next hands the book over. With a bribe
        // inside, the data7 talk takes the place of the invitation to draw a ticket.
        if (s.bribeInZachetka) f.startConversation("data7", "pict4");
        f.zachetka->hide();
        f.zachetkamy->show();
        f.arm();
        if (!s.bribeInZachetka) f.say(tr("Берите билет"));
        s.ticketOffered = true;
    } else if (item == itZachetka) {
        f.startConversation("data6", "pict4");
        s.profGreetingDue = false;
        s.startMenuShown = true;
        // Leaves before the check of the three tickets below; personReaction passes this false on
        // to its caller.
        return false;
    } else if (item == itMel && s.testStage == stClassroom) {
        f.mel->hide();
        f.say(tr("Я это,пожалуй,заберу"));
    } else if (item == itDengi || item == itBottle) {
        s.bribeFailedRemark = true;
        f.say(tr("Подкупить?"), tr("......МЕНЯ ???"));
        s.testOver = true;
        s.gradeMark = 2;
    } else if (item == itBilet && s.testStage == stClassroom) {
        f.bilet->hide();
        s.ticketChangedRemark = true;
        s.ticketChanged = true;
        f.say(tr("Другой билет?"));
        f.Timer2->start();
        // Each exchange lowers both the grade and the ceiling. From the starting cap of 5, one
        // exchange gives 4, and endOfTest then cuts a 5 to 4; a second gives 3, which cuts both 5
        // and 4 to 3. The grade itself may drop below 2 here, as endOfTest raises it back to 2.
        --s.gradeMark;
        --s.markCap;
        s.ticketReturned = true;
    } else if (item == itPortf || item == itList || item == itShoko) {
        f.say(tr("Мне он не нужен"));
    } else if (item == itRuchka && s.testStage == stClassroom) {
        f.say(tr("Спасибо, моя как раз закончилась"));
        f.ruchka->hide();
    } else if (item == itShpora) {
        f.say(tr("За честность прощаю"));
        f.shpora->hide();
    }
    // All three tickets gone from his table before the player has one: the test is failed.
    if (!f.bil1->visible && !f.bil2->visible && !f.bil3->visible && s.testStage == stClassroom) {
        s.testOver = true;
        s.gradeMark = 2;
        f.say(tr("Неуд !"));
    }
    return true;
}

void girl(TForm1& f, int item) {
    // The refusal is spoken for any item; chocolate and the crib sheet then add a reply of their
    // own.
    f.say(tr("Спасибо, не надо."));
    if (item == itShoko) chocolateToGirl(f);
    if (item == itShpora) {
        f.say(tr("Спасибо."));
        f.shpora->hide();
    }
}

// Nothing is taken from the player here, and items without a case get no answer.
void topStudent(TForm1& f, int item) {
    switch (item) {
    case itShoko:
        f.say(tr("Спасибо, не надо.Зная о возможности "), tr("улучшения умственных процессов,"),
              tr("я запасся шоколадом предварительно."));
        break;
    case itShpora:
        f.say(tr("Я не пользуюсь шпаргалками.Принципиально."), tr("Сдача экзамена не подразумевает наличия всевозможных"),
              tr("вспомогательных средств.Доказано Евклидом!"));
        break;
    case itPortf:
        f.say(tr("У меня свой есть"));
        break;
    }
}

void girlAtHerDesk(TForm1& f, int item) {
    GameState& s = f.state;
    // Tested before the item is looked at, so nothing changes hands while the professor is
    // watching.
    if (s.prepodWatching) {
        caughtOffering(f);
        return;
    }
    switch (item) {
    case itShoko:
        chocolateToGirl(f);
        break;
    case itDengi:
    case itBottle:
        f.say(tr("В подачках не нуждаюсь"));
        break;
    case itList:
        if (!s.devka2Agreed) {
            f.say(tr("У меня есть свой"));
        } else if (s.listTaskWritten) {
            // The remark follows the latest offer: a sheet without the task sets it, and coming
            // back with the task written clears it again.
            s.taskUnknownRemark = false;
            f.say(tr("Скоро будет сделано"));
            f.list->hide();
            s.listHandedOver = true;
            f.Timer6->start();
        } else {
            s.taskUnknownRemark = true;
            f.say(tr("Я же не знаю твоего задания"));
        }
        break;
    case itShpora:
        f.say(tr("Спасибо."));
        f.shpora->hide();
        break;
    default:
        f.say(tr("Отвянь!"));
        break;
    }
}

void topStudentAtHisDesk(TForm1& f, int item) {
    GameState& s = f.state;
    if (s.prepodWatching) {
        caughtOffering(f);
        return;
    }
    f.say(tr("Он слишком далеко"));
    // Either permission will do, to go out or to close the door.
    const bool mayLeaveDesk = s.goOutAllowed || s.doorCloseAllowed;
    if (item == itList && s.otlichnik2Talked && !mayLeaveDesk) {
        // otlichnik2Talked is kept here, so the player can get permission and offer the sheet
        // again without a new talk.
        s.cannotStandUpRemark = true;
        f.say(tr("Вставать нельзя"));
    } else if (item == itList && s.otlichnik2Talked) {
        // He takes the sheet whether or not the task is written on it.
        s.otlichnik2Talked = false;
        // With the flag cleared, another sheet is accepted only after it has been set again.
        f.say(tr("Скоро будет сделано"));
        f.list->hide();
        s.listHandedOver = true;
        f.Timer6->start();
    } else if (s.doorCloseAllowed || (s.goOutAllowed && item != itList)) {
        // A sheet offered without the earlier talk gets this line only if closing the door is
        // allowed; with leave to go out alone, the reply about the distance stands.
        f.say(tr("Не до ерунды сейчас."));
    }
}

void poorStudent(TForm1& f, int item) {
    GameState& s = f.state;
    if (s.prepodWatching) {
        caughtOffering(f);
        return;
    }
    switch (item) {
    case itRuchka:
    case itShpora:
        f.say(tr("У меня их целый воз"));
        break;
    case itShoko:
        f.say(tr("Спасибо, братан"));
        f.shoko->hide();
        break;
    case itBottle:
        f.say(tr("Ты очень щедр!"));
        f.bottle->hide();
        // The two flags change together: the beer moves from bought to given. A later purchase
        // reads dvoechnikGotBeer to decide whether the money goes.
        s.dvoechnikGotBeer = true;
        s.beerBought = false;
        break;
    case itDengi:
        // Without the deal he simply keeps the money and no bottle appears.
        if (!s.beerDealAgreed) {
            f.say(tr("Спасибо, братан"));
            f.dengi->hide();
        } else {
            // The beer deal: the money buys a bottle.
            if (s.bribeInZachetka || s.dvoechnikGotBeer) f.dengi->hide();
            // On a first purchase with no bribe placed, the money stays visible and only changes
            // to the picture that bribe also uses. If he has already had a beer, or the bribe is
            // in the record book, the line above has hidden it.
            if (!s.bribeInZachetka) f.dengi->loadPicture("pict\\ico1.ico");
            f.bottle->show();
            s.beerBought = true;
        }
        break;
    default:
        f.say(tr("Не надо"));
        break;
    }
}

void professorWhenAnswering(TForm1& f, int item) {
    GameState& s = f.state;
    // Spoken for any item, before the harsher answer to a bribe or the talk started by the sheet.
    f.say(tr("Оставьте себе"));
    if (item == itDengi || item == itBottle) {
        f.say(tr("Подкупить?!..."), tr("           ...Меня?!"), tr("ВОН ОТСЮДА!!!!!!"));
        s.testOver = true;
        s.gradeMark = 2;
    } else if (item == itList) {
        // Handing in the sheet is the same as talking to him.
        f.N1Click();
    }
}

// Other items get no reply, and only the chocolate is taken.
void poorStudentDownstairs(TForm1& f, int item) {
    if (item == itRuchka || item == itShpora) {
        f.say(tr("У меня их целый воз"));
    } else if (item == itShoko) {
        f.say(tr("Спасибо, братан"));
        f.shoko->hide();
    }
}

}  // namespace

// The result is false only when professorAtHisTable returns it. A person id without a case does
// nothing and gives true.
bool TForm1::personReaction(int person, int item) {
    switch (person) {
    case psPrepod:
        return professorAtHisTable(*this, item);
    case psDevka1:
        girl(*this, item);
        break;
    case psOtlichnik:
        topStudent(*this, item);
        break;
    case psDevka2:
        girlAtHerDesk(*this, item);
        break;
    case psOtlichnik2:
        topStudentAtHisDesk(*this, item);
        break;
    case psDvoechnik:
    case psDvoechnik2:
        poorStudent(*this, item);
        break;
    case psPrepod2:
        professorWhenAnswering(*this, item);
        break;
    case psBoy:
        poorStudentDownstairs(*this, item);
        break;
    }
    return true;
}

void TForm1::stripReveal(int x, int y) {
    GameState& s = state;
    // Works only in strip mode, with the look pointer, empty hands and the sequence not yet
    // finished.
    if (!s.stripMode || s.heldItem != 0 || s.offeredItem != 0 || s.cursorMode != cmLook || !s.stripRevealOpen) return;
    auto reveal = [](ui::Component* c) {
        c->bringToFront();
        c->show();
    };
    // The bounds are exclusive, and the two click flags count only when the point is outside both
    // areas. The leg areas are tested separately, so a click at 30, 350 with stripBottomClicked
    // set shows both bottom2 and legleft.
    if (x > 15 && x < 100 && y > 125 && y < 160) {
        reveal(breast);
    } else if (x > 50 && x < 140 && y > 212 && y < 250) {
        reveal(bottom);
    } else if (s.stripBottomClicked) {
        reveal(bottom2);
        s.stripBottomClicked = false;
    } else if (s.stripBottom2Clicked) {
        // Last step of the chain: bottom leads to bottom2, and bottom2 to devka3. Clearing
        // stripRevealOpen makes later calls return at the top.
        reveal(devka3);
        s.stripBottom2Clicked = false;
        s.stripRevealOpen = false;
    }
    if (x > 20 && x < 66 && y > 300 && y < 393)
        reveal(legleft);
    else if (x > 95 && x < 130 && y > 309 && y < 390)
        reveal(legright);
    // Revealed pictures were brought to the front and could cover the labels, so this has to come
    // last.
    labelsToFront();
}

void TForm1::bottomMouseDown(MouseButton button, int x, int y) {
    GameState& s = state;
    if (s.cursorMode == cmNone) {
        s.offeredItem = 0;
        s.heldItem = 0;
    }
    // Set before the click is passed on as one on psDevka1, so that the handler already finds it.
    // The flag stays set until stripReveal reaches its branch.
    s.stripBottomClicked = true;
    personMouseDown(psDevka1, button, x, y);
}

void TForm1::bottom2MouseDown(MouseButton button, int x, int y) {
    GameState& s = state;
    if (s.cursorMode == cmNone) {
        s.offeredItem = 0;
        s.heldItem = 0;
    }
    // Same order as in bottomMouseDown, but this flag leads to the final picture.
    s.stripBottom2Clicked = true;
    personMouseDown(psDevka1, button, x, y);
}
