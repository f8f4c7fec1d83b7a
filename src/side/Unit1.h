// The card game: the top student's memory game, played in its own window.
#pragma once

#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm3 : public ui::Form {
public:
    TForm3(ui::App& app, Windows& windows);

    Windows& windows;

    ui::Component* Button1;  // "begin": deals the next cards
    ui::Timer *Timer1, *Timer2;
    int finalScore = 0;

    void new1Click();       // a new game
    void Action1Execute();  // deal the next cards
    void Timer1Timer();
    void Timer2Timer();
};
