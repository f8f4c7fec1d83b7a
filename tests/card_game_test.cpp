// SPDX-License-Identifier: GPL-3.0-or-later
// The top student's memory card game.
#include <gtest/gtest.h>

#include <set>

#include "conversations/conversation_window.h"
#include "side/card_game.h"
#include "side_fixture.h"

using sidetest::GameRun;

namespace {

// Waits are written in the form's own ticks, each of which takes one off timeLeft, so they stay in
// step if the period changes.
constexpr int kTick = TForm3::kTickMs;

// The card challenge as the corridor conversation with the top student starts it.
void startChallenge(GameRun& g) {
    g.press(*g.f5().Button1);  // NEW
    // Drops whatever starting a new game reported, so that later checks see only the card game's
    // messages.
    g.takeMessages();
    g.event([&] {
        core::GameState& s = g.state();
        // While this is false the rules are reported; RulesAreShownOnlyWhileTheDealIsNotOpen sets
        // it to true to see none.
        s.otlichnikDealOpen = false;
        s.talkResult = 99;  // the corridor conversation ended well
        s.cardTriesLeft = 3;
        // The main window is off while the cards are up; the tests of the game's end check that it
        // is on again.
        g.f1().setEnabled(false);
        g.f3().show();
        g.f3().new1Click();
        s.scriptName = "data\\data2.dat";
        s.cardChallengeOn = true;
    });
}

// Memorising is over and the first turn is dealt.
void firstTurn(GameRun& g) {
    // The cards are hidden and Button1 is enabled exactly at 5000 ms, so a press any earlier would
    // meet a disabled button.
    g.wait(5000);
    g.press(*g.f3().Button1);
}

void clickCard(GameRun& g, ui::Component& frame) {
    // Sends a mouse press at the middle of the frame through the application, so the click finds
    // its target as a player's would.
    g.app().mouseDown(g.f3(), frame.absLeft() + frame.width / 2, frame.absTop() + frame.height / 2,
                      ui::MouseButton::Left);
}

void pick(GameRun& g, int pos) {
    clickCard(g, *g.f3().frame(pos));
    g.wait(kTick);  // the pick counts at the next tick
}

// Some position that is wrong for the current turn. Call it anew for each pick, since a new turn
// may move the stranger.
int otherThanStranger(const TForm3& f) { return f.newCardPos == 1 ? 2 : 1; }

}  // namespace

TEST(CardGame, CountdownTicksAtAFixedDesktopPeriod) {
    GameRun g;
    EXPECT_GE(g.f3().Timer2->interval(), 10);
    EXPECT_LE(g.f3().Timer2->interval(), 16);
    EXPECT_EQ(g.f3().clientWidth, 297);
    EXPECT_EQ(g.f3().clientHeight, 368);
}

TEST(CardGame, DealsEightDifferentCardsAndAStrangerThatIsNoneOfThem) {
    // Several seeds, each with a fresh game, so the rule is not confirmed by one lucky deal.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        GameRun g(seed);
        startChallenge(g);
        TForm3& f = g.f3();
        std::set<int> dealt;
        // Positions run from 1 to 8, and the arrays are indexed by them directly.
        for (int i = 1; i <= 8; ++i) {
            ASSERT_GE(f.firstDeal[size_t(i)], 0);
            ASSERT_LE(f.firstDeal[size_t(i)], 52);
            dealt.insert(f.firstDeal[size_t(i)]);
            EXPECT_EQ(f.frame(i)->picture, TForm3::cardFile(f.firstDeal[size_t(i)]));
            EXPECT_TRUE(f.frame(i)->visible);
        }
        ASSERT_EQ(dealt.size(), 8u);
        EXPECT_FALSE(f.Button1->enabled);

        // Waiting 4999 and then 1 pins the hiding to the exact millisecond.
        g.wait(4999);
        EXPECT_TRUE(f.frame(1)->visible);
        g.wait(1);
        for (int i = 1; i <= 8; ++i) EXPECT_FALSE(f.frame(i)->visible);
        EXPECT_TRUE(f.Button1->enabled);
        EXPECT_FALSE(f.Timer1->enabled());

        g.press(*f.Button1);
        std::set<int> shown;
        for (int i = 1; i <= 8; ++i) {
            shown.insert(f.shownCards[size_t(i)]);
            EXPECT_EQ(f.frame(i)->picture, TForm3::cardFile(f.shownCards[size_t(i)]));
        }
        EXPECT_EQ(shown.size(), 8u);
        // The card at newCardPos is the only one not dealt before. The eight shown all differ and
        // the other seven come from the deal, so one dealt card is left out.
        EXPECT_EQ(dealt.count(f.shownCards[size_t(f.newCardPos)]), 0u) << "seed " << seed;
        for (int i = 1; i <= 8; ++i)
            if (i != f.newCardPos) EXPECT_EQ(dealt.count(f.shownCards[size_t(i)]), 1u);
        EXPECT_EQ(f.timeLeft, 1000);
        EXPECT_EQ(f.Label2->font.color, TForm3::kLime);
        EXPECT_FALSE(f.Image5->hasPicture());
    }
}

TEST(CardGame, RulesAreShownOnlyWhileTheDealIsNotOpen) {
    GameRun g;
    startChallenge(g);
    // Taking the messages also empties the list, so the check at the end sees only what the second
    // showing adds.
    EXPECT_EQ(g.takeMessages(), std::vector<std::string>{"Правила игры: Из 8 начальных карт угадывать ту, которой не было"});
    g.event([&] {
        g.f3().hide();
        g.state().otlichnikDealOpen = true;
        g.f3().show();
    });
    EXPECT_TRUE(g.takeMessages().empty());
}

TEST(CardGame, ATurnLeftToRunOutEndsTheGameWithItsColours) {
    GameRun g;
    startChallenge(g);
    firstTurn(g);
    TForm3& f = g.f3();
    // The colour changes at 499 and at 99, so each edge is checked on both sides: 500 is still
    // lime, and 499 - 399 = 100 is still yellow.
    g.wait(kTick * 500);
    EXPECT_EQ(f.timeLeft, 500);
    EXPECT_EQ(f.Label2->font.color, TForm3::kLime);
    g.wait(kTick);
    EXPECT_EQ(f.Label2->caption(), "499");
    EXPECT_EQ(f.Label2->font.color, TForm3::kYellow);
    g.wait(kTick * 399);
    EXPECT_EQ(f.Label2->font.color, TForm3::kYellow);
    g.wait(kTick);
    EXPECT_EQ(f.Label2->caption(), "99");
    EXPECT_EQ(f.Label2->font.color, TForm3::kRed);
    g.wait(kTick * 98);
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.timeLeft, 1);
    // The tick that brings the time to 0 closes the window; with no pick made the score stays 0.
    g.wait(kTick);
    EXPECT_FALSE(f.visible());
    EXPECT_FALSE(f.Timer2->enabled());
    EXPECT_EQ(f.finalScore, 0);
    EXPECT_TRUE(g.f1().enabled());
}

TEST(CardGame, TheFourthWrongPickEndsTheGameWithTheScoreSoFar) {
    GameRun g;
    startChallenge(g);
    firstTurn(g);
    TForm3& f = g.f3();
    // A right pick scores the ticks left when it is seen: 1000 - 1 = 999.
    pick(g, f.newCardPos);
    EXPECT_EQ(f.cardScore, 999);
    // Three wrong picks use up the tries, yet the game goes on at 0. Only the next wrong one ends
    // it, and none of them takes points away.
    for (int left : {2, 1, 0}) {
        pick(g, otherThanStranger(f));
        EXPECT_EQ(g.state().cardTriesLeft, left);
        EXPECT_EQ(f.Label4->caption(), std::to_string(left));
        EXPECT_TRUE(f.visible());
    }
    pick(g, otherThanStranger(f));
    EXPECT_FALSE(f.visible());
    EXPECT_FALSE(f.Timer2->enabled());
    EXPECT_EQ(f.finalScore, 999);
    EXPECT_FALSE(f.Label4->visible);
    EXPECT_TRUE(g.f1().enabled());
}

TEST(CardGame, TheCentreFrameTakesNoPick) {
    GameRun g;
    startChallenge(g);
    firstTurn(g);
    clickCard(g, *g.f3().Image5);
    // 0 stands for no pick waiting.
    EXPECT_EQ(g.f3().pickedPos, 0);
    g.wait(kTick);
    EXPECT_EQ(g.state().cardTriesLeft, 3);
    EXPECT_EQ(g.f3().cardScore, 0);
}

TEST(CardGame, AClickWhileMemorisingCountsAtTheFirstTick) {
    GameRun g;
    startChallenge(g);
    clickCard(g, *g.f3().frame(3));
    g.wait(5000);  // the cards are hidden; the pick waits
    EXPECT_EQ(g.f3().pickedPos, 3);
    g.press(*g.f3().Button1);
    // Read before the tick, because a right pick deals a new turn and may move the stranger.
    // Whether position 3 is right depends on the deal, so either outcome is accepted below.
    const bool right = g.f3().newCardPos == 3;
    g.wait(kTick);
    EXPECT_EQ(g.f3().pickedPos, 0);
    if (right)
        EXPECT_EQ(g.f3().cardScore, 999);
    else
        EXPECT_EQ(g.state().cardTriesLeft, 2);
}

TEST(CardGame, PassingThreeThousandOpensTheConversationOncePerChallenge) {
    GameRun g;
    startChallenge(g);
    firstTurn(g);
    TForm3& f = g.f3();
    // Three picks at 999 make 2997, just short; the fourth makes 3996 and passes 3000.
    for (int i = 0; i < 3; ++i) pick(g, f.newCardPos);
    EXPECT_EQ(f.cardScore, 2997);
    EXPECT_FALSE(g.f2().visible());
    pick(g, f.newCardPos);
    // The conversation opens instead of a deal, and the same tick ends the card game.
    EXPECT_TRUE(g.f2().visible());
    EXPECT_FALSE(f.visible());
    EXPECT_EQ(f.finalScore, 3996);
    EXPECT_EQ(f.timeLeft, 0);
    const core::GameState& s = g.state();
    EXPECT_TRUE(s.cardGameWon);
    EXPECT_FALSE(s.cardChallengeOn);
    EXPECT_EQ(s.scriptName, "data\\data2.dat");  // as the conversation window bound it
    EXPECT_EQ(s.portraitName, "pict\\pict2.jpg");
    EXPECT_FALSE(f.enabled());

    // The conversation went badly: the game resumes with the same cards and the score kept.
    const auto deal = f.firstDeal;
    // Clears earlier messages, so the check after the resume proves that the rules are not shown
    // again.
    g.takeMessages();
    g.event([&] {
        g.f2().hide();
        g.state().otlichnikDealOpen = true;
        f.show();
        // The resumed game goes straight into a turn through Action1Execute(), without a new deal
        // to memorise, so the button stays off.
        f.Button1->enabled = false;
        f.Action1Execute();
        f.setEnabled(true);
    });
    EXPECT_TRUE(g.takeMessages().empty());
    EXPECT_EQ(f.firstDeal, deal);
    EXPECT_EQ(f.timeLeft, 1000);
    // The score grows from 3996 well past 3000 again, but the challenge flag was cleared the first
    // time, so no second conversation opens.
    for (int i = 0; i < 3; ++i) pick(g, f.newCardPos);
    EXPECT_GT(f.cardScore, 6000);
    EXPECT_FALSE(g.f2().visible());
    EXPECT_TRUE(f.visible());
}

TEST(CardGame, ThreeThousandExactlyIsNotEnough) {
    GameRun g;
    startChallenge(g);
    firstTurn(g);
    TForm3& f = g.f3();
    for (int i = 0; i < 3; ++i) pick(g, f.newCardPos);
    // The third pick started a turn of 1000, so 996 ticks leave 4. The next pick is seen at 3 and
    // brings 2997 to exactly 3000.
    g.wait(kTick * 996);
    ASSERT_EQ(f.timeLeft, 4);
    pick(g, f.newCardPos);  // seen when 3 ticks are left
    // Losing a try here shows that an ordinary turn was running after the score reached 3000.
    pick(g, otherThanStranger(f));  // the next turn started: nothing opened
    EXPECT_EQ(f.cardScore, 3000);
    EXPECT_FALSE(g.f2().visible());
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(g.state().cardTriesLeft, 2);
}

TEST(CardGame, MissingCardPicturesAreReportedAndTheGameGoesOn) {
    GameRun g;
    // Removed before the challenge starts, so the very first deal already finds no pictures.
    std::filesystem::remove_all(g.root / "cards");
    startChallenge(g);
    auto boxes = g.takeMessages();
    ASSERT_EQ(boxes.size(), 9u);  // the rules, then one report for each card
    // Entry 0 is the rules, so entry 1 belongs to the card at position 1.
    EXPECT_EQ(boxes[1], ui::fileErrorText(TForm3::cardFile(g.f3().firstDeal[1])));
    EXPECT_FALSE(g.f3().Image1->hasPicture());
    firstTurn(g);
    EXPECT_TRUE(g.f3().Timer2->enabled());
    // Picks are judged by position and card number, so scoring works without pictures.
    pick(g, g.f3().newCardPos);
    EXPECT_EQ(g.f3().cardScore, 999);
}
