// SPDX-License-Identifier: GPL-3.0-or-later
// Use: eat, open, unpack, write on the board, wipe it, close the door, go through the doors and
// up the stairs.
#include "core/game.h"
#include "shell/main_menu.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

namespace {

using Act = void (*)(TForm1&);

struct UseRow {
    int object;
    Act act;
};

// The crib sheet, by where the player is.
void useShpora(TForm1& f) {
    GameState& s = f.state;
    switch (s.testStage) {
    case stCorridor:
        f.say(tr("Шпаргалки используют на экзамене, а не до."));
        break;
    case stDesk:
        if (s.prepodWatching) {
            // Caught: the professor takes it away.
            f.say(tr("Ага, шпора?!"), tr("Давайте-ка её сюда."));
            --s.gradeMark;
            f.shpora->hide();
        } else {
            // Read unobserved: worth one mark, once.
            if (s.ticketOffered) ++s.gradeMark;
            s.ticketOffered = false;
            f.say(tr("То что нужно"));
            s.shporaRead = true;
        }
        break;
    case stOutside:
        s.ticketOffered = false;
        f.say(tr("То что нужно"));
        s.shporaRead = true;
        break;
    default:
        break;
    }
}

// The briefcase: refused in the corridor; opened, then unpacked one thing at a time.
void usePortf(TForm1& f) {
    GameState& s = f.state;
    if (s.testStage == stCorridor) {
        f.say(tr("Не собираюсь я здесь его открывать"));
        return;
    }
    if (s.heldItem != 0 && s.heldItem != itBilet) return;
    if (s.portfClosed) {
        s.portfClosed = false;
        f.portf->loadPicture("pict\\ico6.ico");
        f.portf->hint = tr("Открытый портфель");
        return;
    }
    // What comes out next, by how many things are still inside.
    static const struct {
        int left;
        int item;
    } unpack[] = {{4, itZachetka}, {3, itDengi}, {2, itRuchka}, {1, itList}};
    for (const auto& u : unpack) {
        if (s.portfItemsLeft != u.left) continue;
        s.portfItemsLeft = u.left - 1;
        f.item(u.item)->show();
        return;
    }
}

// The classroom door seen from the desk: going out when allowed.
void useDoor(TForm1& f) {
    GameState& s = f.state;
    if (!s.goOutAllowed) f.say(tr("Как?"));
    if (s.doorCloseAllowed) f.say(tr("Так просто дверь не хочет закрываться."));
    if (s.goOutAllowed) {
        f.Image->show();
        f.prepod->hide();
        f.poster->show();
        f.Timer5->stop();
        f.Image->loadPicture("pict\\pictc.jpg");
        f.dvercor2->show();
        f.pk->show();
        f.pk->bringToFront();
        s.testStage = stOutside;
    }
}

// The classroom door from the upper corridor: in for the test.
void useDvercor(TForm1& f) {
    GameState& s = f.state;
    f.say(tr("Ну, ни пуха.."));
    s.enteringRoom = true;
    if (!f.has(itShpora)) f.saveExecute();
    if (s.stripMode) f.hideStripOverlays();
}

// Back from the corridor to the desk.
void useDvercor2(TForm1& f) {
    GameState& s = f.state;
    f.Image->hide();
    f.poster->hide();
    f.dvercor2->hide();
    f.pk->hide();
    f.say(tr("Прошла минута"));
    s.testStage = stDesk;
    s.wentOut = true;
    f.prepod->show();
    f.Timer5Timer();
    if (s.listHandedOver) f.Timer6Timer();
}

// The chalk from the ledge: straight onto the free corner of the board.
void useMelondoska(TForm1& f) {
    GameState& s = f.state;
    f.dosugol->loadPicture("pict\\pict11.jpg");
    s.heldItem = 0;
    s.dosugolWritten = true;
    f.melondoska->hide();
    s.melOnBoard = false;
    f.mel->show();
    f.mel->loadPicture("pict\\ico4.ico");
    s.melUsed = true;
    s.wroteOnBoard = true;
    // The main window's own pointer goes back to the arrow; the program-wide one is not touched.
    f.mel->hint = tr("Мел слегка поюзаный");
}

// The rag seen from the desk: closes the door when the professor asked for it.
void useTriapkafront(TForm1& f) {
    GameState& s = f.state;
    if (!s.doorCloseAllowed) {
        f.say(tr("Как же я её использую-то?"));
        return;
    }
    f.doorc->show();
    s.doorCloseAllowed = false;
    // The rag now holds the door shut; the ledge is bare.
    f.triapkafront->hide();
    s.triapkaOnBoard = false;
    f.say(tr("Прошла минута"));
    s.doorClosed = true;
    f.Timer6Timer();
    f.Timer5Timer();
}

// The rag on the ledge: wipes the board, once something has been written on it.
void useTriapkaondoska(TForm1& f) {
    GameState& s = f.state;
    if (!s.melUsed) {
        f.say(tr("Я не дежурный"));
        return;
    }
    s.triapkaDirty = true;
    f.triapkaondoska->hide();
    s.triapkaOnBoard = false;
    f.say(tr("Зачем тогда писал?"));
    f.dosugol->loadPicture("pict\\pict9.jpg");
    f.triapka->show();
    s.dosugolWritten = false;
    f.triapka->hint = tr("Грязная тряпка");
}

const UseRow kUseRows[] = {
    {itShoko,
     [](TForm1& f) {
         f.state.shokoWastedRemark = true;
         f.say(tr("Вообще-то вкусно!"));
         f.shoko->hide();
     }},
    {itTriapka, [](TForm1& f) { f.say(tr("Как её использовать?")); }},
    {itMel, [](TForm1& f) { f.say(tr("Как его использовать?")); }},
    {itZachetka,
     [](TForm1& f) {
         if (!f.state.zachetkaClosed) return;
         f.zachetka->loadPicture("pict\\ico3.ico");
         f.zachetka->hint = tr("Открытая зачётка");
         f.state.zachetkaClosed = false;
     }},
    {itDengi, [](TForm1& f) { f.say(tr("Ну нет. Здесь пива не купишь")); }},
    {itBilet, [](TForm1& f) { f.say(tr("Да уж, пора и готовиться")); }},
    {itList, [](TForm1& f) { f.say(tr("В туалет пока неохота")); }},
    {itRuchka,
     [](TForm1& f) { f.say(f.state.taskUnderstood ? tr("Мне нечего добавить.") : tr("Мне пока нечего писать")); }},
    {itShpora, useShpora},
    {itBottle,
     [](TForm1& f) {
         f.say(tr("А студент в пьяном виде"), tr("может сдавать экзамен?"));
         f.bottle->hide();
         --f.state.gradeMark;
     }},
    {itPortf, usePortf},
    {obBilet, [](TForm1& f) { f.say(tr("Никак")); }},
    {obDoor, useDoor},
    {obDoska, [](TForm1& f) { f.say(tr("Ну и как?"), tr("Здесь уже написано!")); }},
    {obDosugol, [](TForm1& f) { f.say(tr("Можно разместить здесь"), tr("Свою рекламу, например"), tr("Только как?")); }},
    {obDvercor, useDvercor},
    {obDvercor2, useDvercor2},
    {obMelondoska, useMelondoska},
    {obPk, [](TForm1& f) { f.say(tr("Что тушить будем?")); }},
    {obTriapkafront, useTriapkafront},
    {obWindos,
     [](TForm1& f) {
         f.say(!f.windosIsBoard ? tr("Выпрыгивать я пока не намерен") : tr("Она уже исписана"));
     }},
    {obZachetkamy, [](TForm1& f) { f.say(tr("Я уже сделал всё, что мог.")); }},
    {obMelfront, [](TForm1& f) { f.say(tr("Теперь уже поздно.")); }},
    {obTriapkaondoska, useTriapkaondoska},
    {obPoster, [](TForm1& f) { f.say(tr("Что значит \"Использовать\"?"), tr("Тут смотреть надо!")); }},
    {obPosterd, [](TForm1& f) { f.say(tr("Поздно")); }},
    // The stairs: the move upstairs follows the table.
    {obLestn, [](TForm1&) {}},
};

}  // namespace

void TForm1::N5Click() {
    GameState& s = state;
    stopMessages();
    clearStatus();
    if (s.curObject > 0) s.curPerson = 0;

    if (s.curPerson > 0) {
        const bool girl = s.curPerson == psDevka1 || s.curPerson == psDevka2;
        say(tr("Я вам не извращенец какой-нибудь!"));
        if (!s.stripMode && girl) {
            if (s.curPerson == psDevka2)
                say(tr("Ну не здесь же!"), tr("Хотя в этом что-то есть..."));
            else
                say(tr("Ну не здесь же!"));
        }
        if (s.stripMode && girl) {
            s.stripEnding = true;
            windows.Form5->show();
            hide();
        }
        s.curPerson = 0;
        arm();
    }

    for (const UseRow& row : kUseRows) {
        if (row.object != s.curObject) continue;
        row.act(*this);
        break;
    }

    if (s.curObject == obLestn) moveUpstairs();

    arm();
    s.curObject = 0;
}
