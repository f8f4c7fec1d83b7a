// SPDX-License-Identifier: GPL-3.0-or-later
// Look at a room fixture or an inventory item.
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

namespace {

using Act = void (*)(TForm1&);

// One object and its answer. The lambdas in the table capture nothing, so they convert to plain
// function pointers, and all they need comes through the form.
struct LookRow {
    int object;
    Act act;
};

// The ticket in hand: drawn anew at the professor's table, understood (or not) at the desk.
void lookBilet(TForm1& f) {
    GameState& s = f.state;
    if (s.testStage == stClassroom) {
        // Cleared before the draw, so that an ordinary or easy ticket drawn after a scary one does
        // not leave the flag set.
        s.scaryTicket = false;
        f.backend().randomize();
        // Gives 1 to 3, the numbers in the table below; the two must change together.
        const int draw = f.backend().random(3) + 1;
        // Each draw moves the running mark by its own amount, accepted or not.
        static const struct {
            int draw;
            int markChange;
            const char* name;
            bool scary;
        } tickets[] = {
            {1, -1, N_("Очень страшный билет"), true},
            {2, 0, N_("Обычный билет"), false},
            {3, +2, N_("Ура! Халява."), false},
        };
        // The changes add up over repeated looks: drawing 1 and then 3 moves gradeMark by -1 + 2 =
        // +1.
        for (const auto& t : tickets) {
            if (t.draw != draw) continue;
            s.gradeMark += t.markChange;
            // The translated name stays on the ticket as its hint, and the message below reads it
            // from there.
            f.bilet->hint = tr(t.name);
            if (t.scary) s.scaryTicket = true;
        }
        f.say(f.bilet->hint);
        // The message timer stays stopped while the player makes up his mind.
        if (f.app.confirm(tr("Согласен ?"))) {
            s.ticketAccepted = true;
            f.say(tr("Кстати, чемоданчик свой оставьте вот здесь"));
        }
        return;
    }
    // In the remaining stages a look at the ticket says nothing.
    if (s.testStage == stDesk || s.testStage == stOutside) {
        // useShpora sets shporaRead when the crib sheet is read unobserved at the desk, or
        // outside. Until then each look only records the remark.
        if (!s.shporaRead) {
            s.taskNotUnderstoodRemark = true;
            f.say(tr("Ни хрена не понимаю"));
        } else {
            // taskUnderstood also changes what using the pen answers. The remark flag is taken
            // back, so an earlier failed look leaves no trace.
            s.taskUnderstood = true;
            s.taskNotUnderstoodRemark = false;
            f.say(tr("Теперь я вроде врубился в задание"));
        }
    }
}

// Most answers read the component's hint at the moment of the look, so a hint changed by another
// action shows at once: after wiping the board the rag is named as dirty. An object without a row,
// such as 0, gets no answer.
const LookRow kLookRows[] = {
    {itShoko, [](TForm1& f) { f.say(tr("Плитка шоколада")); }},
    {itTriapka,
     [](TForm1& f) { f.say(f.triapka->hint, f.state.triapkaDirty ? tr("Ну очень грязная") : tr("Тряпка как тряпка")); }},
    {itMel, [](TForm1& f) { f.say(f.mel->hint, tr("Мел как мел")); }},
    {itZachetka,
     [](TForm1& f) {
         if (f.state.bribeInZachetka)
             f.say(f.zachetka->hint, tr("Взятка как взятка"));
         else
             f.say(f.zachetka->hint);
     }},
    {itDengi, [](TForm1& f) { f.say(f.dengi->hint, tr("По-видимому , баксы")); }},
    {itBilet, lookBilet},
    {itList, [](TForm1& f) { f.say(f.list->hint); }},
    {itRuchka, [](TForm1& f) { f.say(f.ruchka->hint); }},
    {itShpora,
     [](TForm1& f) {
         if (f.state.testStage == stDesk)
             f.say(f.shpora->hint, tr("Главное, чтобы не заметил"));
         else
             f.say(f.shpora->hint);
     }},
    {itBottle, [](TForm1& f) { f.say(f.bottle->hint, tr("Студенческое."), tr("Свежее.")); }},
    {itPortf, [](TForm1& f) { f.say(tr("Дома не насмотрелся?")); }},
    {obBilet, [](TForm1& f) { f.say(f.bil1->hint); }},
    {obDoor, [](TForm1& f) { f.say(f.door->hint); }},
    {obDoska, [](TForm1& f) { f.say(f.doska->hint, tr("А на ней какие-то формулы")); }},
    {obDosugol, [](TForm1& f) { f.say(f.dosugol->hint, tr("Здесь есть немного"), tr("Свободного места")); }},
    {obDvercor, [](TForm1& f) { f.say(f.dvercor->hint); }},
    {obDvercor2, [](TForm1& f) { f.say(f.dvercor->hint); }},
    {obMelondoska, [](TForm1& f) { f.say(ui::fill(tr("Лежит %s"), {f.melondoska->hint}), tr("Очень плохо лежит!")); }},
    {obMelfront, [](TForm1& f) { f.say(ui::fill(tr("Лежит %s"), {f.melondoska->hint}), tr("Очень плохо лежит!")); }},
    {obPk,
     [](TForm1& f) {
         // The crib sheet is on the cabinet every time one looks.
         f.say(f.pk->hint, tr("А на нём шпаргалка"), tr("Она мне пригодится"));
         // Throwing the sheet away or having it taken by the professor only hides it, so this look
         // brings it back.
         f.shpora->show();
         f.state.shporaFound = true;
     }},
    {obTriapkafront, [](TForm1& f) { f.say(f.triapkaondoska->hint); }},
    {obTriapkaondoska, [](TForm1& f) { f.say(f.triapkaondoska->hint); }},
    {obWindos, [](TForm1& f) { f.say(f.windos->hint); }},
    {obZachetkamy, [](TForm1& f) { f.say(f.zachetkamy->hint); }},
    {obPoster, [](TForm1& f) { f.say(tr("Да. Клёво! Мне б домой такой же")); }},
    {obPosterd, [](TForm1& f) { f.say(tr("Какой отвратительный постер!")); }},
    {obLestn, [](TForm1& f) { f.say(f.lestn->hint, tr("Где-то там ,наверху, предстоит"), tr("сдавать экзамен.")); }},
};

}  // namespace

// Messages are stopped and the status cleared before the action, because a one-line answer would
// otherwise leave the second and third lines of an older one standing. The timer is armed only
// after the action, which may wait in the ticket's question.
void TForm1::N6Click() {
    stopMessages();
    clearStatus();
    for (const LookRow& row : kLookRows) {
        if (row.object != state.curObject) continue;
        row.act(*this);
        break;
    }
    arm();
    // Cleared last, since the search above compares against it.
    state.curObject = 0;
}
