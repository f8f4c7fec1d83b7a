// SPDX-License-Identifier: GPL-3.0-or-later
// Give marks an item to hand over; Take picks things up.
#include <algorithm>
#include <iterator>

#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

namespace {

// The item pointer of the verbs Take and Give: the item's own file, then every replacement whose
// condition holds, in this order (the last one that applies wins).
struct PointerRow {
    int item;
    const char* file;
    bool (*when)(const GameState&);  // null: the item's own file
};

// A new replacement must stand below its item's plain row, at the place its priority asks for.
// With bribeInZachetka set, itZachetka gets 14.cur whether it is open or closed, because that row
// comes after the one for 13.cur.
const PointerRow kHandPointers[] = {
    {itShoko, "pict\\1.cur", nullptr},
    {itTriapka, "pict\\2.cur", nullptr},
    {itMel, "pict\\3.cur", nullptr},
    {itMel, "pict\\12.cur", [](const GameState& s) { return s.melUsed; }},
    {itZachetka, "pict\\4.cur", nullptr},
    {itZachetka, "pict\\13.cur", [](const GameState& s) { return !s.zachetkaClosed; }},
    {itZachetka, "pict\\14.cur", [](const GameState& s) { return s.bribeInZachetka; }},
    {itDengi, "pict\\5.cur", nullptr},
    {itDengi, "pict\\15.cur", [](const GameState& s) { return s.bribeInZachetka || s.beerBought; }},
    {itBilet, "pict\\6.cur", nullptr},
    {itList, "pict\\7.cur", nullptr},
    {itList, "pict\\16.cur", [](const GameState& s) { return s.listTaskWritten; }},
    {itList, "pict\\17.cur", [](const GameState& s) { return s.listByDevka2; }},
    {itList, "pict\\18.cur", [](const GameState& s) { return s.listByOtlichnik2; }},
    {itRuchka, "pict\\8.cur", nullptr},
    {itShpora, "pict\\9.cur", nullptr},
    {itBottle, "pict\\10.cur", nullptr},
    {itPortf, "pict\\11.cur", nullptr},
    {itPortf, "pict\\19.cur", [](const GameState& s) { return !s.portfClosed; }},
};

// Walks the whole table without stopping at a match. For itList with listTaskWritten and
// listByDevka2 both set, file becomes 7.cur, then 16.cur, then 17.cur. An item that has no row
// gives an empty string.
std::string handPointerFile(const GameState& s, int item) {
    std::string file;
    for (const PointerRow& row : kHandPointers)
        if (row.item == item && (!row.when || row.when(s))) file = row.file;
    return file;
}

// Puts the item (1..11) on the pointer; for 0 the pointer shows whatever the slot was loaded with
// last.
void showHandPointer(TForm1& f, int item) {
    // The file is worked out from the state at this moment, so a pointer already shown does not
    // follow later changes until the item is taken or given again.
    if (item > 0) f.loadPointerFile(handPointerFile(f.state, item));
    f.backend().setProgramPointer(true);
}

// What cannot be taken, and why.
struct Refusal {
    int object;
    const char* line1;
    // Null for a one-line answer; sayRow tests it before translating.
    const char* line2;
};

// N9Click searches this by heldItem after its switch, so an object whose case sets heldItem to 0
// is not refused. An object without a row is not refused either. The texts are only marked here
// and go through tr when spoken.
const Refusal kTakeRefusals[] = {
    {itPortf, N_("Естественно, я возьму его с собой"), nullptr},
    {obDoor, N_("Никак"), nullptr},
    {obDvercor, N_("Никак"), nullptr},
    {obDvercor2, N_("Никак"), nullptr},
    {obDoska, N_("Кто мне её даст-то?"), nullptr},
    {obDosugol, N_("Чего-чего?"), nullptr},
    {obPk, N_("И зачем?"), nullptr},
    {obWindos, N_("Никак"), nullptr},
    {obZachetkamy, N_("Сейчас он мне её не даст"), nullptr},
    {obMelfront, N_("Теперь уж его не достать"), nullptr},
    {obPoster, N_("Не сейчас."), N_("Может, после экзамена.")},
    {obPosterd, N_("Поздно."), N_("Надо было всё таки раньше брать")},
};

// Only objects above itPortf are looked up here, because N8Click deals with the inventory items
// itself.
const Refusal kGiveAnswers[] = {
    {obBilet, N_("Я не препод, чтобы билеты раздавать"), nullptr},
    {obDoor, N_("Кому?"), nullptr},
    {obDvercor, N_("Кому?"), nullptr},
    {obDvercor2, N_("Кому?"), nullptr},
    {obWindos, N_("Кому?"), nullptr},
    {obDoska, N_("Она итак не моя"), nullptr},
    {obDosugol, N_("Лучше сам здесь напишу"), nullptr},
    {obMelondoska, N_("Его сначала взять надо!"), nullptr},
    {obMelfront, N_("Его сначала взять надо!"), nullptr},
    {obPk, N_("Кому он нужен? "), nullptr},
    {obTriapkafront, N_("Её сначала взять надо!"), nullptr},
    {obTriapkaondoska, N_("Её сначала взять надо!"), nullptr},
    {obZachetkamy, N_("Уже отдал"), nullptr},
    {obPoster, N_("Даже б если б у меня б такой бы был ,"), N_("  Всё равно не отдал бы никому")},
    {obPosterd, N_("Да пусть его берёт, кто хочет. Чего привязался!"), nullptr},
};

// Returns the first row for the object as a pointer into the static table, or null when there is
// none, so callers must test it.
const Refusal* findRow(const Refusal* begin, const Refusal* end, int object) {
    const Refusal* row = std::find_if(begin, end, [object](const Refusal& r) { return r.object == object; });
    return row == end ? nullptr : row;
}

void sayRow(TForm1& f, const Refusal& row) {
    if (row.line2)
        f.say(tr(row.line1), tr(row.line2));
    else
        f.say(tr(row.line1));
}

// Take: the ticket from the professor's table.
void takeTicket(TForm1& f) {
    GameState& s = f.state;
    // Either flag lets the ticket be taken. Without them the answer depends on whether a ticket is
    // already in hand: if not, the record book is asked for first; if so, a second ticket is
    // refused.
    if (s.ticketOffered || s.ticketReturned) {
        ui::Component* const tickets[] = {f.bil1, f.bil2, f.bil3};
        // ticketChoice counts from 1 and the array from 0, so choice 2 hides bil2 at index 1.
        // Outside 1 to 3 no table ticket is hidden, but the one in hand still appears.
        if (s.ticketChoice >= 1 && s.ticketChoice <= 3) tickets[s.ticketChoice - 1]->hide();
        f.bilet->show();
        f.Timer2->stop();
        s.ticketOffered = false;
    } else if (!f.bilet->visible) {
        f.arm();
        f.say(tr("Сначала зачётку"));
    } else {
        f.arm();
        f.say(tr("Хватит"), tr("На один бы ответить"));
    }
}

}  // namespace

void TForm1::N9Click() {
    GameState& s = state;
    // The object counts as held before anything is checked. The switch and the refusal below then
    // work on heldItem and set it back to 0 where nothing should stay on the pointer.
    s.heldItem = s.curObject;
    // Objects from obBilet up are not inventory items and have no row in kHandPointers.
    if (s.curObject < obBilet) showHandPointer(*this, s.curObject);

    switch (s.heldItem) {
    case obBilet:
        takeTicket(*this);
        break;
    case obMelondoska:
        mel->show();
        melondoska->hide();
        s.melOnBoard = false;
        // The chalk goes straight into the inventory, so it must not also count as held.
        s.heldItem = 0;
        break;
    case obTriapkafront:
        if (s.goOutAllowed || s.doorCloseAllowed) {
            // The rag seen from the desk is the one on the ledge: it leaves the ledge.
            triapkafront->hide();
            triapka->show();
            s.triapkaOnBoard = false;
        } else {
            say(tr("Вставать нельзя"));
            arm();
        }
        break;
    case obTriapkaondoska:
        triapkaondoska->hide();
        triapka->show();
        s.heldItem = 0;
        s.triapkaOnBoard = false;
        break;
    default:
        break;
    }

    // The briefcase is refused only in the corridor; the other refusals hold everywhere.
    const Refusal* refusal = nullptr;
    if (s.heldItem != itPortf || s.testStage == stCorridor)
        refusal = findRow(std::begin(kTakeRefusals), std::end(kTakeRefusals), s.heldItem);
    if (refusal) {
        // The pointer was already changed at the top, for the briefcase to 11.cur, so a refusal
        // has to put back the default and the cursor mode as well as the held and offered items.
        pointerDefault();
        s.cursorMode = cmNone;
        sayRow(*this, *refusal);
        stopMessages();
        arm();
        s.heldItem = 0;
        s.offeredItem = 0;
    }
    s.curObject = 0;
}

void TForm1::N8Click() {
    GameState& s = state;
    stopMessages();
    // Also true for 0, when no object is chosen: heldItem and offeredItem then both become 0 and
    // the pointer keeps its last file.
    if (s.curObject <= itPortf) {
        s.heldItem = s.curObject;
        showHandPointer(*this, s.curObject);
    }
    if (s.curObject <= itBottle) {
        s.offeredItem = s.curObject;
    } else if (s.curObject == itPortf) {
        if (s.testStage == stCorridor) {
            say(tr("Не отдам"));
            arm();
        } else {
            // The briefcase can be offered in any stage but the corridor. The offer is only
            // recorded here.
            s.offeredItem = itPortf;
        }
    } else {
        // An object without a row gets no text, but the timer is armed all the same.
        if (const Refusal* row = findRow(std::begin(kGiveAnswers), std::end(kGiveAnswers), s.curObject))
            sayRow(*this, *row);
        arm();
    }
    s.curObject = 0;
}
