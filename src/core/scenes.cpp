// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes and navigation: the layout check, the doors' and stairs' replies, the move upstairs,
// the go-home labels and the music.
#include "core/game.h"
#include "shell/main_menu.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

void TForm1::layoutCheck() {
    // Runs while the window is created, before the program runs: a picture that fails is reported
    // and the start-up goes on.
    try {
        mainscreen->loadPicture("pict\\pictc.jpg");
    } catch (const ui::FileError&) {
        return;
    }
    // The layout is fixed in pixels here and is never scaled; the check stays as a guard.
    if (mainscreen->height > 480 || mainscreen->width > 640)
        app.message(std::string("Error ") + "Crea" + "ting Picture! Set Videomode at least 640x480!");
    if (otlichnik->left > 545)
        app.message(std::string("Error ") + "Pain" + "ting Picture! Set Videomode at least 640x480!");
}

void TForm1::windosShows(bool board) {
    windosIsBoard = board;
    windos->hint = board ? tr("Доска") : tr("Окно");
}

void TForm1::dvercorApply(int) { say(tr("Зачем?")); }

void TForm1::dvercor2Apply(int held) {
    if (held == itBottle) {
        say(tr("Упс! Разбил..."));
        bottle->hide();
        return;
    }
    say(tr("Зачем?"));
}

void TForm1::doorApply(int held) {
    GameState& s = state;
    switch (held) {
    case itTriapka:
        if (!s.doorCloseAllowed) {
            say(tr("Вставать нельзя"));
        } else if (s.goOutAllowed) {
            say(tr("Неохота"));
        } else {
            // The door is closed with the rag.
            doorc->show();
            s.doorCloseAllowed = false;
            triapka->hide();
            say(tr("Прошла минута"));
            s.doorClosed = true;
            Timer6Timer();
            Timer5Timer();
        }
        break;
    case itMel:
    case itRuchka:
    case itBottle:
        item(held)->hide();
        say(tr("Ура! Попал! Прямо в дверь!"));
        break;
    default:
        say(tr("Так ничего не выйдет."));
    }
}

void TForm1::moveUpstairs() {
    labelsToFront();
    boy->hide();
    lestn->hide();
    corr->hide();
    mainscreen->show();
    devka1->show();
    otlichnik->show();
}

void TForm1::gohomeClick() {
    Timer2->stop();
    state.wentHome = true;
    windows.Form5->show();
    hide();
}

// ---- Music ----

void TForm1::switchTrack(const std::string& file, int interval) {
    if (!state.musicOn) return;
    Timer7->stop();
    Timer7->setInterval(interval);
    backend().midiStop();
    backend().midiClose();
    musicFile.clear();
    if (!backend().midiOpen(file)) app.fileError(file);
    musicFile = file;
    backend().midiPlay();
    Timer7->start();
}

void TForm1::startCorridorMusic() {
    if (!state.musicOn) return;
    Timer7->stop();
    state.musicStartPending = false;
    const std::string file = "music\\mus1.mid";
    backend().midiStop();
    backend().midiClose();
    musicFile.clear();
    if (!backend().midiOpen(file)) app.fileError(file);
    musicFile = file;
    backend().midiRewind();
    backend().midiPlay();
    Timer7->start();
}

void TForm1::Timer7Timer() {
    // The track loops with the period of the timer; before any track is open it does nothing.
    if (!state.musicOn || musicFile.empty()) return;
    backend().midiRewind();
    backend().midiPlay();
}
