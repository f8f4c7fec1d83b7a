// SPDX-License-Identifier: GPL-3.0-or-later
// What a finished conversation changes, at its places in the main window's activation. Each hook
// that returns true keeps: the activation stops there and leaves scriptName for the next one.
#include "conversations/conversation_window.h"
#include "core/game.h"
#include "shell/main_menu.h"
#include "side/card_game.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

namespace {

// The game ends with one of its endings: the main menu window presents it.
void endTheGame(TForm1& f, bool GameState::*ending) {
    // The flag is set before Form5 is shown, so the menu window finds the ending already chosen
    // when it appears.
    f.state.*ending = true;
    f.windows.Form5->show();
    f.hide();
}

void openTheDoor(TForm1& f) { f.dvercor->loadPicture("pict\\pict7.jpg"); }

}  // namespace

// Handles a finished talk with one of the three epilogue partners. Each branch needs that
// partner's own "talked" flag, and a handled talk arms and returns true; otherwise the hook
// returns false and changes nothing.
bool TForm1::epilogueConversations() {
    GameState& s = state;
    // Takes the four letters after the folder: "data\datg5.dat" gives "datg", so all numbered
    // scripts of a partner share a branch. Names under nine characters give an empty group, which
    // matches no branch.
    const std::string group = s.scriptName.size() >= 9 ? s.scriptName.substr(5, 4) : std::string();
    const int result = s.talkResult;

    if (group == "datg" && s.girlEpilogueTalked) {
        if (result < 0) {
            // When she leaves, the otlichnik counts as talked to as well, so the check below can
            // already offer going home if the dvoechnik has been spoken to.
            s.girlLeft = true;
            s.otlichnikEpilogueTalked = true;
            say(tr("Всем пока."));
            s.otlichnikEpilogueReady = false;
            s.girlEpilogueReady = false;
            arm();
        }
        // Only the other two flags are tested, because entering this branch already required her
        // own. The other two branches do the same with their pairs.
        if ((s.otlichnikEpilogueTalked && s.dvoechnikEpilogueTalked) || s.allEpilogueTalked) {
            s.goHomeOffered = true;
            arm();
        }
        // A good result alone is not enough: 99 with announcedMark 4 and stripMode off brings no
        // ending, and the epilogue goes on.
        if (result > 0 && (s.announcedMark == 5 || s.stripMode)) {
            Timer2->stop();
            s.girlEpilogueReady = false;
            endTheGame(*this, &GameState::girlEnding);
        }
    } else if (group == "dato" && s.otlichnikEpilogueTalked) {
        s.otlichnikEpilogueReady = false;
        if (result < 0) s.otlichnikLeft = true;
        // This ending belongs to one script; a negative result in another "dato" script only marks
        // him as gone.
        if (s.scriptName == "data\\dato5.dat" && result < 0) {
            Timer2->stop();
            s.girlEpilogueReady = false;
            endTheGame(*this, &GameState::noHelpEnding);
        }
        if ((s.girlEpilogueTalked && s.dvoechnikEpilogueTalked) || s.allEpilogueTalked) {
            s.goHomeOffered = true;
            arm();
        }
    } else if (group == "datd" && s.dvoechnikEpilogueTalked) {
        if ((s.otlichnikEpilogueTalked && s.girlEpilogueTalked) || s.allEpilogueTalked) {
            arm();
            s.goHomeOffered = true;
        }
        s.dvoechnikEpilogueReady = false;
        if (result < 0) {
            s.dvoechnikLeft = true;
        } else if (result > 0 && s.scriptName == "data\\datd.dat") {
            say(tr("Ладно, бухаем!"));
            Timer2->stop();
            endTheGame(*this, &GameState::drinkEnding);
        }
    } else {
        return false;
    }
    arm();
    return true;
}

void TForm1::epilogueSetUp() {
    GameState& s = state;
    // The track is switched only if another is set, so music already playing is not started over.
    if (musicFile != "music\\mus1.mid") switchTrack("music\\mus1.mid", 57800);
    s.stripRevealOpen = true;
    windows.Form5->markPictureShown = false;
    s.testOver = false;
    // The order of the bringToFront calls matters: the background picture is raised first, then
    // the people, then posterd, each ending up above those before.
    Image->show();
    Image->bringToFront();
    list->hide();
    bilet->hide();
    if (!s.portfThrownOut) portf->show();
    s.portfItemsLeft = 0;
    // reply20Chosen keeps its value until the conversation window is next opened, so it still
    // tells what was picked in the last talk.
    if (windows.Form2->reply20Chosen) bottle->hide();
    for (ui::Component* c : {devka1, otlichnik, dvoechnik2}) {
        c->show();
        c->bringToFront();
    }
    s.curObject = 0;
    s.curPerson = 0;
    posterd->show();
    posterd->bringToFront();
    setEnabled(true);
    restore();
}

void TForm1::cardRematchMessage() {
    // Set by cardChallenge when it opens the card table after a lost talk; without it there is
    // nothing to say.
    if (!state.cardRematch) return;
    say(tr("Сколько можно ждать?"));
    openTheDoor(*this);
    arm();
}

bool TForm1::testConversations() {
    GameState& s = state;
    const std::string& script = s.scriptName;
    const int result = s.talkResult;

    if (script == "data\\data00.dat") {
        // The three possible endings map to marks: 99 gives 5, 0 gives 4 and -1 gives 3. All three
        // mark fields are then kept equal.
        s.announcedMark = result > 0 ? 5 : result == 0 ? 4 : 3;
        s.gradeMark = s.announcedMark;
        s.testMark = s.announcedMark;
        say(tr("Отлично!!!!!"));
        s.testOver = true;
        arm();
        return true;
    }
    if (script == "data\\data0.dat") {
        // Splits the good results in three: without this reply the mark follows testMark, and with
        // it the ticket decides between 3 and 5.
        const bool beerOffered = windows.Form2->reply20Chosen;
        if (result == 0) {
            say(tr("Вы не сдали"));
            arm();
            s.gradeMark = 2;
            s.testMark = 2;
            s.announcedMark = 2;
            s.claimedMark = 0;
            s.testOver = true;
            return true;
        }
        if (result > 0 && !beerOffered) {
            s.testOver = true;
            // With testMark 5 the announced mark is 4, whether or not the talk ended with "55".
            // With testMark 4 it is 4 normally, but 3 after "55". Below 3, announcedMark keeps its
            // earlier value.
            if (s.talkEnded55) --s.testMark;
            if (s.testMark >= 4) s.announcedMark = 4;
            if (s.testMark == 3) s.announcedMark = 3;
            arm();
            say(tr("Я знаю что вам поставить"));
        } else if (result > 0 && s.scaryTicket) {
            // Tested before the plain good result below, so a scary ticket holds the mark at 3
            // even when reply "20" was chosen.
            say(tr("Я ещё раз взглянул на ваш билет."), tr("Его даже я-то не решу, не то что вы."),
                tr("Вы списали! Больше трёх не поставлю"));
            s.gradeMark = 3;
            s.announcedMark = 3;
            s.testOver = true;
            arm();
            return true;
        } else if (result > 0) {
            s.gradeMark = 5;
            s.testMark = 5;
            s.announcedMark = 5;
            say(tr("Отлично!!!!!"));
            s.testOver = true;
            arm();
            return true;
        }
        // Reached after a negative result or the ordinary good one; the activation then goes on to
        // its later steps, unlike the cases above that return true.
        return false;
    }
    if (script == "data\\data4.dat" || script == "data\\data40.dat") {
        if (result > 0) {
            Timer5->start();
            s.devka1Friendly = true;
        } else if ((result <= 0 && !s.stripMode) || (result == 0 && s.stripMode)) {
            say(tr("Есть место . Заходите."));
            openTheDoor(*this);
            s.devka1GoesIn = true;
            arm();
        } else {
            // Only a negative result with stripMode on comes here; a result of 0 opens the door in
            // either mode.
            s.stripEnding = true;
            arm();
        }
        return false;
    }
    if (script == "data\\data5.dat") {
        // Two partners share this script, so the portrait decides whose flag is set. The path is
        // compared in the expanded form that FormShow left in the state.
        if (result > 0 && s.portraitName == "pict\\pict1.jpg") s.devka2Agreed = true;
        if (s.portraitName == "pict\\pict2.jpg") s.otlichnik2Talked = true;
        return false;
    }
    if (script == "data\\data6.dat") {
        if (result < 0) {
            // A result of 0 falls through both tests here and changes nothing.
            s.firstTalkFailedRemark = true;
            arm();
            s.gradeMark = 2;
            s.testOver = true;
            say(tr("Вы провалились"));
        } else if (result > 0) {
            arm();
            say(tr("Так держать"));
        }
        return false;
    }
    if (script == "data\\data7.dat") {
        if (result < 0) {
            s.bribeFailedRemark = true;
            say(tr("Попытка подкупа провалилась"));
            s.gradeMark = 2;
            s.testOver = true;
            arm();
        } else if (result == 0) {
            s.bribeFailedRemark = true;
            say(tr("Кто ж так подкупает?"));
            // An offer that ends with 0 puts dengi back on view and leaves the mark and the test
            // as they were; only a negative result fails the player.
            dengi->show();
            dengi->loadPicture("pict\\ico0.ico");
            arm();
        } else {
            ++s.gradeMark;
            say(tr("Берите билет"));
            arm();
        }
        return false;
    }
    return false;
}

bool TForm1::preparationConversation() {
    GameState& s = state;
    if (s.scriptName != "data\\data8.dat" || s.talkResult <= 0) return false;
    // A reference into the conversation window, so clearing it below clears the window's own note.
    // Without that, the same request could be granted again on a later activation.
    std::string& noted = windows.Form2->notedCode;
    auto grantMinute = [&](const char* what) {
        say(tr("У вас есть немного времени"), what, tr("(и не только)"));
        arm();
        // Stopped and started again with the new interval, so the whole 60000 counts from this
        // moment even if the timer was already running.
        Timer5->stop();
        Timer5->setInterval(60000);
        Timer5->start();
    };
    if (noted == "04") {
        s.mayAskGoOut = false;
        s.goOutAllowed = true;
        grantMinute(tr("чтобы выйти"));
        noted.clear();
        return true;
    }
    if (noted == "05") {
        s.mayAskCloseDoor = false;
        noted.clear();
        s.doorCloseAllowed = true;
        grantMinute(tr("на закрытие двери"));
        return true;
    }
    if (noted == "03") {
        // The player goes to the professor's table to answer.
        if (!has(itShpora) && has(itList)) {
            // Done before the scene switch below, and only when the player holds itList without
            // itShpora.
            Timer3->stop();
            saveExecute();
        }
        answerSceneSwitch();
    }
    return false;
}

// Applies its changes but returns false in every case, so it never stops the activation.
bool TForm1::poorStudentConversations() {
    GameState& s = state;
    const std::string& script = s.scriptName;
    const int result = s.talkResult;
    if (script == "data\\datd3.dat" || script == "data\\datd2.dat") {
        if (result > 0) {
            s.curObject = obLestn;
            N5Click();
        } else if (result < 0) {
            s.corridorSilentRemark = false;
            // The same sequence as endTheGame, flag first and menu window next, with the test
            // marked as ended as well.
            s.drinkAgreed = true;
            s.drinkEnding = true;
            s.testEnded = true;
            windows.Form5->show();
            hide();
        } else if (script == "data\\datd2.dat" && s.drinkAgreed) {
            // Only a result of 0 gets this far. drinkAgreed is set during the same script, when
            // its third reply with code "07" is picked.
            s.boyTalk2Ready = true;
        }
    }
    if (script == "data\\data9.dat" && result > 0) s.beerDealAgreed = true;
    return false;
}

bool TForm1::cardChallenge() {
    GameState& s = state;
    TForm3& cards = *windows.Form3;
    const int result = s.talkResult;

    // otlichnikDealOpen tells the stages apart: data2 is handled while it is false, data1 while it
    // is true. Setting it here also keeps the two data2 tests from matching again until a data1
    // talk clears it.
    if (!s.otlichnikDealOpen && s.scriptName == "data\\data2.dat" && result <= 0) {
        setEnabled(false);
        s.otlichnikDealOpen = true;
        s.cardTalkLostRemark = true;
        cards.show();
        cards.Button1->enabled = false;
        cards.Action1Execute();
        cards.setEnabled(true);
        s.cardRematch = true;
        return true;
    }
    if (!s.otlichnikDealOpen && s.scriptName == "data\\data2.dat" && result > 0) {
        // Both outcomes let the otlichnik in and open the door; the score only changes what is
        // said.
        if (cards.finalScore > 1000) {
            s.otlichnikGoesIn = true;
            openTheDoor(*this);
            say(tr("Есть свободное место.Заходите."));
            arm();
        } else {
            say(tr("Ха-ха.Проиграл!"));
            s.otlichnikGoesIn = true;
            openTheDoor(*this);
            Label2->setCaption(tr("Есть свободное место.Заходите."));
            arm();
        }
    }
    if (s.scriptName == "data\\data1.dat" && s.otlichnikDealOpen && !s.cardGameWon) {
        // Cleared whatever the result, which lets the data2 tests above apply on the next
        // activation.
        s.otlichnikDealOpen = false;
        // A finished talk leaves 99, 0 or -1 in talkResult, so this passes only for the endings
        // "55" and "99".
        if (result > 19) {
            s.cardTriesLeft = 3;
            setEnabled(false);
            cards.show();
            cards.new1Click();
            // Written as a full path because no conversation opens here to expand it, and the
            // tests above compare with that form.
            s.scriptName = "data\\data2.dat";
            s.cardChallengeOn = true;
            return true;
        }
        s.otlichnikGoesIn = true;
        openTheDoor(*this);
        say(tr("Есть свободное место.Заходите."));
        arm();
    }
    // Can follow the good data2 case above, which does not return. When the card game has been
    // won, the talk is called a draw and the activation stops here.
    if (s.cardGameWon && s.scriptName == "data\\data2.dat" && result > 0) {
        s.drawTalkDue = true;
        arm();
        say(tr("Ничья"));
        return true;
    }
    return false;
}

void TForm1::data3Rule() {
    GameState& s = state;
    // A result of 0 or below leaves everything as it was: no help, and the door stays as it is.
    if (s.scriptName != "data\\data3.dat" || s.talkResult <= 0) return;
    s.otlichnikHelps = true;
    s.otlichnikGoesIn = true;
    openTheDoor(*this);
    arm();
}
