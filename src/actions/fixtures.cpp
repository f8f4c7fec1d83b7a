// SPDX-License-Identifier: GPL-3.0-or-later
// The room fixtures' answers to an item applied to them. The common click dispatch has already put
// the pointer back, emptied the pending mode and stopped the message timer; it arms the timer again
// afterwards.
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

namespace {

// A fixture's answer to particular items, over its general answer.
struct ItemAnswer {
    int held;
    const char* text;
};

const char* answerFor(const ItemAnswer* begin, const ItemAnswer* end, int held, const char* general) {
    for (const ItemAnswer* a = begin; a != end; ++a)
        if (a->held == held) return tr(a->text);
    return general;
}

const ItemAnswer kDoskaAnswers[] = {
    {itShoko, N_("Размазать шоколад по доске?!")},
    {itTriapka, N_("Я не дежурный!")},
    {itMel, N_("Тут уже всё исписано до меня!")},
    {itRuchka, N_("Ручкой на доске не пишут!")},
};

// The free corner of the board: the rag wipes it, the chalk writes on it.
void rubCorner(TForm1& f) {
    GameState& s = f.state;
    if (!s.melUsed) {
        f.say(tr("Тут нечего стирать."));
        return;
    }
    s.boardWipedRemark = true;
    f.dosugol->loadPicture("pict\\pict9.jpg");
    s.dosugolWritten = false;
    f.say(tr("Зачем тогда писал?"));
    f.triapka->hint = tr("Грязная тряпка");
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
        f.mel->hint = tr("Мел слегка поюзаный");
    } else if (s.triapkaDirty) {
        // Written again on the wiped corner: the chalk is used up.
        s.boardWipedRemark = false;
        f.dosugol->loadPicture("pict\\pict11.jpg");
        s.dosugolWritten = true;
        s.boardRewritten = true;
        f.Label1->setCaption("");
        f.mel->hide();
    } else {
        f.say(tr("Тут итак написано"));
    }
}

}  // namespace

void TForm1::bilApply(int) {
    say(tr("Нет!"));
    state.offeredItem = 0;
}

void TForm1::doskaApply(int held) {
    state.curObject = 0;
    say(answerFor(std::begin(kDoskaAnswers), std::end(kDoskaAnswers), held, tr("Нет")));
}

void TForm1::dosugolApply(int held) {
    state.curObject = 0;
    say(tr("Нет!"));
    switch (held) {
    case itTriapka:
        rubCorner(*this);
        break;
    case itMel:
        writeCorner(*this);
        break;
    case itShoko:
        say(tr("Размазать шоколад по доске?"));
        break;
    case itRuchka:
        say(tr("На доске ручкой не пишут!"));
        break;
    default:
        break;
    }
}

void TForm1::melondoskaApply(int) {
    state.curObject = 0;
    say(tr("Нет"));
}

void TForm1::pkApply(int held) {
    state.curObject = 0;
    say(tr("Пусть здесь полежит"));
    // Anything but the briefcase is left on the cabinet.
    if (held >= itShoko && held <= itBottle) item(held)->hide();
    if (held == itBottle) state.beerBought = false;
}

void TForm1::triapkafrontApply(int) {
    say(tr("Далеко."));
    state.curObject = 0;
}

void TForm1::windosApply(int held) {
    GameState& s = state;
    if (windosIsBoard) {
        // From the desk the picture stands for the board.
        say(tr("Далеко"));
        return;
    }
    say(tr("Нет"));
    if (held != itBottle && held != itPortf) return;
    if (held == itPortf) {
        portf->hide();
        s.portfThrownOut = true;
    } else {
        bottle->hide();
    }
    say(tr("Вон отсюда, хулиган!"));
    dzyn->show();
    s.testOver = true;
    s.gradeMark = 2;
    if (s.stripMode) {
        // The test still ends, with thanks instead of a fail.
        say(tr("Спасибо, что помогли"), tr("Разбить это поганое окно."), tr("Пять автоматом!"));
        s.gradeMark = 5;
        s.announcedMark = 5;
        s.testMark = 5;
    }
}

void TForm1::zachetkamyApply(int) { say(tr("Далеко")); }

void TForm1::melfrontApply(int) { say(tr("Далеко.")); }

void TForm1::triapkaondoskaApply(int) {
    say(tr("Нет"));
    state.curObject = 0;
}

void TForm1::posterApply(int) {
    say(tr("Незачем портить!"));
    state.curObject = 0;
}

void TForm1::posterdApply(int) {
    say(tr("Поздно!"));
    state.curObject = 0;
}
