// SPDX-License-Identifier: GPL-3.0-or-later
// The game-state record: everything a game has achieved so far, owned by the main window for the
// whole run. One field per variable; the closing remarks are also reachable by index 1..14.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace core {

// The six-letter code that, typed in the main window, opens the hidden options. A cheat of the
// game, not a credential.
inline const std::string kOptionsCode = "vexlor";

// Item ids (the Tag of the inventory pictures).
enum Item { itShoko = 1, itTriapka, itMel, itZachetka, itDengi, itBilet, itList, itRuchka, itShpora, itBottle, itPortf };

// Room-object ids (curObject).
enum RoomObject {
    obBilet = 12, obDoor, obDoska, obDosugol, obDvercor, obDvercor2, obMelondoska, obPk, obTriapkafront, obWindos,
    obZachetkamy, obMelfront, obTriapkaondoska, obPoster, obPosterd, obLestn = 31
};

// Person ids (curPerson, the Tag of their pictures).
enum Person { psPrepod = 1, psDevka1, psOtlichnik, psDevka2, psOtlichnik2, psDvoechnik, psPrepod2, psDvoechnik2, psBoy };

// Pointer modes (cursorMode): 0 none, 1..11 the item picked up, then the four verbs.
enum CursorMode { cmNone = 0, cmLook = 101, cmUse = 102, cmThrow = 103, cmTalk = 104 };

// Test phases (testStage).
enum Stage { stCorridor = 0, stClassroom = 1, stDesk = 2, stAnswering = 3, stOutside = 4, stOver = 8 };

#define DRUVEN_STATE_FIELDS(X) \
    X(INT, curObject, 0) \
    X(INT, curPerson, 0) \
    X(INT, cursorMode, 0) \
    X(INT, heldItem, 0) \
    X(INT, offeredItem, 0) \
    X(INT, ticketChoice, 0) \
    X(INT, testStage, 0) \
    X(FLAG, enteringRoom, false) \
    X(FLAG, notYetEntered, true) \
    X(FLAG, timerTickSeen, false) \
    X(FLAG, otlichnikGoesIn, false) \
    X(FLAG, devka1GoesIn, false) \
    X(FLAG, cardRematch, false) \
    X(FLAG, drawTalkDue, false) \
    X(FLAG, ticketAccepted, false) \
    X(FLAG, answerScenePending, false) \
    X(FLAG, testOver, false) \
    X(FLAG, testEnded, false) \
    X(INT, gradeMark, 2) \
    X(INT, markCap, 5) \
    X(INT, testMark, 0) \
    X(INT, announcedMark, 2) \
    X(INT, claimedMark, 0) \
    X(FLAG, forcedFail, false) \
    X(FLAG, ticketChanged, false) \
    X(FLAG, scaryTicket, false) \
    X(FLAG, talkEnded55, false) \
    X(FLAG, portfClosed, true) \
    X(INT, portfItemsLeft, 4) \
    X(FLAG, zachetkaClosed, true) \
    X(FLAG, bribeInZachetka, false) \
    X(FLAG, ticketOffered, false) \
    X(FLAG, ticketReturned, false) \
    X(FLAG, melOnBoard, true) \
    X(FLAG, triapkaOnBoard, true) \
    X(FLAG, melUsed, false) \
    X(FLAG, triapkaDirty, false) \
    X(FLAG, wroteOnBoard, false) \
    X(FLAG, dosugolWritten, false) \
    X(FLAG, boardRewritten, false) \
    X(FLAG, shporaFound, false) \
    X(FLAG, shporaRead, false) \
    X(FLAG, taskUnderstood, false) \
    X(FLAG, listTaskWritten, false) \
    X(FLAG, listByDevka2, false) \
    X(FLAG, listByOtlichnik2, false) \
    X(FLAG, listHandedOver, false) \
    X(FLAG, listReady, false) \
    X(FLAG, listFilledOnce, false) \
    X(FLAG, beerBought, false) \
    X(FLAG, dvoechnikGotBeer, false) \
    X(FLAG, devkaGotShoko, false) \
    X(FLAG, portfThrownOut, false) \
    X(STR, scriptName, "") \
    X(STR, portraitName, "") \
    X(INT, talkResult, 0) \
    X(FLAG, boyTalkReady, true) \
    X(FLAG, boyTalk2Ready, false) \
    X(FLAG, devka1TalkReady, true) \
    X(FLAG, devka1Friendly, false) \
    X(FLAG, otlichnikDealOpen, true) \
    X(FLAG, otlichnikHelps, false) \
    X(FLAG, cardChallengeOn, false) \
    X(FLAG, cardGameWon, false) \
    X(INT, cardTriesLeft, 0) \
    X(FLAG, profGreetingDue, true) \
    X(FLAG, prepodWatching, false) \
    X(FLAG, firstProfLook, true) \
    X(INT, profLookCount, 0) \
    X(INT, chatWarnings, 0) \
    X(FLAG, otlichnik2TalkReady, true) \
    X(FLAG, devka2TalkReady, true) \
    X(FLAG, dvoechnikTalkReady, true) \
    X(FLAG, otlichnik2Talked, false) \
    X(FLAG, devka2Agreed, false) \
    X(FLAG, beerDealAgreed, false) \
    X(FLAG, girlSpecialReply, false) \
    X(FLAG, mayAskGoOut, true) \
    X(FLAG, mayAskCloseDoor, true) \
    X(FLAG, goOutAllowed, false) \
    X(FLAG, doorCloseAllowed, false) \
    X(FLAG, wentOut, false) \
    X(FLAG, doorClosed, false) \
    X(FLAG, girlEpilogueReady, true) \
    X(FLAG, otlichnikEpilogueReady, true) \
    X(FLAG, dvoechnikEpilogueReady, true) \
    X(FLAG, girlEpilogueTalked, false) \
    X(FLAG, otlichnikEpilogueTalked, false) \
    X(FLAG, dvoechnikEpilogueTalked, false) \
    X(FLAG, allEpilogueTalked, false) \
    X(FLAG, otlichnikLeft, false) \
    X(FLAG, dvoechnikLeft, false) \
    X(FLAG, girlLeft, false) \
    X(FLAG, goHomeOffered, false) \
    X(FLAG, wentHome, false) \
    X(FLAG, girlEnding, false) \
    X(FLAG, drinkEnding, false) \
    X(FLAG, noHelpEnding, false) \
    X(FLAG, drinkAgreed, false) \
    X(FLAG, stripEnding, false) \
    X(FLAG, musicOn, true) \
    X(FLAG, stripMode, false) \
    X(FLAG, alwaysFive, false) \
    X(FLAG, highlightWrongReplies, false) \
    X(FLAG, viewAllPictures, false) \
    X(FLAG, stripRevealOpen, true) \
    X(FLAG, stripBottomClicked, false) \
    X(FLAG, stripBottom2Clicked, false) \
    X(FLAG, firstActivationPending, true) \
    X(FLAG, startMenuShown, false) \
    X(FLAG, musicStartPending, false) \
    X(FLAG, loadRequested, false) \
    X(COUNTER, savePointCount, 0) \
    X(STR, optionsCode, kOptionsCode) \
    X(STR, typedCode, "") \
    X(INT, codeMatchPos, 1) \
    X(FLAG, corridorSilentRemark, true) \
    X(FLAG, shokoWastedRemark, false) \
    X(FLAG, cardTalkLostRemark, false) \
    X(FLAG, shporaCaughtRemark, false) \
    X(FLAG, firstTalkFailedRemark, false) \
    X(FLAG, noZachetkaRemark, false) \
    X(FLAG, bribeFailedRemark, false) \
    X(FLAG, ticketChangedRemark, false) \
    X(FLAG, taskNotUnderstoodRemark, false) \
    X(FLAG, boardWipedRemark, false) \
    X(FLAG, chatCaughtRemark, false) \
    X(FLAG, doorLeftOpenRemark, false) \
    X(FLAG, taskUnknownRemark, false) \
    X(FLAG, cannotStandUpRemark, false)

struct GameState {
#define FLAG bool
#define INT int
#define COUNTER std::uint8_t
#define STR std::string
#define X(type, name, start) type name = start;
    DRUVEN_STATE_FIELDS(X)
#undef X
#undef FLAG
#undef INT
#undef COUNTER
#undef STR

    // The closing-remark flags by their index 1..14; an index out of range reads false.
    bool remark(int index) const;
    void setRemark(int index, bool on);
};

// Reflection of the record, for the scenario runner and the monkey: every field by its name.
struct StateField {
    const char* name;
    std::variant<bool GameState::*, int GameState::*, std::uint8_t GameState::*, std::string GameState::*> member;
};
const std::vector<StateField>& stateFields();
const StateField* findStateField(const std::string& name);
// The value as text: true/false, a number, or a string in double quotes.
std::string stateValue(const GameState& state, const StateField& field);
// Sets a field from text in the same form; false when the text does not fit the field's kind.
bool setStateValue(GameState& state, const StateField& field, const std::string& value);

}  // namespace core
