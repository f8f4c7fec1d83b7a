/*
 * Builds a small window with an OK button; its click handler does nothing.
 */
#include "side/Unit4.h"

TForm4::TForm4(ui::App& app, Windows& windows) : ui::Form(app, "Form4", 300, 250), windows(windows) {
    BitBtn1 = &add("BitBtn1", ui::Kind::Button, 110, 210, 75, 25);
    BitBtn1->setCaption("OK");
}

void TForm4::BitBtn1Click() {}
