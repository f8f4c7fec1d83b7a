// SPDX-License-Identifier: GPL-3.0-or-later
// One inventory item applied to another: almost always a remark of the player; the money goes into
// the record book as a bribe, the pen writes the task onto the answer sheet, and the crib sheet is
// put away into the briefcase.
#include <array>

#include "core/game.h"

using namespace core;

namespace {

enum class Rule {
    Say,        // the texts, nothing more
    Bribe,      // money and record book: the bribe when the book is open
    Writing,    // pen and answer sheet
    EmptyLine,  // nothing: the first line of the status line is emptied
    PutAway,    // the crib sheet into the briefcase
};

constexpr int kDefault = -1;  // the row for every other held item of that icon

struct Combination {
    int clicked;
    std::array<int, 3> held;  // unused places are 0
    const char* line1;  // said first (null: nothing)
    const char* line2;
    Rule rule;
};

const Combination kCombinations[] = {
    {itShoko, {itTriapka}, "Кто ж её потом есть-то будет?", nullptr, Rule::Say},
    {itShoko, {itMel}, "Так она испортится!", nullptr, Rule::Say},
    {itShoko, {itZachetka}, "Портить зачётку?!Ни за что!", nullptr, Rule::Say},
    {itShoko, {itDengi, itBilet, itList}, "Хочешь испортить и то и другое?", nullptr, Rule::Say},
    {itShoko, {itRuchka}, "А смысл?", nullptr, Rule::Say},
    {itShoko, {itShpora}, "Шпору спрятать в шоколад?", "Оригинально", Rule::Say},
    {itShoko, {itBottle, itPortf}, "Нет!", nullptr, Rule::Say},

    {itTriapka, {itShoko}, "Кто ж её потом есть-то будет?", nullptr, Rule::Say},
    {itTriapka, {itMel}, "И что получится?", nullptr, Rule::Say},
    {itTriapka, {itZachetka}, "Портить зачётку?!Ни за что!", nullptr, Rule::Say},
    {itTriapka, {itDengi, itBilet, itList}, "Хочешь испортить и то и другое?", nullptr, Rule::Say},
    {itTriapka, {itRuchka, itShpora}, "А смысл?", nullptr, Rule::Say},
    {itTriapka, {itBottle, itPortf}, "Нет!", nullptr, Rule::Say},

    {itMel, {itShoko}, "Кто ж её потом есть-то будет?", nullptr, Rule::Say},
    {itMel, {itTriapka}, "И что получится?", nullptr, Rule::Say},
    {itMel, {itZachetka}, "Мел мне в зачётке ни к чему.", nullptr, Rule::Say},
    {itMel, {itDengi}, "Хочешь испортить и то и другое?", nullptr, Rule::Say},
    {itMel, {itBilet, itList}, "Мелом по бумаге?", nullptr, Rule::Say},
    {itMel, {itRuchka, itShpora}, "А смысл?", nullptr, Rule::Say},
    {itMel, {itBottle}, "Пиво будет невкусным.", nullptr, Rule::Say},
    {itMel, {itPortf}, "Нет!", nullptr, Rule::Say},

    {itZachetka, {itShoko}, "Пачкать зачётку?!", nullptr, Rule::Say},
    {itZachetka, {itTriapka}, "Портить зачётку?!", nullptr, Rule::Say},
    {itZachetka, {itMel}, "А смысл?", nullptr, Rule::Say},
    {itZachetka, {itDengi}, nullptr, nullptr, Rule::Bribe},
    {itZachetka, {itBilet}, "Билет в зачётке ни к чему", nullptr, Rule::Say},
    {itZachetka, {itList}, "Листок в зачётке совсем ни к чему", nullptr, Rule::Say},
    {itZachetka, {itRuchka}, "Пусть лучше здесь препод распишется", nullptr, Rule::Say},
    {itZachetka, {itShpora}, "Шпора в зачётке не нужна", nullptr, Rule::Say},
    {itZachetka, {itBottle}, "Один мой приятель облил зачётку пивом", "А я не хочу!!!", Rule::Say},
    {itZachetka, {itPortf}, "Нет!", nullptr, Rule::Say},

    {itDengi, {kDefault}, "Не стоит!", nullptr, Rule::Say},
    {itDengi, {itZachetka}, "Не стоит!", nullptr, Rule::Bribe},
    {itDengi, {itRuchka}, "Я на деньгах не рисую!", nullptr, Rule::Say},
    {itDengi, {itBottle}, "Их потом нигде не примут!", nullptr, Rule::Say},

    {itBilet, {kDefault}, "Не стоит", nullptr, Rule::Say},
    {itBilet, {itShoko, itBottle}, "Я потом задание не пойму.", nullptr, Rule::Say},
    {itBilet, {itMel}, "Мелом по бумаге?!", nullptr, Rule::Say},
    {itBilet, {itRuchka}, "Мне нечего к этому добавить.", nullptr, Rule::Say},

    {itList, {kDefault}, "Нет!", nullptr, Rule::Say},
    {itList, {itShoko}, "Не буду я пачкать листок!", nullptr, Rule::Say},
    {itList, {itMel}, "Мелом по бумаге?!", nullptr, Rule::Say},
    {itList, {itBottle}, "Испортить хочешь?", nullptr, Rule::Say},
    {itList, {itRuchka}, "Нет!", nullptr, Rule::Writing},

    {itRuchka, {itShoko, itTriapka, itMel}, "Ничего не понимаю!", nullptr, Rule::Say},
    {itRuchka, {itZachetka}, "Пусть лучше здесь препод распишется.", nullptr, Rule::Say},
    {itRuchka, {itDengi, itPortf}, "Нет!", nullptr, Rule::Say},
    {itRuchka, {itBilet}, "Мне нечего добавить.", nullptr, Rule::Say},
    {itRuchka, {itList}, nullptr, nullptr, Rule::Writing},
    {itRuchka, {itShpora}, "Здесь уже написано всё,что нужно.", nullptr, Rule::Say},
    {itRuchka, {itBottle}, "Как вы это себе представляете?", nullptr, Rule::Say},

    {itShpora, {kDefault}, "Нет!", nullptr, Rule::Say},
    {itShpora, {itShoko}, "Шпору измазать шоколадом?", "Оригинально", Rule::Say},
    {itShpora, {itMel}, "Мелом по бумаге?!", nullptr, Rule::Say},
    {itShpora, {itRuchka}, "Здесь уже написано всё,что нужно.", nullptr, Rule::Say},
    {itShpora, {itBottle}, "Да? А как я по ней сдавать буду?", nullptr, Rule::Say},

    {itBottle, {kDefault}, "Нет!", nullptr, Rule::Say},
    {itBottle, {itShoko}, "А смысл?", nullptr, Rule::Say},
    {itBottle, {itDengi}, "Их потом не примут.", nullptr, Rule::Say},
    {itBottle, {itBilet, itList, itShpora}, nullptr, nullptr, Rule::EmptyLine},

    // The chocolate held over the briefcase never gets here: the click leaves it in the hand.
    {itPortf, {kDefault}, "Нет!", nullptr, Rule::Say},
    {itPortf, {itShpora}, "Уберём подальше", nullptr, Rule::PutAway},
};

const Combination* findCombination(int clicked, int held) {
    const Combination* fallback = nullptr;
    for (const Combination& c : kCombinations) {
        if (c.clicked != clicked) continue;
        for (int h : c.held) {
            if (h > 0 && h == held) return &c;
            if (h == kDefault) fallback = &c;
        }
    }
    return fallback;
}

// Money into the open record book.
void bribe(TForm1& f) {
    GameState& s = f.state;
    if (s.zachetkaClosed) {
        f.say("Так не делается");
        return;
    }
    f.zachetka->loadPicture("pict\\ico2.ico");
    f.zachetka->hint = "Взятка в виде зачётки";
    f.dengi->loadPicture("pict\\ico1.ico");
    s.bribeInZachetka = true;
}

// The pen on the answer sheet: the task is written once the player has understood it at the desk.
void writeTask(TForm1& f) {
    GameState& s = f.state;
    if (s.testStage < stDesk) {
        f.say("Не время ещё.Вот сяду за стол...");
    } else if (!s.taskUnderstood) {
        f.say("Я даже не знаю о чём писать");
    } else if (!s.listTaskWritten) {
        s.taskUnderstood = false;
        s.listTaskWritten = true;
        f.say("Так уже хоть что-то");
        f.list->loadPicture("pict\\ico7.ico");
        f.list->hint = "Задание написано.Уже пол дела!";
    }
}

}  // namespace

void TForm1::combine(int target, int held) {
    const Combination* c = findCombination(target, held);
    if (!c) return;
    if (c->line1 && c->line2)
        say(c->line1, c->line2);
    else if (c->line1)
        say(c->line1);
    switch (c->rule) {
    case Rule::Say:
        break;
    case Rule::Bribe:
        bribe(*this);
        break;
    case Rule::Writing:
        writeTask(*this);
        break;
    case Rule::EmptyLine:
        Label1->setCaption("");
        break;
    case Rule::PutAway:
        state.shporaFound = true;
        shpora->hide();
        break;
    }
}
