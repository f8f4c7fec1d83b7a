// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's activation: one fixed sequence that runs whenever control comes back to the
// main window, and acts on what happened in the window that held it.
#include "core/game.h"
#include "shell/main_menu.h"

void TForm1::FormActivate() {
    core::GameState& s = state;
    labelsToFront();

    if (s.loadRequested) {
        s.loadRequested = false;
        loadExecute();
        return;
    }
    if (s.musicStartPending && s.musicOn) startCorridorMusic();
    if (s.firstActivationPending) {
        s.firstActivationPending = false;
        s.musicStartPending = true;
    }

    s.stripBottomClicked = false;
    s.curPerson = 0;
    s.heldItem = 0;
    s.offeredItem = 0;

    if (epilogueConversations()) return;
    if (windows.Form5->markPictureShown) {
        epilogueSetUp();
        return;
    }
    if (s.stripEnding) {
        s.stripEnding = false;
        return;
    }

    cardRematchMessage();
    if (s.testStage == core::stCorridor) Timer2->stop();
    Timer4->stop();
    Timer5->stop();
    if (!s.startMenuShown) windows.Form5->show();
    if (s.startMenuShown && testConversations()) return;
    if (preparationConversation()) return;
    if (poorStudentConversations()) return;
    if (cardChallenge()) return;

    data3Rule();
    s.scriptName.clear();
    s.heldItem = 0;
    s.offeredItem = 0;
    s.startMenuShown = true;
}
