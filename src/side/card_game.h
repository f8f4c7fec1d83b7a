// SPDX-License-Identifier: GPL-3.0-or-later
// The card game: the top student's memory game, played in its own small window. Eight cards are
// shown for five seconds; then every turn deals them again in a new order with one of them
// swapped for a stranger, which the player must pick before the countdown runs out.
#pragma once

#include <array>
#include <string>

#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm3 : public ui::Form {
public:
    TForm3(ui::App& app, Windows& windows);

    Windows& windows;

    // The desktop timer behind the countdown cannot tick faster than about 10 to 16 ms whatever it
    // is asked for; the game is balanced for that, so the countdown ticks at this fixed period on
    // every platform. A turn of kTurnTicks ticks lasts 15 seconds.
    static constexpr int kTickMs = 15;
    static constexpr int kTurnTicks = 1000;
    static constexpr int kYellowAt = 499;
    static constexpr int kRedAt = 99;
    static constexpr int kCards = 53;  // "cards\0.jpg" .. "cards\52.jpg"

    static constexpr std::uint32_t kLime = 0x00FF00;
    static constexpr std::uint32_t kYellow = 0xFFFF00;
    static constexpr std::uint32_t kRed = 0xFF0000;

    ui::Component* Panel1;
    // The card frames; Image5, the centre one, never shows a card.
    ui::Component *Image1, *Image2, *Image3, *Image4, *Image5, *Image6, *Image7, *Image8, *Image9;
    ui::Component* Button1;  // "begin": starts a turn
    ui::Component *Label1, *Label2, *Label3, *Label4;
    ui::Timer *Timer1, *Timer2;

    // The game's own state.
    std::array<int, 9> firstDeal{};  // [1..8]
    std::array<std::string, 9> dealFiles{};
    int newCardPos = 0;
    int pickedPos = 0;
    int cardScore = 0;
    int timeLeft = 0;
    int finalScore = 0;
    // The card number now shown at each position 1..8 (the stranger at newCardPos).
    std::array<int, 9> shownCards{};

    // The frame that shows card position 1..8.
    ui::Component* frame(int pos) const;
    static std::string cardFile(int card) { return "cards\\" + std::to_string(card) + ".jpg"; }

    void FormShow() override;
    void new1Click();       // a new game: the first deal and the time to memorise it
    void Action1Execute();  // starts a turn
    void Timer1Timer();     // the end of memorising
    void Timer2Timer();     // one tick of the countdown
    void cardClick(int pos);

private:
    void showCountdown();
    void gameOver();
};
