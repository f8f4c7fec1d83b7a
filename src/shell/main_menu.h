// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu window: title, NEW, LOAD, OPTIONS, HELP, EXIT; later the result picture, the
// endings, the results and the picture show.
#pragma once

#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm5 : public ui::Form {
public:
    TForm5(ui::App& app, Windows& windows);

    Windows& windows;

    ui::Component *Image0, *Image1, *Image2, *Image3, *Image4, *Image5, *Image6, *Image7, *Image8, *Image9, *Image10,
        *Image11, *Image12, *Image13;
    ui::Component *Memo1, *Memo2, *Label1;
    ui::Component *Panel1, *Button1, *Button2, *Button3, *Button4, *Button5;
    ui::Component *Panel2, *Panel3, *GroupBox1, *RadioButton1, *RadioButton2, *GroupBox2, *RadioButton3, *RadioButton4;
    ui::Timer *Timer1, *Timer2;

    int helpPage = 0;
    bool menuFinished = false;
    int slideNumber = 0;
    bool markPictureShown = false;

    void FormShow() override;
    void Button1Click();  // NEW (at the very end "OK")
    void Button2Click();  // HELP
    void Button3Click();  // EXIT
    void Button4Click();  // OPTIONS
    void Button5Click();  // LOAD

    // The result and ending steps of the show handler, the strip-mode step, and the two timers.
    void endingSteps();
    void stripEndingStep();
    void Timer1Timer();
    void Timer2Timer();
};
