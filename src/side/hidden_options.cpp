// SPDX-License-Identifier: GPL-3.0-or-later
#include "side/hidden_options.h"

#include "core/game.h"
#include "shell/main_menu.h"
#include "side/walk_scramble.h"
#include "ui/text.h"
#include "ui/language.h"

using ui::tr;

using ui::Kind;

namespace {

const char* const kWalkFile = "data\\datas.dat";
// The name the error report gives the scratch file of the walkthrough.
const char* const kScratchName = "r.dat";
const char* const kNext = ">>NEXT>>";
const char* const kExit = "EXIT";
// Page numbers must stay below 10, because pageLines ends a page at a line of one character: a
// marker "10" would not end page 9.
constexpr int kLastPage = 5;

// Takes "\r\n", a lone "\r" and a lone "\n" as one break each. Blank lines inside are kept, but a
// break at the very end adds none: "a\r\n\r\nb\n" gives "a", "", "b".
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(bytes.substr(start));
            break;
        }
        out.push_back(bytes.substr(start, end - start));
        start = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

}  // namespace

TForm4::TForm4(ui::App& app, Windows& windows) : ui::Form(app, "Form4", 328, 339), windows(windows) {
    caption = "CHEAT MODE";

    Label1 = &add("Label1", Kind::Label, 80, 8, 221, 32);
    Label1->setCaption(tr("Выбери  опцию"));
    Label1->font = {"Monospace", 24, true, false, ui::colors::black};
    RadioGroup1 = &add("RadioGroup1", Kind::GroupBox, 24, 48, 281, 169);
    // The buttons get no parent, so they are siblings of RadioGroup1 and hiding the group does not
    // hide them. App::press clears the other radio buttons of the same list, which makes the
    // choice exclusive.
    auto choice = [this](const std::string& name, const std::string& text, int top) {
        ui::Component& c = add(name, Kind::RadioButton, 40, top, 257, 17);
        c.setCaption(text);
        c.onClick = [this] { R1Click(); };
        return &c;
    };
    R1 = choice("R1", tr("Получить 5 в любом случае"), 72);
    r2 = choice("r2", tr("Посмотреть все картинки"), 96);
    r3 = choice("r3", tr("Посмотреть полное прохождение на 5"), 120);
    r4 = choice("r4", tr("Подсвечивать неправильные фразы"), 144);
    r5 = choice("r5", "Strip Mode", 168);
    re = choice("re", tr("Ничего не менять"), 192);

    Memo1 = &add("Memo1", Kind::Memo, 24, 200, 281, 89);
    Memo1->readOnly = true;
    Memo1->wordWrap = true;
    Memo1->color = ui::colors::white;
    Memo1->scrollBar = true;
    Memo1->visible = false;

    Panel1 = &add("Panel1", Kind::Panel, 0, 298, 328, 41);
    BitBtn1 = &add("BitBtn1", Kind::Button, 120, 6, 75, 25, Panel1);
    BitBtn1->setCaption("OK");
    // Stays disabled until R1Click, so OK does nothing before an option is chosen.
    BitBtn1->enabled = false;
    BitBtn1->onClick = [this] { BitBtn1Click(); };

    Panel2 = &add("Panel2", Kind::Panel, 0, 0, 328, 89);
    Panel2->visible = false;
    // Positions are relative to Panel2. Image4 and Image5 lie within the area of Image1 and are
    // added after it, so they are drawn over it.
    auto picture = [this](const std::string& name, int l, int t, int w, int h) {
        ui::Component& c = add(name, Kind::Image, l, t, w, h, Panel2);
        c.designPicture = "Form4." + name;
        c.picture = "design";
        c.visible = false;
        return &c;
    };
    Image1 = picture("Image1", 8, 8, 100, 75);
    Image2 = picture("Image2", 116, 8, 100, 75);
    Image3 = picture("Image3", 222, 8, 100, 75);
    Image4 = picture("Image4", 42, 17, 28, 66);
    Image5 = picture("Image5", 76, 8, 13, 18);

    centerOnScreen();
}

// Covers a walkthrough left before its end; past the last page showPage has already emptied the
// handle.
TForm4::~TForm4() {
    if (!scratch.empty()) backend().removeScratch(scratch);
}

// Numbering must restart at 1, since convertWalkthrough advances nextPageMark while
// startWalkthrough looks for page "1". A zero walkPage keeps BitBtn1Click from paging.
void TForm4::FormShow() {
    nextPageMark = 1;
    walkPage = 0;
}

void TForm4::R1Click() { BitBtn1->enabled = true; }

std::vector<std::string> TForm4::convertWalkthrough(const std::string& stored, int& mark) {
    std::vector<std::string> out;
    for (const std::string& raw : splitLines(stored)) {
        // The separator can be recognised only after unscrambling. With mark 1, the plain lines
        // "~", "a", "~", "b" become "1", "a", "2", "b", and mark ends at 3.
        std::string line = walk::unscrambleLine(raw);
        if (line == "~") line = std::to_string(mark++);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> TForm4::pageLines(const std::string& converted, const std::string& marker) {
    std::vector<std::string> out;
    const auto lines = splitLines(converted);
    size_t i = 0;
    while (i < lines.size() && lines[i] != marker) ++i;
    if (i == lines.size()) return out;  // no such page
    for (++i; i < lines.size(); ++i) {
        // The size counts Windows-1251 bytes, one per character, so pages must be cut before the
        // text is converted for display. Blank lines have size 0 and stay in the page.
        if (lines[i].size() == 1) break;
        out.push_back(lines[i]);
    }
    return out;
}

void TForm4::BitBtn1Click() {
    core::GameState& s = windows.Form1->state;
    TForm1& f1 = *windows.Form1;
    if (re->checked) {
        // Clears two flags; stripMode and viewAllPictures keep their values.
        s.alwaysFive = false;
        s.highlightWrongReplies = false;
        // Hiding merely requests the main window's activation, which runs after this handler
        // returns. By then setEnabled(true) has made the main window able to accept it.
        hide();
        f1.setEnabled(true);
    } else if (R1->checked) {
        s.alwaysFive = true;
        hide();
        f1.setEnabled(true);
    } else if (r4->checked) {
        s.highlightWrongReplies = true;
        hide();
        f1.setEnabled(true);
    } else if (r5->checked) {
        // Throws when the picture cannot be read, so stripMode is set only once the picture is in
        // place.
        f1.SpeedButton1->loadPicture("pict\\eye.bmp");
        s.stripMode = true;
        hide();
        f1.setEnabled(true);
    } else if (r2->checked) {
        s.viewAllPictures = true;
        windows.Form5->show();
    } else if (r3->checked) {
        startWalkthrough();
    }
    // The press that starts the walkthrough also shows page 1. Presses two to five show pages 2 to
    // 5, and the sixth finds walkPage at 6 and quits.
    if (walkPage > 0) showPage();
}

void TForm4::startWalkthrough() {
    RadioGroup1->hide();
    r4->hide();
    r5->hide();
    // Left checked, it would make the next press start again at page 1 instead of turning the
    // page.
    r3->checked = false;
    Panel2->show();
    // Fills the space between the two panels: top 89, height 298 - 89 = 209. The radio buttons
    // still visible end up beneath Panel2 and the memo.
    Memo1->setBounds(0, Panel2->height, clientWidth, Panel1->top - Panel2->height);
    Memo1->show();
    Memo1->bringToFront();

    auto stored = backend().readFile(kWalkFile);
    // fileError throws, so the dereference below is reached only with a value, and walkPage stays
    // 0 after a failure.
    if (!stored) app.fileError(kWalkFile);
    std::string converted;
    for (const std::string& line : convertWalkthrough(*stored, nextPageMark)) converted += line + "\r\n";
    if (!scratch.empty()) backend().removeScratch(scratch);
    scratch = backend().createScratch(converted);
    if (scratch.empty()) app.fileError(kScratchName);
    walkPageText = "1";
    walkPage = 1;
    BitBtn1->setCaption(kNext);
}

void TForm4::showPage() {
    if (walkPage > kLastPage) {
        if (!scratch.empty()) backend().removeScratch(scratch);
        scratch.clear();
        app.quit();
        return;
    }
    auto converted = backend().readScratch(scratch);
    // A failed read leaves walkPage and the memo as they were, so the next press tries the same
    // page again.
    if (!converted) app.fileError(kScratchName);
    const auto lines = pageLines(*converted, walkPageText);
    Memo1->lines.clear();
    Memo1->scrollTop = 0;
    // Each case changes only what differs from the page before, so the pages must be shown in
    // order.
    switch (walkPage) {
    case 1:
        Image1->show();
        Image5->show();
        break;
    case 2:
        Image1->hide();
        Image5->hide();
        Image2->show();
        break;
    case 3:
        Image2->hide();
        Image3->show();
        break;
    case 4:
        Image3->hide();
        Image2->show();
        break;
    case 5:
        Image2->hide();
        Image1->show();
        Image4->show();
        BitBtn1->setCaption(kExit);
        break;
    }
    for (const std::string& line : lines) Memo1->lines.push_back(ui::fromCp1251(line));
    ++walkPage;
    walkPageText = std::to_string(walkPage);
}
