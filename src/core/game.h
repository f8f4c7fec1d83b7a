// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the scene, the bottom strip, the game state and every handler of the game
// proper. Its handlers are spread over the subsystem folders (core, actions, items, conversations).
#pragma once

#include <string>

#include "core/state.h"
#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm1 : public ui::Form {
public:
    TForm1(ui::App& app, Windows& windows);

    Windows& windows;
    core::GameState state;

    // ---- Components (stacking order is set up in the constructor) ----
    // Strip-mode overlays of the girl.
    ui::Component *devka3, *legright, *legleft, *bottom2, *bottom, *breast;
    // Backgrounds.
    ui::Component *mainscreen, *Image, *corr;
    // Things and people of the classroom and the upper corridor.
    ui::Component *melfront, *fuckoff, *door, *melondoska, *prepod, *triapkaondoska, *dosugol, *doska, *bil1, *bil2,
        *bil3, *triapkafront, *zachetkamy, *otlichnik2, *devka2, *windos, *dvoechnik, *dvercor, *pk, *otlichnik,
        *devka1, *doorc, *prepod2;
    ui::Component *dvercor2, *dzyn, *dvoechnik2, *poster, *posterd;
    // The status line, the strip, the go-home labels.
    ui::Component *Label1, *Label2, *Label3;
    ui::Component *Bevel1, *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *Shape1;
    ui::Component *gohome, *gohome2;
    // The ground-floor corridor.
    ui::Component *lestn, *boy;
    // The inventory panel and its eleven items (Tag = item id).
    ui::Component* Panel1;
    ui::Component *shoko, *triapka, *mel, *zachetka, *dengi, *bilet, *list, *ruchka, *shpora, *bottle, *portf;

    ui::Timer *Timer1, *Timer2, *Timer3, *Timer4, *Timer5, *Timer6, *Timer7;
    ui::Menu *PopupMenu1, *PopupMenu2;

    // The inventory item picture for an id 1..11 (null otherwise).
    ui::Component* item(int id) const;
    // True while the item is in the inventory (its picture is visible).
    bool has(int id) const;
    // The girl's strip-mode overlays.
    void hideStripOverlays();

    // ---- The interaction frame ----
    enum class Busy { Full, Short, None };
    enum class Plain { Use, Take, Nothing };
    // One room object handler's place in the common click dispatch.
    struct ObjectRule {
        int id;
        Plain plain;
        Busy busy;
        bool clearObjectOnApply;  // step 6 also sets curObject to 0
        void (TForm1::*apply)(int heldItem);  // the handler's reply to an item applied to it
    };
    void chooseVerb(int mode);
    bool busy(Busy form) const;
    void roomObjectDispatch(const ObjectRule& rule, ui::MouseButton button, int ticket = 0);
    void backgroundDispatch(ui::MouseButton button);
    // The right-click cancel step.
    void cancelStep(Busy busyForm);

    // Status line and message timer.
    void say(const std::string& t1);
    void say(const std::string& t1, const std::string& t2);
    void say(const std::string& t1, const std::string& t2, const std::string& t3);
    void clearStatus();
    void arm() { Timer1->start(); }
    void stopMessages() { Timer1->stop(); }
    void labelsToFront();

    // The pointer slot: load a cursor file and make it the program-wide pointer; back to default.
    void setPointer(const std::string& cursorFile);
    void pointerDefault();
    // Loads a cursor into the slot without changing which pointer the program shows.
    void loadPointerFile(const std::string& cursorFile);

    void keyPress(const std::string& character) override;
    void exitQuestion();

    // ---- Scenes and music ----
    void layoutCheck();
    void switchTrack(const std::string& file, int interval);
    void startCorridorMusic();
    std::string musicFile;  // the file open in the music player, empty when none
    // The window's picture seen from the desk stands for the board (its hint says which, in the
    // player's language).
    void windosShows(bool board);
    bool windosIsBoard = false;
    void Timer7Timer();
    void gohomeClick();
    void moveUpstairs();

    // ---- Activation and timed events ----
    void FormActivate() override;
    void Timer1Timer();
    void answerSceneSwitch();  // steps 2..6 of the answering-scene switch (after the pointer reset)
    void deskSceneSwitch();
    void endOfTest();

    // ---- Saved games ----
    void saveExecute();
    void loadExecute();
    void offerSave() { saveExecute(); }
    void loadSavedGame() { loadExecute(); }

    // ---- Verbs ----
    void N1Click();  // Talk to a person
    void N4Click();  // Look at a person
    void N5Click();  // Use
    void N6Click();  // Look at a thing
    void N7Click();  // Throw
    void N8Click();  // Give
    void N9Click();  // Take

    // ---- Conversation outcomes, at their places in FormActivate ----
    bool epilogueConversations();  // step 6; true: keep
    void epilogueSetUp();          // step 7, after the mark picture
    void cardRematchMessage();     // step 8.1
    bool testConversations();      // table A; true: keep
    bool preparationConversation();// table B; true: keep
    bool poorStudentConversations();  // table C; true: keep
    bool cardChallenge();          // table D; true: keep
    void data3Rule();              // the start of the closing step
    void startConversation(const std::string& script, const std::string& portrait);

    // ---- Test clocks ----
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void Timer6Timer();

    // ---- Mouse handlers ----
    // Inventory items: the item dispatch.
    void itemMouseDown(int id, ui::MouseButton button);
    // The cursor file shown while an item is picked up, for its present state.
    std::string itemCursorFile(int id) const;
    // An item applied to another item: the combination table; `target` is the item clicked.
    void combine(int target, int held);
    // Persons: the person dispatch. x, y: the pointer within the clicked picture.
    void personMouseDown(int id, ui::MouseButton button, int x = 0, int y = 0);
    // The person's reaction to the offered item; false for a row that ends by stopping (the
    // dispatch then neither clears offeredItem nor arms the message timer).
    bool personReaction(int person, int item);
    // The strip-mode reveal of the girl in the corridor, before her dispatch goes on.
    void stripReveal(int x, int y);
    void bottomMouseDown(ui::MouseButton button, int x, int y);
    void bottom2MouseDown(ui::MouseButton button, int x, int y);
    // Room objects: doors and stairs.
    void lestnMouseDown(ui::MouseButton button);
    void dvercorApply(int held);
    void dvercor2Apply(int held);
    void doorApply(int held);
    // Room fixtures.
    void bilMouseDown(int which, ui::MouseButton button);
    void fuckoffMouseDown(ui::MouseButton button, int x, int y);
    void doskaApply(int held);
    void dosugolApply(int held);
    void melondoskaApply(int held);
    void pkApply(int held);
    void triapkafrontApply(int held);
    void windosApply(int held);
    void zachetkamyApply(int held);
    void melfrontApply(int held);
    void triapkaondoskaApply(int held);
    void posterApply(int held);
    void posterdApply(int held);
    void bilApply(int held);

private:
    void createComponents();
    void wireHandlers();
};
