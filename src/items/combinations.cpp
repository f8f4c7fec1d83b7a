// SPDX-License-Identifier: GPL-3.0-or-later
// One inventory item applied to another: almost always a remark of the player; the money goes into
// the record book as a bribe, the pen writes the task onto the answer sheet, and the crib sheet is
// put away into the briefcase.
#include <array>

#include "core/game.h"
#include "ui/language.h"

using ui::tr;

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
    {itShoko, {itTriapka}, N_("Кто ж её потом есть-то будет?"), nullptr, Rule::Say},
    {itShoko, {itMel}, N_("Так она испортится!"), nullptr, Rule::Say},
    {itShoko, {itZachetka}, N_("Портить зачётку?!Ни за что!"), nullptr, Rule::Say},
    {itShoko, {itDengi, itBilet, itList}, N_("Хочешь испортить и то и другое?"), nullptr, Rule::Say},
    {itShoko, {itRuchka}, N_("А смысл?"), nullptr, Rule::Say},
    {itShoko, {itShpora}, N_("Шпору спрятать в шоколад?"), N_("Оригинально"), Rule::Say},
    {itShoko, {itBottle, itPortf}, N_("Нет!"), nullptr, Rule::Say},

    {itTriapka, {itShoko}, N_("Кто ж её потом есть-то будет?"), nullptr, Rule::Say},
    {itTriapka, {itMel}, N_("И что получится?"), nullptr, Rule::Say},
    {itTriapka, {itZachetka}, N_("Портить зачётку?!Ни за что!"), nullptr, Rule::Say},
    {itTriapka, {itDengi, itBilet, itList}, N_("Хочешь испортить и то и другое?"), nullptr, Rule::Say},
    {itTriapka, {itRuchka, itShpora}, N_("А смысл?"), nullptr, Rule::Say},
    {itTriapka, {itBottle, itPortf}, N_("Нет!"), nullptr, Rule::Say},

    {itMel, {itShoko}, N_("Кто ж её потом есть-то будет?"), nullptr, Rule::Say},
    {itMel, {itTriapka}, N_("И что получится?"), nullptr, Rule::Say},
    {itMel, {itZachetka}, N_("Мел мне в зачётке ни к чему."), nullptr, Rule::Say},
    {itMel, {itDengi}, N_("Хочешь испортить и то и другое?"), nullptr, Rule::Say},
    {itMel, {itBilet, itList}, N_("Мелом по бумаге?"), nullptr, Rule::Say},
    {itMel, {itRuchka, itShpora}, N_("А смысл?"), nullptr, Rule::Say},
    {itMel, {itBottle}, N_("Пиво будет невкусным."), nullptr, Rule::Say},
    {itMel, {itPortf}, N_("Нет!"), nullptr, Rule::Say},

    {itZachetka, {itShoko}, N_("Пачкать зачётку?!"), nullptr, Rule::Say},
    {itZachetka, {itTriapka}, N_("Портить зачётку?!"), nullptr, Rule::Say},
    {itZachetka, {itMel}, N_("А смысл?"), nullptr, Rule::Say},
    {itZachetka, {itDengi}, nullptr, nullptr, Rule::Bribe},
    {itZachetka, {itBilet}, N_("Билет в зачётке ни к чему"), nullptr, Rule::Say},
    {itZachetka, {itList}, N_("Листок в зачётке совсем ни к чему"), nullptr, Rule::Say},
    {itZachetka, {itRuchka}, N_("Пусть лучше здесь препод распишется"), nullptr, Rule::Say},
    {itZachetka, {itShpora}, N_("Шпора в зачётке не нужна"), nullptr, Rule::Say},
    {itZachetka, {itBottle}, N_("Один мой приятель облил зачётку пивом"), N_("А я не хочу!!!"), Rule::Say},
    {itZachetka, {itPortf}, N_("Нет!"), nullptr, Rule::Say},

    {itDengi, {kDefault}, N_("Не стоит!"), nullptr, Rule::Say},
    {itDengi, {itZachetka}, N_("Не стоит!"), nullptr, Rule::Bribe},
    {itDengi, {itRuchka}, N_("Я на деньгах не рисую!"), nullptr, Rule::Say},
    {itDengi, {itBottle}, N_("Их потом нигде не примут!"), nullptr, Rule::Say},

    {itBilet, {kDefault}, N_("Не стоит"), nullptr, Rule::Say},
    {itBilet, {itShoko, itBottle}, N_("Я потом задание не пойму."), nullptr, Rule::Say},
    {itBilet, {itMel}, N_("Мелом по бумаге?!"), nullptr, Rule::Say},
    {itBilet, {itRuchka}, N_("Мне нечего к этому добавить."), nullptr, Rule::Say},

    {itList, {kDefault}, N_("Нет!"), nullptr, Rule::Say},
    {itList, {itShoko}, N_("Не буду я пачкать листок!"), nullptr, Rule::Say},
    {itList, {itMel}, N_("Мелом по бумаге?!"), nullptr, Rule::Say},
    {itList, {itBottle}, N_("Испортить хочешь?"), nullptr, Rule::Say},
    {itList, {itRuchka}, N_("Нет!"), nullptr, Rule::Writing},

    {itRuchka, {itShoko, itTriapka, itMel}, N_("Ничего не понимаю!"), nullptr, Rule::Say},
    {itRuchka, {itZachetka}, N_("Пусть лучше здесь препод распишется."), nullptr, Rule::Say},
    {itRuchka, {itDengi, itPortf}, N_("Нет!"), nullptr, Rule::Say},
    {itRuchka, {itBilet}, N_("Мне нечего добавить."), nullptr, Rule::Say},
    {itRuchka, {itList}, nullptr, nullptr, Rule::Writing},
    {itRuchka, {itShpora}, N_("Здесь уже написано всё,что нужно."), nullptr, Rule::Say},
    {itRuchka, {itBottle}, N_("Как вы это себе представляете?"), nullptr, Rule::Say},

    {itShpora, {kDefault}, N_("Нет!"), nullptr, Rule::Say},
    {itShpora, {itShoko}, N_("Шпору измазать шоколадом?"), N_("Оригинально"), Rule::Say},
    {itShpora, {itMel}, N_("Мелом по бумаге?!"), nullptr, Rule::Say},
    {itShpora, {itRuchka}, N_("Здесь уже написано всё,что нужно."), nullptr, Rule::Say},
    {itShpora, {itBottle}, N_("Да? А как я по ней сдавать буду?"), nullptr, Rule::Say},

    {itBottle, {kDefault}, N_("Нет!"), nullptr, Rule::Say},
    {itBottle, {itShoko}, N_("А смысл?"), nullptr, Rule::Say},
    {itBottle, {itDengi}, N_("Их потом не примут."), nullptr, Rule::Say},
    {itBottle, {itBilet, itList, itShpora}, nullptr, nullptr, Rule::EmptyLine},

    // The chocolate held over the briefcase never gets here: the click leaves it in the hand.
    {itPortf, {kDefault}, N_("Нет!"), nullptr, Rule::Say},
    {itPortf, {itShpora}, N_("Уберём подальше"), nullptr, Rule::PutAway},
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
        f.say(tr("Так не делается"));
        return;
    }
    f.zachetka->loadPicture("pict\\ico2.ico");
    f.zachetka->hint = tr("Взятка в виде зачётки");
    f.dengi->loadPicture("pict\\ico1.ico");
    s.bribeInZachetka = true;
}

// The pen on the answer sheet: the task is written once the player has understood it at the desk.
void writeTask(TForm1& f) {
    GameState& s = f.state;
    if (s.testStage < stDesk) {
        f.say(tr("Не время ещё.Вот сяду за стол..."));
    } else if (!s.taskUnderstood) {
        f.say(tr("Я даже не знаю о чём писать"));
    } else if (!s.listTaskWritten) {
        s.taskUnderstood = false;
        s.listTaskWritten = true;
        f.say(tr("Так уже хоть что-то"));
        f.list->loadPicture("pict\\ico7.ico");
        f.list->hint = tr("Задание написано.Уже пол дела!");
    }
}

}  // namespace

void TForm1::combine(int target, int held) {
    const Combination* c = findCombination(target, held);
    if (!c) return;
    if (c->line1 && c->line2)
        say(tr(c->line1), tr(c->line2));
    else if (c->line1)
        say(tr(c->line1));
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
