// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program.h"

Program::Program(ui::Backend& backend, int screenWidth, int screenHeight) : app(backend) {
    // Both sizes must be positive, otherwise neither is used. They are set before any window
    // exists because TForm5 centres itself in its constructor.
    if (screenWidth > 0 && screenHeight > 0) {
        app.screenWidth = screenWidth;
        app.screenHeight = screenHeight;
    }
    // Each window is entered in windows before the next is constructed, so handlers can reach the
    // others through it.
    form1_ = std::make_unique<TForm1>(app, windows);
    windows.Form1 = form1_.get();
    app.addForm(*form1_);
    form2_ = std::make_unique<TForm2>(app, windows);
    windows.Form2 = form2_.get();
    app.addForm(*form2_);
    form3_ = std::make_unique<TForm3>(app, windows);
    windows.Form3 = form3_.get();
    app.addForm(*form3_);
    form5_ = std::make_unique<TForm5>(app, windows);
    windows.Form5 = form5_.get();
    app.addForm(*form5_);
    form4_ = std::make_unique<TForm4>(app, windows);
    windows.Form4 = form4_.get();
    app.addForm(*form4_);
}
