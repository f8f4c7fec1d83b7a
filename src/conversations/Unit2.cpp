/*
 * Lays out a borderless window that stays on top: a picture at the left, a wrapped line of text,
 * and a panel of three radio buttons stacked 24 apart, whose clicks all lead to Action1Execute.
 */
#include "conversations/Unit2.h"

#include "core/game.h"

TForm2::TForm2(ui::App& app, Windows& windows) : ui::Form(app, "Form2", 576, 154), windows(windows) {
    borderless = true;
    stayOnTop = true;
    Image1 = &add("Image1", ui::Kind::Image, 8, 8, 137, 137);
    Label1 = &add("Label1", ui::Kind::Label, 152, 16, 417, 30);
    Label1->wordWrap = true;
    Panel1 = &add("Panel1", ui::Kind::Panel, 152, 48, 417, 97);
    int n = 0;
    for (ui::Component** r : {&RadioButton1, &RadioButton2, &RadioButton3}) {
        *r = &add("RadioButton" + std::to_string(n + 1), ui::Kind::RadioButton, 16, 16 + 24 * n, 345, 17, Panel1);
        (*r)->onClick = [this] { Action1Execute(); };
        ++n;
    }
}

void TForm2::FormShow() {}
void TForm2::Action1Execute() {}
