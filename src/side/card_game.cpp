// SPDX-License-Identifier: GPL-3.0-or-later
#include "side/card_game.h"

#include "conversations/conversation_window.h"
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using ui::Kind;

namespace {
const char* const kRules = N_("Правила игры: Из 8 начальных карт угадывать ту, которой не было");

// A card picture that cannot be read is reported and its frame stays empty; the deal goes on, so
// that the game never stops with the card window in front and nothing running.
void loadCard(ui::Component& frame, const std::string& file) {
    try {
        frame.loadPicture(file);
    } catch (const ui::FileError&) {
        frame.picture.clear();
    }
}
}  // namespace

TForm3::TForm3(ui::App& app, Windows& windows) : ui::Form(app, "Form3", 297, 368), windows(windows) {
    borderless = true;
    stayOnTop = true;
    followsMain = true;

    Panel1 = &add("Panel1", Kind::Panel, 8, 8, 281, 353);
    auto card = [this](const std::string& name, int l, int t, int w, int h) {
        ui::Component& c = add(name, Kind::Image, l, t, w, h, Panel1);
        c.center = true;
        return &c;
    };
    Image1 = card("Image1", 8, 8, 90, 113);
    Image2 = card("Image2", 96, 8, 90, 113);
    Image3 = card("Image3", 184, 8, 90, 113);
    Image4 = card("Image4", 8, 120, 89, 113);
    Image5 = card("Image5", 96, 120, 89, 113);
    Image6 = card("Image6", 184, 120, 89, 113);
    Image7 = card("Image7", 8, 232, 89, 113);
    Image8 = card("Image8", 96, 232, 89, 113);
    Image9 = card("Image9", 184, 232, 89, 113);

    Button1 = &add("Button1", Kind::Button, 104, 152, 73, 25, Panel1);
    Button1->setCaption("begin");
    Button1->enabled = false;
    auto label = [this](const std::string& name, const std::string& text, int l, int t) {
        ui::Component& c = add(name, Kind::Label, l, t, 0, 13, Panel1);
        c.setCaption(text);
        c.autoSizeText = true;
        c.transparent = true;
        return &c;
    };
    Label1 = label("Label1", "Time Ramained", 104, 184);
    Label1->visible = false;
    Label2 = label("Label2", "0", 104, 200);
    Label2->font.bold = true;
    Label3 = label("Label3", "cont: :", 104, 216);
    Label3->visible = false;
    Label4 = label("Label4", "3", 144, 216);

    Timer1 = &addTimer("Timer1", 5000, false);
    Timer2 = &addTimer("Timer2", kTickMs, false);

    Button1->onClick = [this] { Action1Execute(); };
    for (int pos = 1; pos <= 8; ++pos) frame(pos)->onClick = [this, pos] { cardClick(pos); };
    Timer1->onTimer = [this] { Timer1Timer(); };
    Timer2->onTimer = [this] { Timer2Timer(); };

    if (app.mainForm()) centerOn(*app.mainForm());
}

ui::Component* TForm3::frame(int pos) const {
    switch (pos) {
    case 1: return Image1;
    case 2: return Image2;
    case 3: return Image3;
    case 4: return Image4;
    case 5: return Image6;
    case 6: return Image7;
    case 7: return Image8;
    case 8: return Image9;
    default: return nullptr;
    }
}

void TForm3::FormShow() {
    if (app.mainForm()) centerOn(*app.mainForm());
    if (windows.Form1->state.otlichnikDealOpen) return;
    // A new game's table is bare while its rules are read: the countdown and the tries left come
    // with the game itself.
    Label1->hide();
    Label2->hide();
    Label3->hide();
    Label4->hide();
    app.message(tr(kRules));
}

void TForm3::cardClick(int pos) { pickedPos = pos; }

void TForm3::showCountdown() { Label2->setCaption(std::to_string(timeLeft)); }

void TForm3::new1Click() {
    Timer1->stop();
    Label3->hide();
    Label4->hide();
    Label4->setCaption("3");
    Label1->hide();
    Label2->hide();
    for (int pos = 1; pos <= 8; ++pos) frame(pos)->show();
    Button1->enabled = false;
    Timer2->stop();
    cardScore = 0;
    timeLeft = 0;

    backend().randomize();
    for (int i = 1; i <= 8; ++i) {
        bool repeated;
        do {
            firstDeal[size_t(i)] = backend().random(kCards);
            repeated = false;
            for (int j = 1; j < i; ++j) repeated = repeated || firstDeal[size_t(j)] == firstDeal[size_t(i)];
        } while (repeated);
        dealFiles[size_t(i)] = cardFile(firstDeal[size_t(i)]);
        shownCards[size_t(i)] = firstDeal[size_t(i)];
    }
    for (int pos = 1; pos <= 8; ++pos) loadCard(*frame(pos), dealFiles[size_t(pos)]);
    Timer1->start();
}

void TForm3::Timer1Timer() {
    for (int pos = 1; pos <= 8; ++pos) frame(pos)->hide();
    Timer1->stop();
    Button1->enabled = true;
}

void TForm3::Action1Execute() {
    core::GameState& s = windows.Form1->state;
    Label3->show();
    Label4->show();
    Label1->show();
    Label2->show();
    for (int pos = 1; pos <= 8; ++pos) frame(pos)->show();
    Button1->enabled = false;

    cardScore += timeLeft;
    timeLeft = 0;

    if (s.cardChallengeOn && cardScore > 3000) {
        // The top student has had enough and breaks in.
        s.cardChallengeOn = false;
        s.scriptName = "data2";
        s.portraitName = "pict2";
        s.cardGameWon = true;
        windows.Form2->show();
        setEnabled(false);
        windows.Form1->setEnabled(false);
        return;
    }

    timeLeft = kTurnTicks;
    Label2->font.color = kLime;

    backend().randomize();
    // The eight cards in a new order: each position draws one of the eight, again while it repeats
    // a card already placed.
    std::array<int, 9> order{};
    for (int pos = 1; pos <= 8; ++pos) {
        bool repeated;
        do {
            order[size_t(pos)] = backend().random(8) + 1;
            repeated = false;
            for (int j = 1; j < pos; ++j) repeated = repeated || order[size_t(j)] == order[size_t(pos)];
        } while (repeated);
        shownCards[size_t(pos)] = firstDeal[size_t(order[size_t(pos)])];
    }
    newCardPos = backend().random(8) + 1;
    int stranger;
    bool dealt;
    do {
        stranger = backend().random(kCards);
        dealt = false;
        for (int i = 1; i <= 8; ++i) dealt = dealt || firstDeal[size_t(i)] == stranger;
    } while (dealt);
    shownCards[size_t(newCardPos)] = stranger;

    for (int pos = 1; pos <= 8; ++pos) loadCard(*frame(pos), cardFile(shownCards[size_t(pos)]));
    Timer2->start();
}

void TForm3::Timer2Timer() {
    core::GameState& s = windows.Form1->state;
    --timeLeft;
    showCountdown();
    if (timeLeft == kYellowAt) Label2->font.color = kYellow;
    if (timeLeft == kRedAt) Label2->font.color = kRed;

    if (pickedPos > 0) {
        const int picked = pickedPos;
        pickedPos = 0;
        if (picked == newCardPos) {
            Timer2->stop();
            Action1Execute();
            pickedPos = 0;
        } else {
            --s.cardTriesLeft;
            if (s.cardTriesLeft < 0) {
                pickedPos = 0;
                Timer2->stop();
                Label1->hide();
                Label2->hide();
                for (int pos = 1; pos <= 8; ++pos) frame(pos)->hide();
                Label3->hide();
                Label4->hide();
                gameOver();
                return;
            }
            Label4->setCaption(std::to_string(s.cardTriesLeft));
        }
    }

    if (timeLeft <= 0) {
        Timer2->stop();
        Label1->hide();
        Label2->hide();
        gameOver();
    }
}

// The score goes to the main window, and the challenge is over with the game: the top student
// talks to the player again afterwards (in the corridor he has gone in by then; in the epilogue he
// must, or the talks that lead home could never all be held).
void TForm3::gameOver() {
    finalScore = cardScore;
    windows.Form1->state.cardChallengeOn = false;
    hide();
    windows.Form1->setEnabled(true);
}
