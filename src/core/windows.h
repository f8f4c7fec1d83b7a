// SPDX-License-Identifier: GPL-3.0-or-later
// The five windows of the game, created in this order: Form1, Form2, Form3, Form5, Form4.
#pragma once

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

struct Windows {
    TForm1* Form1 = nullptr;  // the main window (unit game)
    TForm2* Form2 = nullptr;  // the conversation window
    TForm3* Form3 = nullptr;  // the card game
    TForm4* Form4 = nullptr;  // the hidden options
    TForm5* Form5 = nullptr;  // the main menu, results and endings
};
