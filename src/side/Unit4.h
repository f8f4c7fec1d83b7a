// The hidden options window, opened by the code typed in the main window, with the walkthrough.
#pragma once

#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm4 : public ui::Form {
public:
    TForm4(ui::App& app, Windows& windows);

    Windows& windows;

    ui::Component* BitBtn1;

    void BitBtn1Click();
};
