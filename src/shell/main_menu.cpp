// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu window: its layout, its show handler and the buttons NEW, LOAD, OPTIONS, HELP
// and EXIT. The result and ending steps of the same window are in results.cpp.
#include "shell/main_menu.h"

#include "core/game.h"
#include "shell/help_texts.h"
#include "ui/language.h"

using ui::tr;

using ui::Kind;

namespace {
const char* const kNext = N_(">>Дальше>>");
// Both the caption and the state of Button2: Button2Click compares the caption with this text to
// tell whether the next click opens the rules or turns a page.
const char* const kHelp = "HELP";
}  // namespace

// Builds every control once; the handlers afterwards only show, hide, refill and reorder them. All
// pictures except Image3 fill the same 353 x 312 area, so a step that wants one seen has to show
// it and also bring it to the front.
TForm5::TForm5(ui::App& app, Windows& windows) : ui::Form(app, "Form5", 353, 371), windows(windows) {
    borderless = true;
    stayOnTop = true;
    followsMain = true;

    auto picture = [this](const std::string& name, int l, int t, int w, int h) {
        ui::Component& c = add(name, Kind::Image, l, t, w, h);
        c.designPicture = name;
        c.picture = "design";
        c.visible = false;
        c.hourglass = true;
        return &c;
    };
    Image1 = picture("Image1", 0, 0, 353, 312);
    Image1->visible = true;
    Image1->hourglass = false;
    Image0 = picture("Image0", 0, 0, 353, 312);
    Image0->hourglass = false;
    Image2 = picture("Image2", 0, 0, 353, 312);
    Image3 = picture("Image3", 90, 117, 77, 66);
    Image4 = picture("Image4", 0, 0, 353, 312);
    Image5 = picture("Image5", 0, 0, 353, 312);
    Image6 = picture("Image6", 0, 0, 353, 312);
    Image7 = picture("Image7", 0, 0, 353, 312);
    Image8 = picture("Image8", 0, 0, 353, 312);
    Image9 = picture("Image9", 0, 0, 353, 312);
    Image10 = picture("Image10", 0, 0, 353, 312);
    Image11 = picture("Image11", 0, 0, 353, 312);
    Image12 = picture("Image12", 0, 0, 353, 312);
    Image13 = picture("Image13", 0, 0, 353, 312);
    Image13->hourglass = false;

    // The title column and Memo2 share the width: 8 + 128 = 136 is where Memo2 starts, and 136 +
    // 217 = 353 is the window's right edge. Changing one of these numbers means changing the
    // others.
    Label1 = &add("Label1", Kind::Label, 8, 110, 128, 24);
    Label1->font = {"Sans", 20, true, false, ui::colors::fuchsia};
    Label1->transparent = true;
    Label1->autoSizeText = false;  // a title wider than the room left of the description is set narrower
    Label1->visible = false;

    Memo1 = &add("Memo1", Kind::Memo, 0, 0, 353, 312);
    Memo1->readOnly = true;
    Memo1->visible = false;
    Memo1->color = ui::colors::white;
    Memo2 = &add("Memo2", Kind::Memo, 136, 0, 217, 312);
    Memo2->readOnly = true;
    Memo2->wordWrap = true;
    Memo2->visible = false;
    Memo2->color = ui::colors::white;

    Panel1 = &add("Panel1", Kind::Panel, 0, 312, 353, 59);
    auto button = [this](const std::string& name, const std::string& text, int l, int t, int w, int h,
                         ui::Component* parent) {
        ui::Component& c = add(name, Kind::Button, l, t, w, h, parent);
        c.setCaption(text);
        return &c;
    };
    Button5 = button("Button5", "LOAD", 88, 8, 65, 41, Panel1);
    Button4 = button("Button4", "OPTIONS", 160, 8, 57, 41, Panel1);
    Button3 = button("Button3", "EXIT", 288, 8, 57, 41, Panel1);
    // NEW and HELP are not children of Panel1, so their top is measured from the window: 312 for
    // the panel plus 8 inside it gives 320, level with the other three buttons. Staying outside
    // lets the ending steps treat them apart from the panel.
    Button1 = button("Button1", "NEW", 8, 320, 73, 41, nullptr);
    Button1->font = {"URW Chancery L", 27, false, true, ui::colors::black};
    Button2 = button("Button2", kHelp, 224, 320, 57, 41, nullptr);

    // Panel2 covers rows 0 to 144 and Panel3 goes on from 144, so that together they hide the
    // whole picture area while the options are open.
    Panel2 = &add("Panel2", Kind::Panel, 0, 0, 353, 145);
    Panel2->color = ui::colors::teal;
    Panel2->visible = false;
    GroupBox1 = &add("GroupBox1", Kind::GroupBox, 96, 24, 161, 97, Panel2);
    GroupBox1->setCaption(tr("<Музыка>"));
    GroupBox1->color = ui::colors::teal;
    RadioButton1 = &add("RadioButton1", Kind::RadioButton, 24, 32, 113, 17, GroupBox1);
    RadioButton1->setCaption(tr("Вкл"));
    RadioButton1->checked = true;
    RadioButton2 = &add("RadioButton2", Kind::RadioButton, 24, 60, 113, 17, GroupBox1);
    RadioButton2->setCaption(tr("Выкл"));

    Panel3 = &add("Panel3", Kind::Panel, 0, 144, 353, 169);
    Panel3->color = ui::colors::teal;
    Panel3->visible = false;
    // The subtitles choice is part of the design but hidden and without effect.
    GroupBox2 = &add("GroupBox2", Kind::GroupBox, 96, 32, 161, 97, Panel3);
    GroupBox2->setCaption(tr("<Титры>"));
    GroupBox2->visible = false;
    RadioButton3 = &add("RadioButton3", Kind::RadioButton, 24, 32, 113, 17, GroupBox2);
    RadioButton3->setCaption(tr("Вкл"));
    RadioButton3->checked = true;
    RadioButton4 = &add("RadioButton4", Kind::RadioButton, 24, 60, 113, 17, GroupBox2);
    RadioButton4->setCaption(tr("Выкл"));

    // The menu itself needs no timer. endingSteps starts Timer1 to leave an ending picture and
    // Timer2 for the picture show; stripEndingStep uses Timer2 as well.
    Timer1 = &addTimer("Timer1", 5000, false);
    Timer2 = &addTimer("Timer2", 5000, false);

    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    Button3->onClick = [this] { Button3Click(); };
    Button4->onClick = [this] { Button4Click(); };
    Button5->onClick = [this] { Button5Click(); };
    // The choice is written straight into the game state, with no confirming step. The explicit
    // this-> is required: plain "windows" would name the constructor's parameter, which the lambda
    // does not capture.
    RadioButton1->onClick = [this] { this->windows.Form1->state.musicOn = true; };
    RadioButton2->onClick = [this] { this->windows.Form1->state.musicOn = false; };
    Timer1->onTimer = [this] { Timer1Timer(); };
    Timer2->onTimer = [this] { Timer2Timer(); };

    centerOnScreen();
}

// Serves both the first menu and the later endings, chosen by the flags in the game state. The
// strip ending takes its own step and returns early, so it neither minimizes nor disables the main
// window. Otherwise the counters are reset and endingSteps runs; while no flag is set that does
// nothing and the plain menu remains.
void TForm5::FormShow() {
    TForm1& f1 = *windows.Form1;
    // LOAD needs a saved game: a readable "save.sav" whose first line is not empty.
    auto saved = backend().readFile("save.sav");
    // Without a line break find_first_of gives npos and substr takes the whole file. A missing
    // file, an empty one and one that begins with a line break all end up as an empty first line.
    const std::string firstLine = saved ? saved->substr(0, saved->find_first_of("\r\n")) : std::string();
    if (firstLine.empty()) Button5->enabled = false;
    backend().randomize();
    if (f1.state.stripEnding) {
        stripEndingStep();
        return;
    }
    // Timer2Timer counts up before it chooses a picture, so starting from 1 makes slide 2 the
    // first one shown.
    slideNumber = 1;
    // The odd results 1, 3, 5, 7 and 9 out of 0 to 9 show Image0 over the title picture, which is
    // half of the draws.
    if (backend().random(10) % 2 == 1) Image0->show();
    f1.minimize();
    f1.setEnabled(false);
    menuFinished = false;
    markPictureShown = false;
    // Has to come after the resets above, because it may set markPictureShown again for
    // Timer1Timer to read.
    endingSteps();
}

// Has two roles, told apart by menuFinished: after the results it quits the program, before that
// it clears the menu away and hands control to the main window, undoing the minimizing and
// disabling done in FormShow. EXIT, OPTIONS and LOAD are hidden for good, since the window returns
// only for endings.
void TForm5::Button1Click() {
    Image0->hide();
    Image0->sendToBack();
    Panel2->hide();
    Panel3->hide();
    if (menuFinished) {
        app.quit();
        return;
    }
    TForm1& f1 = *windows.Form1;
    Memo2->alignRight = false;
    Image1->hide();
    Label1->hide();
    Memo2->hide();
    // The rules text goes too: lying above every picture, it would cover the ending pictures this
    // window shows later.
    Memo1->hide();
    f1.restore();
    hide();
    Button3->hide();
    Button4->hide();
    Button5->hide();
    Image0->hide();
    f1.setEnabled(true);
}

// Loads nothing itself. The request is stored before Button1Click restores and enables the main
// window, so it is already in place when the game takes over.
void TForm5::Button5Click() {
    windows.Form1->state.loadRequested = true;
    Button1Click();
}

// There is no closing button here; NEW, LOAD and HELP each hide both panels again.
void TForm5::Button4Click() {
    Panel2->show();
    Panel2->bringToFront();
    Panel3->show();
    Panel3->bringToFront();
}

// Steps through a cycle of five clicks: the first shows the rules and sets helpPage to 0, the next
// four show pages 0 to 3. Page 3 puts the HELP caption back, so a sixth click starts again with
// the rules.
void TForm5::Button2Click() {
    Panel2->hide();
    Panel3->hide();
    if (menuFinished) return;
    // The pages follow the rules text while the button is not HELP (its caption is never translated).
    if (Button2->caption() != kHelp) {
        const int page = helpPage;
        // Guards the index into the four-element array below.
        if (page < 0 || page > 3) return;
        const shell::HelpPage p = shell::helpPages()[size_t(page)];
        if (page == 0) {
            // Page 0 changes the layout from the rules to portrait, title and description. Pages 1
            // to 3 only replace the contents and rely on this having been done.
            Memo1->hide();
            Label1->show();
            Label1->setCaption(p.title);
            Image1->loadPicture(p.portrait);
            Image1->bringToFront();
            // The title is written over the portrait, not hidden under it.
            Label1->bringToFront();
            Image0->hide();
            Memo2->show();
            Memo2->bringToFront();
            Memo2->alignRight = true;
            Memo2->setText(p.description);
        } else {
            Image1->loadPicture(p.portrait);
            Label1->setCaption(p.title);
            Memo2->setText(p.description);
            if (page == 3) Button2->setCaption(kHelp);
        }
        ++helpPage;
        return;
    }
    Memo1->show();
    Memo1->lines = shell::rulesText();
    // After a full round helpPage stands at 4, so it must return to 0 here or the next page click
    // would be ignored.
    helpPage = 0;
    Label1->hide();
    Memo2->hide();
    Memo2->alignRight = false;
    Button2->setCaption(tr(kNext));
}

void TForm5::Button3Click() { app.quit(); }
