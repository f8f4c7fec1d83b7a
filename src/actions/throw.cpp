// SPDX-License-Identifier: GPL-3.0-or-later
// Throw an inventory item away, or at something. During the test a throw can hit the professor.
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

namespace {

using Act = void (*)(TForm1&);

// One object and what throwing it does. The action hides the thing and changes the state itself;
// N7Click only picks the row and tidies up afterwards.
struct ThrowRow {
    int object;
    Act act;
};

// The professor is in the room: before the ticket, at the desk, at the answer.
bool professorInReach(const GameState& s) {
    return s.testStage == stClassroom || s.testStage == stDesk || s.testStage == stAnswering;
}

// Overwrites the mark whatever was earned before: a running 5 becomes 2. It changes only the
// state, so the caller hides the thrown item and speaks the text.
void hitProfessor(GameState& s) {
    s.testOver = true;
    s.gradeMark = 2;
}

void throwTriapka(TForm1& f) {
    GameState& s = f.state;
    // The rag is gone in every case, hit or miss.
    f.triapka->hide();
    if (!professorInReach(s)) {
        f.say(tr("Вспомню дество."));
    } else if (s.triapkaDirty) {
        // Only a dirty rag hits, and it becomes dirty by wiping the board. A clean one misses even
        // with the professor in the room.
        f.say(tr("Ты чё в меня кинул, урод?"), tr("Вон отсюда !"));
        s.gradeMark = 2;
        s.testOver = true;
    } else {
        f.say(tr("Жаль , в препода не попал"));
    }
}

void throwMel(TForm1& f) {
    GameState& s = f.state;
    f.mel->hide();
    // Said first as the answer for a miss. If the chalk hits, the three lines below replace it.
    // Only chalk that has been used on the board hits.
    f.say(tr("Жаль. в препода не попал"));
    if (professorInReach(s) && s.melUsed) {
        f.say(tr("Ах ты гад"), tr("Ты же в меня попал"), tr("Вон отсюда"));
        hitProfessor(s);
    }
}

// The crib sheet, when the professor does not look (the last text that applies wins).
void throwShpora(TForm1& f) {
    GameState& s = f.state;
    // In the corridor with the sheet unread, the first and the last text both apply and the last
    // one stays. At the desk with the sheet read and the task not yet written, none applies and
    // the sheet goes without a word.
    if (!s.shporaRead) f.say(tr("Теперь доволен?"));
    if (s.listTaskWritten) f.say(tr("Давно пора от неё избавиться"));
    if (s.testStage == stCorridor) f.say(tr("Без неё справлюсь...Может быть."));
    f.shpora->hide();
}

void throwBottle(TForm1& f) {
    f.bottle->hide();
    // The bottle needs no further condition to hit. Out of the professor's reach it disappears
    // without a text.
    if (professorInReach(f.state)) {
        f.say(tr("Ты же в меня, гад, попал"));
        hitProfessor(f.state);
    }
}

void throwPortf(TForm1& f) {
    const GameState& s = f.state;
    f.say(s.testStage == stCorridor ? tr("А что дальше?") : tr("Куда ж я без него"));
    // This compares by the order of the stages, so adding or moving a stage can change when the
    // briefcase really goes. Up to and including stAnswering it is only talked about.
    if (s.testStage > stAnswering) f.portf->hide();
}

// An object without a row, such as obLestn, gets no text of its own, but N7Click still resets the
// selection.
const ThrowRow kThrowRows[] = {
    {itShoko,
     [](TForm1& f) {
         // Eating the chocolate sets the same flag. Thrown chocolate does not hit; the professor's
         // presence only changes the text.
         f.state.shokoWastedRemark = true;
         f.shoko->hide();
         f.say(professorInReach(f.state) ? tr("Жаль в препода не попал") : tr("Ничего глупее не придумал?"));
     }},
    {itTriapka, throwTriapka},
    {itMel, throwMel},
    {itZachetka,
     [](TForm1& f) {
         f.zachetka->hide();
         f.say(tr("На фиг она мне"));
     }},
    {itDengi,
     [](TForm1& f) {
         f.dengi->hide();
         f.say(tr("Эх, жаль, блин"));
     }},
    {itBilet, [](TForm1& f) { f.say(tr("Нельзя")); }},
    {itList,
     [](TForm1& f) {
         f.say(tr("Фиг с ним"));
         f.list->hide();
     }},
    {itRuchka,
     [](TForm1& f) {
         f.say(tr("Фиг с ней"));
         f.ruchka->hide();
     }},
    {itShpora, throwShpora},
    {itBottle, throwBottle},
    {itPortf, throwPortf},
    {obBilet, [](TForm1& f) { f.say(tr("Его сначала взять надо")); }},
    {obMelfront, [](TForm1& f) { f.say(tr("Его сначала взять надо")); }},
    {obDoor, [](TForm1& f) { f.say(tr("Шутник")); }},
    {obDvercor, [](TForm1& f) { f.say(tr("Шутник")); }},
    {obDvercor2, [](TForm1& f) { f.say(tr("Шутник")); }},
    {obWindos, [](TForm1& f) { f.say(tr("Шутник")); }},
    {obDoska, [](TForm1& f) { f.say(tr("Я чё, Шварценеггер?")); }},
    {obDosugol, [](TForm1& f) { f.say(tr("То есть как?")); }},
    {obMelondoska,
     [](TForm1& f) {
         // Thrown straight from the ledge: the chalk in the inventory is not shown, unlike when it
         // is taken. melOnBoard must be cleared with the picture so that the two agree.
         f.melondoska->hide();
         f.say(tr("Жаль в препода не попал"));
         f.state.melOnBoard = false;
     }},
    {obPk, [](TForm1& f) { f.say(tr("Да его не оторвать даже!")); }},
    {obTriapkafront, [](TForm1& f) { f.say(tr("Её сначала взять надо!")); }},
    {obZachetkamy, [](TForm1& f) { f.say(tr("Не дотянуться")); }},
    {obTriapkaondoska,
     [](TForm1& f) {
         // Both pictures of the rag are hidden, the one in hand and the one on the ledge.
         f.triapka->hide();
         f.triapkaondoska->hide();
         f.say(tr("Жаль , в препода не попал"));
         f.state.triapkaOnBoard = false;
     }},
    {obPoster, [](TForm1& f) { f.say(tr("Как это сделать?")); }},
    {obPosterd, [](TForm1& f) { f.say(tr("Такой постер и выкинуть не стыдно"), tr("Только руки пачкать неохота")); }},
};

}  // namespace

void TForm1::N7Click() {
    GameState& s = state;
    // Throw neither clears the status line nor stops the message timer first: each text replaces
    // only the line it names.
    if (s.curPerson > 0) {
        // The general answer comes first and a particular person's text then replaces it. For
        // psDevka2 that text also fills the second line.
        say(tr("Товарищей не кидаю!"));
        if (s.curPerson == psDevka1) say(tr("Какие-то странные мысли на экзамене."));
        if (s.curPerson == psDevka2) say(tr("Кинуть? Здесь?"), tr("На парту что ли?"));
        if (s.curPerson == psPrepod || s.curPerson == psPrepod2) say(tr("Неплохо бы его кнуть на пару штук..."));
    }

    if (s.curObject == itShpora && s.prepodWatching) {
        // Seen by the professor: it is not thrown, he takes it as if it had been used.
        s.curObject = itShpora;
        // N5Click runs useShpora, which at the desk takes one mark and hides the sheet. It also
        // arms the timer and clears curObject and curPerson, so returning here skips only the
        // reset of heldItem and offeredItem.
        N5Click();
        return;
    }
    for (const ThrowRow& row : kThrowRows) {
        if (row.object != s.curObject) continue;
        row.act(*this);
        break;
    }

    // Runs after the text is spoken: a timer left from an earlier message is stopped and a new one
    // armed for this text.
    stopMessages();
    arm();
    s.curObject = 0;
    s.curPerson = 0;
    // A thrown item must not stay on record as held or offered. This reset runs even when no row
    // matched.
    s.heldItem = 0;
    s.offeredItem = 0;
}
