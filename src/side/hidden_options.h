// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden options window, opened by the code typed in the main window: a guaranteed 5, the
// picture show, the walkthrough, the marking of wrong replies, strip mode, or nothing.
#pragma once

#include <string>
#include <vector>

#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm4 : public ui::Form {
public:
    TForm4(ui::App& app, Windows& windows);
    ~TForm4() override;

    Windows& windows;

    ui::Component *Label1, *RadioGroup1, *R1, *r2, *r3, *r4, *r5, *re, *Memo1;
    ui::Component *Panel1, *BitBtn1, *Panel2, *Image1, *Image2, *Image3, *Image4, *Image5;

    // The walkthrough pager.
    int nextPageMark = 1;
    int walkPage = 0;  // 0 none running, 1..5 the page the next press shows, 6 the end
    std::string walkPageText;
    std::string scratch;  // the private scratch file holding the converted walkthrough

    void FormShow() override;
    void R1Click();
    void BitBtn1Click();

    // The walkthrough file converted for paging: each line unscrambled, and every separator line
    // "~" replaced by the next page number counting from `firstMark`. Windows-1251 lines.
    static std::vector<std::string> convertWalkthrough(const std::string& stored, int& firstMark);
    // The lines of page `marker` of the converted text: those after the line that holds only the
    // marker, up to the end or a line of exactly one character. Empty when the marker is missing.
    static std::vector<std::string> pageLines(const std::string& converted, const std::string& marker);

private:
    void startWalkthrough();
    void showPage();
};
