// SPDX-License-Identifier: GPL-3.0-or-later
// The interaction frame: verbs, the pointer modes, the common click dispatch that every clickable
// picture follows, the status line, the keyboard and the exit button.
#include "core/game.h"
#include "side/hidden_options.h"
#include "ui/language.h"

using ui::tr;

using ui::MouseButton;
using namespace core;

// ---- The status line ----

void TForm1::say(const std::string& t1) { Label1->setCaption(t1); }

// Label3 keeps its old text, just as the one-text form leaves Label2 and Label3 alone. A caller
// that follows a longer message with a shorter one must clear the rest itself if it should go.
void TForm1::say(const std::string& t1, const std::string& t2) {
    Label1->setCaption(t1);
    Label2->setCaption(t2);
}

void TForm1::say(const std::string& t1, const std::string& t2, const std::string& t3) {
    Label1->setCaption(t1);
    Label2->setCaption(t2);
    Label3->setCaption(t3);
}

// Uses the three-text form because the shorter ones would leave old lines standing.
void TForm1::clearStatus() { say("", "", ""); }

// Needed again after another picture is brought to the front, as Timer4Timer does with prepod, or
// the picture could cover the status text.
void TForm1::labelsToFront() {
    Label1->bringToFront();
    Label2->bringToFront();
    Label3->bringToFront();
}

// ---- The pointer slot ----

void TForm1::loadPointerFile(const std::string& cursorFile) {
    // A cursor that cannot be read is reported and leaves the slot without a picture: the game goes
    // on with the default pointer in that mode.
    if (!backend().loadPointer(cursorFile)) backend().errorReport(cursorFile);
}

// Loads the cursor and also switches the program pointer on or off by the result, whereas
// loadPointerFile only fills the slot.
void TForm1::setPointer(const std::string& cursorFile) {
    if (backend().loadPointer(cursorFile)) {
        backend().setProgramPointer(true);
    } else {
        backend().errorReport(cursorFile);
        backend().setProgramPointer(false);
    }
}

// Changes the pointer only. cursorMode is separate, so callers that end a mode reset it
// themselves.
void TForm1::pointerDefault() { backend().setProgramPointer(false); }

// ---- Verbs ----

void TForm1::chooseVerb(int mode) {
    // cursorMode holds either a verb or the id of the item in the hand; the click handlers take
    // values above 100 for verbs.
    state.cursorMode = mode;
    switch (mode) {
    case cmLook:
        // In strip mode the eye is loaded over the ordinary look pointer.
        if (state.stripMode) {
            loadPointerFile("Pict\\CR_VIEW.cur");
            setPointer("Pict\\eye.cur");
        } else {
            setPointer("Pict\\CR_VIEW.cur");
        }
        break;
    case cmUse:
        setPointer("Pict\\CR_USE.cur");
        break;
    case cmThrow:
        setPointer("Pict\\CR_drop.cur");
        break;
    case cmTalk:
        setPointer("Pict\\CR_TALK.cur");
        break;
    }
    // Choosing a verb also puts away an item in the hand and forgets the last target, so the verb
    // acts only on what is clicked next.
    state.curObject = 0;
    state.curPerson = 0;
    state.heldItem = 0;
    state.offeredItem = 0;
}

// ---- The busy condition ----

bool TForm1::busy(Busy form) const {
    // Tells cancelStep whether running messages must be left alone. With ticketAccepted as the
    // only flag set, Busy::Short gives false and Busy::Full gives true; Busy::None is false in
    // every state.
    if (form == Busy::None) return false;
    const GameState& s = state;
    bool b = s.enteringRoom || s.testOver || s.testStage == stOver || s.otlichnikGoesIn || s.devka1GoesIn ||
             s.drawTalkDue;
    if (form == Busy::Full) b = b || s.ticketAccepted;
    return b;
}

// Being busy only spares the messages from stopMessages; the status line, pointer and mode are
// reset either way. heldItem and offeredItem stay set here, and the next click clears them because
// it finds cursorMode at cmNone.
void TForm1::cancelStep(Busy busyForm) {
    if (!busy(busyForm)) stopMessages();
    clearStatus();
    pointerDefault();
    state.cursorMode = cmNone;
}

// Runs the pending verb on whatever the click set: Look, then Use, then Throw, each if it is (still)
// the pending one; Talk does nothing for things.
static void runVerbOnThing(TForm1& f) {
    if (f.state.cursorMode == cmLook) f.N6Click();
    if (f.state.cursorMode == cmUse) f.N5Click();
    if (f.state.cursorMode == cmThrow) f.N7Click();
}

// ---- Room objects ----

void TForm1::roomObjectDispatch(const ObjectRule& rule, MouseButton button, int ticket) {
    // Handles a click in a fixed order: drop leftovers, record the target, cancel on the right
    // button, run a pending verb, then do the plain action or apply the held item. curObject is
    // set early because the handlers called below work on it.
    GameState& s = state;
    if (s.cursorMode == cmNone) {
        s.offeredItem = 0;
        s.heldItem = 0;
    }
    s.curObject = rule.id;
    if (button == MouseButton::Right) cancelStep(rule.busy);
    if (s.cursorMode > 100 && button == MouseButton::Left) {
        runVerbOnThing(*this);
        return;
    }
    // Stored only after a pending verb has returned, so using a verb on a ticket leaves
    // ticketChoice as it was. Other objects pass 0 and do not touch it.
    if (ticket) s.ticketChoice = ticket;
    // A right click gets here too: with an empty hand it cancels the mode and then still performs
    // the plain action.
    if (s.heldItem == 0) {
        if (rule.plain == Plain::Use) N5Click();
        if (rule.plain == Plain::Take) N9Click();
        return;
    }
    if (s.heldItem > 0 && button == MouseButton::Left) {
        pointerDefault();
        s.cursorMode = cmNone;
        // Done before the handler runs, so a handler whose rule sets this finds curObject already
        // 0. The held item reaches it as an argument, and heldItem itself is emptied only
        // afterwards.
        if (rule.clearObjectOnApply) s.curObject = 0;
        stopMessages();
        if (rule.apply) (this->*rule.apply)(s.heldItem);
        s.heldItem = 0;
        arm();
    }
}

void TForm1::lestnMouseDown(MouseButton button) {
    GameState& s = state;
    if (s.cursorMode == cmNone) {
        s.offeredItem = 0;
        s.heldItem = 0;
    }
    s.curObject = obLestn;
    // Busy::None means a right click on the stairs stops the messages in every state.
    if (button == MouseButton::Right) cancelStep(Busy::None);
    if (s.cursorMode > 100 && button == MouseButton::Left) {
        runVerbOnThing(*this);
        return;
    }
    if (s.heldItem == 0) {
        N5Click();
        return;
    }
    if (button == MouseButton::Left) {
        // An item held over the stairs is not applied and the player stays downstairs: the hand
        // takes the chocolate instead, without its pointer. Without the chocolate in the inventory
        // the hand is simply emptied, so that no item the player does not carry can be offered.
        const int inHand = has(itShoko) ? int(itShoko) : 0;
        // All three fields must agree. If cursorMode were cmNone, the next click on a person would
        // clear offeredItem before the chocolate could be offered.
        s.cursorMode = inHand;
        s.offeredItem = inHand;
        s.heldItem = inHand;
        pointerDefault();
    }
}

void TForm1::fuckoffMouseDown(MouseButton button, int x, int y) {
    GameState& s = state;
    if (s.cursorMode == cmNone) {
        s.offeredItem = 0;
        s.heldItem = 0;
    }
    if (button == MouseButton::Right) {
        cancelStep(Busy::Full);
        // x and y are relative to the picture, so its absolute position is added: a picture at
        // (200, 150) clicked at (10, 5) opens the menu at (210, 155).
        PopupMenu2->popup(fuckoff->absLeft() + x, fuckoff->absTop() + y);  // at the pointer
    }
}

// ---- Inventory items ----

void TForm1::itemMouseDown(int id, MouseButton button) {
    // The first click takes an item into the hand, a click on another item combines the two, and a
    // click on the same item puts it back. Taking it also turns cursorMode into the item's id,
    // which keeps the next click from treating the hand as empty.
    GameState& s = state;
    const Busy busyForm = (id == itRuchka || id == itShpora || id == itBottle) ? Busy::Short : Busy::Full;
    if (s.cursorMode == cmNone) {
        s.heldItem = 0;
        s.offeredItem = 0;
    }
    s.curObject = id;
    if (button == MouseButton::Right) cancelStep(busyForm);
    if (s.cursorMode > 100 && button == MouseButton::Left) {
        runVerbOnThing(*this);
        return;
    }
    // The right button always ends here, even with an item in the hand: cancelStep resets the
    // mode, then the clicked item replaces the one held.
    if (s.heldItem <= 0 || button != MouseButton::Left) {
        s.cursorMode = id;
        loadPointerFile(itemCursorFile(id));
        // Two copies are kept because they serve different targets: objects and other items read
        // heldItem, while personMouseDown zeroes heldItem and reads offeredItem.
        s.offeredItem = id;
        s.heldItem = id;
        backend().setProgramPointer(true);
        return;
    }
    const int held = s.heldItem;
    if (id == itPortf) {
        if (held == itShoko) {
            // The chocolate stays in the hand: the next click on a person still offers it.
            s.heldItem = 0;
            return;
        }
        // Only the second and third lines are blanked, so a one-text message that follows does not
        // stand above old ones.
        Label2->setCaption("");
        Label3->setCaption("");
    }
    pointerDefault();
    s.cursorMode = cmNone;
    // The item is put back without combining, and messages already running are not stopped.
    if (held == id) {
        s.heldItem = 0;
        s.offeredItem = 0;
        return;
    }
    stopMessages();
    // The clicked item comes first and the held one second. heldItem is still set during the call.
    combine(id, held);
    s.heldItem = 0;
    arm();
}

// Names the cursor for an item in its present state. The default comes from the id, so id 7 gives
// Pict\7.cur, and the cases below replace it where the item's look has changed.
std::string TForm1::itemCursorFile(int id) const {
    const GameState& s = state;
    std::string file = "Pict\\" + std::to_string(id) + ".cur";
    switch (id) {
    case itMel:
        if (s.melUsed) file = "pict\\12.cur";
        break;
    case itZachetka:
        if (!s.zachetkaClosed) file = "Pict\\13.cur";
        break;
    case itDengi:
        if (s.bribeInZachetka) file = "Pict\\15.cur";
        break;
    case itList:
        // The order matters, as the last true test wins: a written task with the help of psDevka2
        // gives 17, and the help of psOtlichnik2 gives 18 whatever the other two flags say.
        if (s.listTaskWritten) file = "Pict\\16.cur";
        if (s.listByDevka2) file = "Pict\\17.cur";
        if (s.listByOtlichnik2) file = "Pict\\18.cur";
        break;
    case itPortf:
        if (!s.portfClosed) file = "Pict\\19.cur";
        break;
    }
    return file;
}

// ---- Persons ----

void TForm1::personMouseDown(int id, MouseButton button, int x, int y) {
    GameState& s = state;
    const bool professor = id == psPrepod;
    const bool poorStudent = id == psDvoechnik || id == psDvoechnik2;
    if (s.cursorMode == cmNone) {
        s.offeredItem = 0;
        if (!professor) s.heldItem = 0;
    }
    if (id == psDevka1) stripReveal(x, y);
    // Both pictures of the poor student are wired with psDvoechnik; the stage, not the picture,
    // decides which id the handlers see.
    s.curPerson = poorStudent ? (s.testStage == stOver ? psDvoechnik2 : psDvoechnik) : id;
    s.heldItem = 0;
    if (button == MouseButton::Right)
        cancelStep(professor ? Busy::Full : id == psBoy ? Busy::None : Busy::Short);
    // Persons answer to all four verbs, Talk included. The return keeps a verb click from also
    // offering an item.
    if (s.cursorMode > 100 && button == MouseButton::Left) {
        if (s.cursorMode == cmLook) N4Click();
        if (s.cursorMode == cmUse) N5Click();
        if (s.cursorMode == cmThrow) N7Click();
        if (s.cursorMode == cmTalk) N1Click();
        return;
    }
    // Comes after the verbs, so testEnded affects only the offering of items; verbs go by
    // testStage alone.
    if (poorStudent && s.testEnded) s.curPerson = psDvoechnik2;
    if (s.offeredItem == 0 || button != MouseButton::Left) return;
    pointerDefault();
    s.cursorMode = cmNone;
    if (professor) stopMessages();
    // When personReaction returns false, the clean-up and arm are skipped. cursorMode is already
    // cmNone, so the next click clears offeredItem anyway.
    if (!personReaction(s.curPerson, s.offeredItem)) return;
    s.offeredItem = 0;
    if (professor) s.heldItem = 0;
    arm();
}

// ---- The background ----

void TForm1::backgroundDispatch(MouseButton button) {
    // A left click on the background keeps a verb or an item in the hand, while a right click
    // drops both. Unlike cancelStep, it leaves the status line and the messages alone.
    GameState& s = state;
    if (s.cursorMode == cmNone) {
        s.offeredItem = 0;
        s.heldItem = 0;
    }
    if (button == MouseButton::Right) {
        pointerDefault();
        s.cursorMode = cmNone;
        s.heldItem = 0;
        s.offeredItem = 0;
    }
}

// ---- Keyboard and the exit button ----

void TForm1::exitQuestion() {
    if (app.confirm(tr("Выйти из игры?"))) app.quit();
}

void TForm1::keyPress(const std::string& ch) {
    GameState& s = state;
    if (ch == "\x1b") {
        exitQuestion();
        return;
    }
    const std::string& code = s.optionsCode;
    const size_t pos = size_t(s.codeMatchPos);
    // codeMatchPos counts from 1, and the range test guards the index pos - 1. A key that arrives
    // as more than one byte cannot match.
    if (pos >= 1 && pos <= code.size() && ch.size() == 1 && ch[0] == code[pos - 1]) {
        s.typedCode += ch;
        ++s.codeMatchPos;
    } else {
        // The key that broke the match is not tried again as a first character: for a code "ab",
        // typing "aab" fails, because the second "a" resets the match and "b" is then compared
        // with "a".
        s.codeMatchPos = 1;
        s.typedCode.clear();
    }
    if (s.typedCode == code) {
        // Both are reset so that the code can be typed again after Form4 has been used.
        s.typedCode.clear();
        s.codeMatchPos = 1;
        windows.Form4->show();
        setEnabled(false);
    }
}

// ---- Wiring the pictures to their handlers ----

void TForm1::wireHandlers() {
    for (ui::Component* verb : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) verb->handPointer = false;
    SpeedButton1->onClick = [this] { chooseVerb(cmLook); };
    SpeedButton2->onClick = [this] { chooseVerb(cmUse); };
    SpeedButton3->onClick = [this] { chooseVerb(cmTalk); };
    SpeedButton4->onClick = [this] { chooseVerb(cmThrow); };
    Shape1->onMouseDown = [this](MouseButton, int, int) { exitQuestion(); };
    gohome->onMouseDown = [this](MouseButton, int, int) { gohomeClick(); };
    gohome2->onMouseDown = [this](MouseButton, int, int) { gohomeClick(); };

    Timer1->onTimer = [this] { Timer1Timer(); };
    Timer2->onTimer = [this] { Timer2Timer(); };
    Timer3->onTimer = [this] { Timer3Timer(); };
    Timer4->onTimer = [this] { Timer4Timer(); };
    Timer5->onTimer = [this] { Timer5Timer(); };
    Timer6->onTimer = [this] { Timer6Timer(); };
    Timer7->onTimer = [this] { Timer7Timer(); };

    for (ui::Component* bg : {corr, Image, mainscreen, Panel1})
        bg->onMouseDown = [this](MouseButton b, int, int) { backgroundDispatch(b); };

    // Relies on the item ids being consecutive from itShoko to itPortf. Each handler captures its
    // own copy of id.
    for (int id = itShoko; id <= itPortf; ++id)
        item(id)->onMouseDown = [this, id](MouseButton b, int, int) { itemMouseDown(id, b); };

    // Room objects: id, plain action, busy check, curObject cleared when an item is applied.
    using F = TForm1;
    // Static because the handlers below keep pointers to these rules and run long after this
    // function has returned.
    static const std::pair<const char*, ObjectRule> objects[] = {
        {"door", {obDoor, Plain::Use, Busy::Short, true, &F::doorApply}},
        {"doska", {obDoska, Plain::Use, Busy::Full, true, &F::doskaApply}},
        {"dosugol", {obDosugol, Plain::Use, Busy::Full, true, &F::dosugolApply}},
        {"dvercor", {obDvercor, Plain::Use, Busy::Short, true, &F::dvercorApply}},
        {"dvercor2", {obDvercor2, Plain::Use, Busy::Short, true, &F::dvercor2Apply}},
        {"melondoska", {obMelondoska, Plain::Take, Busy::Full, true, &F::melondoskaApply}},
        {"triapkaondoska", {obTriapkaondoska, Plain::Take, Busy::Full, true, &F::triapkaondoskaApply}},
        {"poster", {obPoster, Plain::Take, Busy::Full, true, &F::posterApply}},
        {"posterd", {obPosterd, Plain::Take, Busy::Full, true, &F::posterdApply}},
        {"pk", {obPk, Plain::Use, Busy::Short, true, &F::pkApply}},
        {"triapkafront", {obTriapkafront, Plain::Take, Busy::Short, true, &F::triapkafrontApply}},
        {"windos", {obWindos, Plain::Take, Busy::Full, false, &F::windosApply}},
        {"zachetkamy", {obZachetkamy, Plain::Take, Busy::Full, false, &F::zachetkamyApply}},
        {"melfront", {obMelfront, Plain::Take, Busy::Short, false, &F::melfrontApply}},
    };
    for (const auto& [name, rule] : objects) {
        // Points into the static table, so no rule is copied. find is dereferenced at once, so
        // each name in the table must belong to an existing component.
        const ObjectRule* r = &rule;
        find(name)->onMouseDown = [this, r](MouseButton b, int, int) { roomObjectDispatch(*r, b); };
    }
    static const ObjectRule ticketRule{obBilet, Plain::Take, Busy::Full, false, &F::bilApply};
    int which = 1;
    for (ui::Component* ticket : {bil1, bil2, bil3}) {
        // Copied for each ticket, so bil1, bil2 and bil3 pass 1, 2 and 3 as ticketChoice;
        // capturing which by reference would outlive it.
        const int n = which++;
        ticket->onMouseDown = [this, n](MouseButton b, int, int) { roomObjectDispatch(ticketRule, b, n); };
    }
    lestn->onMouseDown = [this](MouseButton b, int, int) { lestnMouseDown(b); };
    fuckoff->onMouseDown = [this](MouseButton b, int x, int y) { fuckoffMouseDown(b, x, y); };

    // Persons.
    const std::pair<ui::Component*, int> persons[] = {
        {prepod, psPrepod},       {devka1, psDevka1},       {devka3, psDevka1},         {breast, psDevka1},
        {legleft, psDevka1},      {legright, psDevka1},     {otlichnik, psOtlichnik},   {devka2, psDevka2},
        {otlichnik2, psOtlichnik2}, {dvoechnik, psDvoechnik}, {dvoechnik2, psDvoechnik}, {prepod2, psPrepod2},
        {boy, psBoy},
    };
    for (const auto& [picture, id] : persons) {
        // The id is copied, so this table, unlike the object rules, need not be static. The click
        // position is passed on because stripReveal uses it for the pictures wired to psDevka1.
        const int person = id;
        picture->onMouseDown = [this, person](MouseButton b, int x, int y) { personMouseDown(person, b, x, y); };
    }
    bottom->onMouseDown = [this](MouseButton b, int x, int y) { bottomMouseDown(b, x, y); };
    bottom2->onMouseDown = [this](MouseButton b, int x, int y) { bottom2MouseDown(b, x, y); };
}
