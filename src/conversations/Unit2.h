// The conversation window: the other party's portrait and line, and three replies a node.
#pragma once

#include <string>

#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm2 : public ui::Form {
public:
    TForm2(ui::App& app, Windows& windows);

    Windows& windows;

    ui::Component *Image1, *Label1, *Panel1, *RadioButton1, *RadioButton2, *RadioButton3;

    // The conversation's own state.
    std::string scriptFile;  // the script's name as bound (the expanded scriptName)
    std::string scriptLine;
    std::string currentCode;
    std::string replyCode1, replyCode2, replyCode3;
    bool replyPending = false;
    bool refusalNoBribe = false;
    bool refusalTicketChanged = false;
    std::string notedCode;
    bool reply20Chosen = false;

    void FormShow() override;
    void Action1Execute();
};
