// SPDX-License-Identifier: GPL-3.0-or-later
// Who talks when, and what a finished conversation changes: the epilogue groups and set-up, the
// card challenge, the rows of Talk that the scenarios do not reach, and the girl's strip reveals.
#include <gtest/gtest.h>

#include "conversations/conversation_window.h"
#include "harness.h"
#include "side/card_game.h"

using namespace core;
using ui::MouseButton;

namespace {

struct Outcomes : ::testing::Test {
    Outcomes() { g.newGame(); }
    test::Game g;
    TForm1& f() { return g.f1(); }
    GameState& s() { return g.s(); }
    TForm2& form2() { return *g.program.windows.Form2; }
    // The main window's activation after a conversation with this script and result.
    void activateAfter(const std::string& script, int result) {
        s().scriptName = script;
        s().talkResult = result;
        g.app().deliver([&] { f().FormActivate(); });
    }
    void talkTo(int person) {
        g.app().deliver([&] {
            s().curPerson = person;
            f().N1Click();
        });
    }
    // The epilogue: after the test, all three classmates in the upper corridor.
    void epilogue(int mark) {
        s().testStage = stOver;
        s().testMark = mark;
        s().announcedMark = mark;
    }
};

TEST_F(Outcomes, TheGirlsEpilogue) {
    epilogue(4);
    s().girlEpilogueTalked = true;
    activateAfter("data\\datg4.dat", -1);
    EXPECT_TRUE(s().girlLeft);
    EXPECT_TRUE(s().otlichnikEpilogueTalked) << "the top student leaves with her";
    EXPECT_FALSE(s().otlichnikEpilogueReady);
    EXPECT_FALSE(s().girlEpilogueReady);
    EXPECT_EQ(g.status(), "Всем пока.||");
    EXPECT_FALSE(s().goHomeOffered);
    EXPECT_EQ(s().scriptName, "data\\datg4.dat") << "kept for the next activation";
    EXPECT_TRUE(f().Timer1->enabled());

    // A good end with a 4 changes nothing; with a 5 announced (or in strip mode) she leaves with
    // the player.
    activateAfter("data\\datg4.dat", 99);
    EXPECT_FALSE(s().girlEnding);
    EXPECT_TRUE(f().visible());
    for (bool strip : {false, true}) {
        test::Game h;
        h.newGame();
        h.s().testStage = stOver;
        h.s().announcedMark = strip ? 3 : 5;
        h.s().stripMode = strip;
        h.s().girlEpilogueTalked = true;
        h.s().scriptName = strip ? "data\\datg1.dat" : "data\\datg5.dat";
        h.s().talkResult = 99;
        h.f1().Timer2->start();
        h.app().deliver([&] { h.f1().FormActivate(); });
        EXPECT_TRUE(h.s().girlEnding) << strip;
        EXPECT_FALSE(h.s().girlEpilogueReady);
        EXPECT_FALSE(h.f1().Timer2->enabled());
        EXPECT_TRUE(h.program.windows.Form5->visible());
        EXPECT_FALSE(h.f1().visible());
    }
}

TEST_F(Outcomes, TheTopStudentsAndThePoorStudentsEpilogues) {
    epilogue(3);
    s().otlichnikEpilogueTalked = true;
    activateAfter("data\\dato.dat", -1);
    EXPECT_TRUE(s().otlichnikLeft);
    EXPECT_FALSE(s().noHelpEnding);
    EXPECT_FALSE(s().otlichnikEpilogueReady);

    s().dvoechnikEpilogueTalked = true;
    activateAfter("data\\datd.dat", -1);
    EXPECT_TRUE(s().dvoechnikLeft);
    EXPECT_FALSE(s().drinkEnding);
    EXPECT_FALSE(s().goHomeOffered) << "the girl has not been talked to";

    // The last of the three talks offers the way home.
    s().girlEpilogueTalked = true;
    activateAfter("data\\datd.dat", 0);
    EXPECT_TRUE(s().goHomeOffered);
    EXPECT_FALSE(s().drinkEnding);

    // With the mark 5 the poor student does not go drinking; the top student turning away ends it.
    activateAfter("data\\datd5.dat", 99);
    EXPECT_FALSE(s().drinkEnding);
    activateAfter("data\\dato5.dat", -1);
    EXPECT_TRUE(s().noHelpEnding);
    EXPECT_TRUE(g.program.windows.Form5->visible());
}

TEST_F(Outcomes, DrinkingAfterTheTestAndGroupsThatDoNotApply) {
    epilogue(3);
    // A talk of a group whose epilogue talk has not started is the game proper's business.
    s().curObject = 0;
    activateAfter("data\\datd2.dat", 0);
    EXPECT_EQ(s().scriptName, "") << "not kept: the game proper ran its closing step";
    s().dvoechnikEpilogueTalked = true;
    f().Timer2->start();
    activateAfter("data\\datd.dat", 99);
    EXPECT_EQ(g.status(), "Ладно, бухаем!||");
    EXPECT_TRUE(s().drinkEnding);
    EXPECT_FALSE(f().Timer2->enabled());
    EXPECT_FALSE(f().visible());
}

TEST_F(Outcomes, TheEpilogueIsSetUpAfterTheMarkPicture) {
    s().testStage = stOver;
    s().testOver = true;
    s().stripRevealOpen = false;
    f().list->show();
    f().bilet->show();
    f().bottle->show();
    f().portf->hide();
    form2().reply20Chosen = true;
    g.program.windows.Form5->markPictureShown = true;
    f().Timer4->start();
    s().scriptName = "data\\data0.dat";
    s().talkResult = 0;
    g.app().deliver([&] { f().FormActivate(); });
    EXPECT_FALSE(g.program.windows.Form5->markPictureShown);
    EXPECT_TRUE(s().stripRevealOpen);
    EXPECT_FALSE(s().testOver);
    EXPECT_TRUE(f().Image->visible);
    for (ui::Component* c : {f().list, f().bilet, f().bottle}) EXPECT_FALSE(c->visible) << c->name;
    for (ui::Component* c : {f().portf, f().devka1, f().otlichnik, f().dvoechnik2, f().posterd})
        EXPECT_TRUE(c->visible) << c->name;
    EXPECT_EQ(s().portfItemsLeft, 0);
    EXPECT_TRUE(f().enabled());
    EXPECT_FALSE(f().minimized());
    EXPECT_TRUE(f().Timer4->enabled()) << "the game proper does not run";
    EXPECT_EQ(s().scriptName, "data\\data0.dat");
    EXPECT_EQ(g.status(), "||") << "the exam's outcome is not acted on again";

    // A briefcase thrown out stays gone; the beer stays when it was not offered.
    test::Game h;
    h.newGame();
    h.s().portfThrownOut = true;
    h.f1().portf->hide();
    h.f1().bottle->show();
    h.program.windows.Form5->markPictureShown = true;
    h.app().deliver([&] { h.f1().FormActivate(); });
    EXPECT_FALSE(h.f1().portf->visible);
    EXPECT_TRUE(h.f1().bottle->visible);
}

TEST_F(Outcomes, TheCardChallenge) {
    TForm3& cards = *g.program.windows.Form3;
    // The talk after a won card game going badly: another deal, and the rematch message after it.
    s().otlichnikDealOpen = false;
    activateAfter("data\\data2.dat", 0);
    EXPECT_TRUE(cards.visible());
    EXPECT_FALSE(cards.Button1->enabled);
    EXPECT_TRUE(cards.enabled());
    EXPECT_FALSE(f().enabled());
    EXPECT_TRUE(s().otlichnikDealOpen);
    EXPECT_TRUE(s().cardTalkLostRemark);
    EXPECT_TRUE(s().cardRematch);
    EXPECT_EQ(s().scriptName, "data\\data2.dat");
    cards.hide();
    f().setEnabled(true);
    s().scriptName.clear();
    g.app().deliver([&] { f().FormActivate(); });
    EXPECT_EQ(g.status(), "Сколько можно ждать?||");
    EXPECT_EQ(f().dvercor->picture, "pict\\pict7.jpg");

    // The card game over, the result of data1 still standing: the top student goes in, mocking a
    // low score.
    for (int score : {500, 2000}) {
        test::Game h;
        h.newGame();
        h.s().otlichnikDealOpen = false;
        h.program.windows.Form3->finalScore = score;
        h.s().scriptName = "data\\data2.dat";
        h.s().talkResult = 99;
        h.app().deliver([&] { h.f1().FormActivate(); });
        EXPECT_TRUE(h.s().otlichnikGoesIn) << score;
        EXPECT_EQ(h.f1().dvercor->picture, "pict\\pict7.jpg");
        EXPECT_EQ(h.status(), score > 1000 ? "Есть свободное место.Заходите.||"
                                           : "Ха-ха.Проиграл!|Есть свободное место.Заходите.|");
        EXPECT_EQ(h.s().scriptName, "") << "not kept";
    }

    // A won game's talk ending well: the door opens, then the draw is declared and kept.
    test::Game h;
    h.newGame();
    h.s().otlichnikDealOpen = false;
    h.s().cardGameWon = true;
    h.program.windows.Form3->finalScore = 3100;
    h.s().scriptName = "data\\data2.dat";
    h.s().talkResult = 99;
    h.app().deliver([&] { h.f1().FormActivate(); });
    EXPECT_EQ(h.status(), "Ничья||");
    EXPECT_TRUE(h.s().drawTalkDue);
    EXPECT_TRUE(h.s().otlichnikGoesIn);
    EXPECT_EQ(h.s().scriptName, "data\\data2.dat");
}

TEST_F(Outcomes, EpilogueTalksOpenByMark) {
    struct Case {
        int person, mark;
        bool strip;
        const char* script;
        const char* portrait;
    };
    const Case cases[] = {
        {psDevka1, 4, false, "data\\datg4.dat", "pict\\pict1.jpg"},
        {psDevka1, 2, false, "data\\datg2.dat", "pict\\pict1.jpg"},
        {psDevka1, 5, true, "data\\datg1.dat", "pict\\pict1.jpg"},
        {psOtlichnik, 5, false, "data\\dato5.dat", "pict\\pict2.jpg"},
        {psOtlichnik, 3, false, "data\\dato.dat", "pict\\pict2.jpg"},
        {psDvoechnik2, 5, false, "data\\datd5.dat", "pict\\pict3.jpg"},
        {psDvoechnik2, 4, false, "data\\datd.dat", "pict\\pict3.jpg"},
    };
    for (const Case& c : cases) {
        test::Game h;
        h.newGame();
        h.s().testStage = stOver;
        h.s().testMark = c.mark;
        h.s().stripMode = c.strip;
        h.app().deliver([&] {
            h.s().curPerson = c.person;
            h.f1().N1Click();
        });
        EXPECT_TRUE(h.program.windows.Form2->visible()) << c.script;
        EXPECT_EQ(h.s().scriptName, c.script);
        EXPECT_EQ(h.s().portraitName, c.portrait);
        EXPECT_EQ(h.s().curPerson, c.person) << "ends the handler";
        EXPECT_FALSE(h.f1().enabled());
    }
    // Each once.
    epilogue(4);
    s().girlEpilogueReady = false;
    talkTo(psDevka1);
    EXPECT_EQ(g.status(), "Поболтать не с кем?||");
    s().otlichnikEpilogueReady = false;
    talkTo(psOtlichnik);
    EXPECT_EQ(g.status(), "Не беси меня!||");
    s().dvoechnikEpilogueReady = false;
    talkTo(psDvoechnik2);
    EXPECT_EQ(g.status(), "Отстань, я думаю, где водка дешевле.||");
    EXPECT_EQ(s().curPerson, 0);
    EXPECT_FALSE(form2().visible());
}

TEST_F(Outcomes, RowsOfTheClassroomTalks) {
    s().testStage = stDesk;
    // The girl returns the sheet and opens her talk in the same click.
    s().devkaGotShoko = true;
    s().listHandedOver = true;
    s().listReady = true;
    f().list->hide();
    talkTo(psDevka2);
    EXPECT_EQ(g.status(), "Сделано||");
    EXPECT_TRUE(f().list->visible);
    EXPECT_EQ(f().list->picture, "pict\\ico8.ico");
    EXPECT_TRUE(form2().visible());
    EXPECT_EQ(s().scriptName, "data\\data5.dat");
    EXPECT_FALSE(s().devka2TalkReady);
    g.app().deliver([&] { form2().hide(); });

    // The top student corrects a sheet the girl has filled in, once the player may leave the desk.
    s().otlichnikHelps = true;
    s().otlichnik2TalkReady = false;
    s().listHandedOver = false;
    talkTo(psOtlichnik2);
    EXPECT_EQ(g.status(), "Далековато сидит.|Нужно хоть попроситься выйти.|");
    s().goOutAllowed = true;
    talkTo(psOtlichnik2);
    EXPECT_EQ(g.status(), "Я не буду писать билет целиком.|Я мог бы исправить ошибки.|");
    s().listHandedOver = true;
    f().list->hide();
    f().clearStatus();
    talkTo(psOtlichnik2);
    EXPECT_EQ(g.status(), "Не готово||");
    s().listReady = true;
    talkTo(psOtlichnik2);
    EXPECT_EQ(g.status(), "Сделано||");
    EXPECT_EQ(f().list->picture, "pict\\ico9.ico");
    EXPECT_EQ(f().list->hint, "Всё написано конкретно!");
    EXPECT_TRUE(s().listByOtlichnik2);
    EXPECT_FALSE(s().listReady);
    // In strip mode as well as helping, the first table says nothing.
    s().stripMode = true;
    s().goOutAllowed = false;
    f().clearStatus();
    talkTo(psOtlichnik2);
    EXPECT_EQ(g.status(), "Далековато сидит.|Нужно хоть попроситься выйти.|");

    // The answer without the sheet.
    s().stripMode = false;
    s().testStage = stAnswering;
    f().list->hide();
    talkTo(psPrepod2);
    EXPECT_EQ(g.status(), "Вы не потрудились даже листок взять|О какой оценке вообще может идти речь?|Конечно неуд!");
    EXPECT_TRUE(s().forcedFail);
    EXPECT_TRUE(s().testOver);
    EXPECT_EQ(s().curPerson, psPrepod2) << "ends the handler";
}

TEST_F(Outcomes, TheGirlsStripRevealsHaveExclusiveBounds) {
    s().stripMode = true;
    f().devka1->show();
    auto look = [&](ui::Component* at, int x, int y) {
        g.app().deliver([&] {
            f().chooseVerb(cmLook);
            at->onMouseDown(MouseButton::Left, x, y);
        });
    };
    f().say("earlier");
    look(f().devka1, 15, 140);
    look(f().devka1, 100, 140);
    look(f().devka1, 50, 125);
    look(f().devka1, 50, 160);
    look(f().devka1, 20, 350);
    look(f().devka1, 130, 350);
    for (ui::Component* c : {f().breast, f().bottom, f().bottom2, f().devka3, f().legleft, f().legright})
        EXPECT_FALSE(c->visible) << c->name;
    EXPECT_EQ(f().Label1->caption(), "earlier") << "Look at the girl in strip mode says nothing";

    look(f().devka1, 50, 140);
    EXPECT_TRUE(f().breast->visible);
    look(f().devka1, 51, 213);
    EXPECT_TRUE(f().bottom->visible);
    look(f().devka1, 21, 301);
    EXPECT_TRUE(f().legleft->visible);
    look(f().devka1, 96, 310);
    EXPECT_TRUE(f().legright->visible);
    EXPECT_EQ(f().stack.back(), f().Label3) << "the status line stays on top";

    // bottom, then bottom2, then no more.
    look(f().bottom, 5, 5);
    EXPECT_TRUE(f().bottom2->visible);
    EXPECT_FALSE(s().stripBottomClicked);
    look(f().bottom2, 5, 5);
    EXPECT_TRUE(f().devka3->visible);
    EXPECT_FALSE(s().stripRevealOpen);
    f().breast->hide();
    look(f().devka1, 50, 140);
    EXPECT_FALSE(f().breast->visible);

    // Outside strip mode, or with anything but Look pending, nothing is revealed.
    test::Game h;
    h.newGame();
    h.f1().devka1->show();
    h.app().deliver([&] {
        h.f1().chooseVerb(cmLook);
        h.f1().devka1->onMouseDown(MouseButton::Left, 50, 140);
    });
    EXPECT_FALSE(h.f1().breast->visible);
    EXPECT_EQ(h.status(), "Хорошистка|Не самая заурядная.|");
    h.s().stripMode = true;
    h.app().deliver([&] {
        h.f1().chooseVerb(cmTalk);
        h.s().devka1TalkReady = false;
        h.f1().devka1->onMouseDown(MouseButton::Left, 50, 140);
    });
    EXPECT_FALSE(h.f1().breast->visible);
}

}  // namespace
