/*
 * Builds a window with one "begin" button and two timers; no handler is connected, and the four
 * defined here do nothing.
 */
#include "side/Unit1.h"

TForm3::TForm3(ui::App& app, Windows& windows) : ui::Form(app, "Form3", 417, 290), windows(windows) {
    Button1 = &add("Button1", ui::Kind::Button, 8, 250, 75, 25);
    Button1->setCaption("begin");
    Timer1 = &addTimer("Timer1", 5000, false);
    Timer2 = &addTimer("Timer2", 15, false);
}

void TForm3::new1Click() {}
void TForm3::Action1Execute() {}
void TForm3::Timer1Timer() {}
void TForm3::Timer2Timer() {}
