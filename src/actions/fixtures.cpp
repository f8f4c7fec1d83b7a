// SPDX-License-Identifier: GPL-3.0-or-later
// The room fixtures' answers to an item applied to them. The common click dispatch has already put
// the pointer back, emptied the pending mode and stopped the message timer; it arms the timer again
// afterwards.
#include "core/game.h"

using namespace core;

namespace {

// A fixture's answer to particular items, over its general answer.
struct ItemAnswer {
    int held;
    const char* text;
};

const char* answerFor(const ItemAnswer* begin, const ItemAnswer* end, int held, const char* general) {
    for (const ItemAnswer* a = begin; a != end; ++a)
        if (a->held == held) return a->text;
    return general;
}

const ItemAnswer kDoskaAnswers[] = {
    {itShoko, "Размазать шоколад по доске?!"},
    {itTriapka, "Я не дежурный!"},
    {itMel, "Тут уже всё исписано до меня!"},
    {itRuchka, "Ручкой на доске не пишут!"},
};

// The free corner of the board: the rag wipes it, the chalk writes on it.
void rubCorner(TForm1& f) {
    GameState& s = f.state;
    if (!s.melUsed) {
        f.say("Тут нечего стирать.");
        return;
    }
    s.boardWipedRemark = true;
    f.dosugol->loadPicture("pict\\pict9.jpg");
    s.dosugolWritten = false;
    f.say("Зачем тогда писал?");
    f.triapka->hint = "Грязная тряпка";
    // The second wipe leaves nothing of the chalk's work: it can write as new.
    if (s.triapkaDirty) s.melUsed = false;
    s.triapkaDirty = true;
}

void writeCorner(TForm1& f) {
    GameState& s = f.state;
    if (!s.melUsed) {
        f.dosugol->loadPicture("pict\\pict11.jpg");
        s.dosugolWritten = true;
        s.wroteOnBoard = true;
        f.mel->loadPicture("pict\\ico4.ico");
        s.melUsed = true;
        f.Label1->setCaption("");
        f.mel->hint = "Мел слегка поюзаный";
    } else if (s.triapkaDirty) {
        // Written again on the wiped corner: the chalk is used up.
        s.boardWipedRemark = false;
        f.dosugol->loadPicture("pict\\pict11.jpg");
        s.dosugolWritten = true;
        s.boardRewritten = true;
        f.Label1->setCaption("");
        f.mel->hide();
    } else {
        f.say("Тут итак написано");
    }
}

}  // namespace

void TForm1::bilApply(int) {
    say("Нет!");
    state.offeredItem = 0;
}

void TForm1::doskaApply(int held) {
    state.curObject = 0;
    say(answerFor(std::begin(kDoskaAnswers), std::end(kDoskaAnswers), held, "Нет"));
}

void TForm1::dosugolApply(int held) {
    state.curObject = 0;
    say("Нет!");
    switch (held) {
    case itTriapka:
        rubCorner(*this);
        break;
    case itMel:
        writeCorner(*this);
        break;
    case itShoko:
        say("Размазать шоколад по доске?");
        break;
    case itRuchka:
        say("На доске ручкой не пишут!");
        break;
    default:
        break;
    }
}

void TForm1::melondoskaApply(int) {
    state.curObject = 0;
    say("Нет");
}

void TForm1::pkApply(int held) {
    state.curObject = 0;
    say("Пусть здесь полежит");
    // Anything but the briefcase is left on the cabinet.
    if (held >= itShoko && held <= itBottle) item(held)->hide();
    if (held == itBottle) state.beerBought = false;
}

void TForm1::triapkafrontApply(int) {
    say("Далеко.");
    state.curObject = 0;
}

void TForm1::windosApply(int held) {
    GameState& s = state;
    if (windos->hint != "Окно") {
        // From the desk the picture stands for the board.
        say("Далеко");
        return;
    }
    say("Нет");
    if (held != itBottle && held != itPortf) return;
    if (held == itPortf) {
        portf->hide();
        s.portfThrownOut = true;
    } else {
        bottle->hide();
    }
    say("Вон отсюда, хулиган!");
    dzyn->show();
    s.testOver = true;
    s.gradeMark = 2;
    if (s.stripMode) {
        // The test still ends, with thanks instead of a fail.
        say("Спасибо, что помогли", "Разбить это поганое окно.", "Пять автоматом!");
        s.gradeMark = 5;
        s.announcedMark = 5;
        s.testMark = 5;
    }
}

void TForm1::zachetkamyApply(int) { say("Далеко"); }

void TForm1::melfrontApply(int) { say("Далеко."); }

void TForm1::triapkaondoskaApply(int) {
    say("Нет");
    state.curObject = 0;
}

void TForm1::posterApply(int) {
    say("Незачем портить!");
    state.curObject = 0;
}

void TForm1::posterdApply(int) {
    say("Поздно!");
    state.curObject = 0;
}
