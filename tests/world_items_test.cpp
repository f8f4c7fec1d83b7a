// SPDX-License-Identifier: GPL-3.0-or-later
// Items applied to items and to the room fixtures.
#include "world_fixture.h"

using namespace core;
using ui::MouseButton;
using world_test::Game;

using Items = Game;

// combine is called directly with the clicked item first and the held one second, and the order
// matters: the pen over the money and the money over the pen are separate pairs. All three lines
// start as "-", so a "-" that is still there shows a line the answer did not touch.
TEST_F(Items, CombinationRemarks) {
    struct Case {
        int clicked, held;
        const char *l1, *l2;
    } cases[] = {
        {itShoko, itTriapka, "Кто ж её потом есть-то будет?", "-"},
        {itShoko, itList, "Хочешь испортить и то и другое?", "-"},
        {itShoko, itShpora, "Шпору спрятать в шоколад?", "Оригинально"},
        {itShoko, itPortf, "Нет!", "-"},
        {itTriapka, itShpora, "А смысл?", "-"},
        {itMel, itBilet, "Мелом по бумаге?", "-"},
        {itMel, itBottle, "Пиво будет невкусным.", "-"},
        {itZachetka, itRuchka, "Пусть лучше здесь препод распишется", "-"},
        {itZachetka, itBottle, "Один мой приятель облил зачётку пивом", "А я не хочу!!!"},
        {itDengi, itShoko, "Не стоит!", "-"},
        {itDengi, itRuchka, "Я на деньгах не рисую!", "-"},
        {itDengi, itBottle, "Их потом нигде не примут!", "-"},
        {itBilet, itPortf, "Не стоит", "-"},
        {itBilet, itBottle, "Я потом задание не пойму.", "-"},
        {itBilet, itMel, "Мелом по бумаге?!", "-"},
        {itBilet, itRuchka, "Мне нечего к этому добавить.", "-"},
        {itList, itZachetka, "Нет!", "-"},
        {itList, itShoko, "Не буду я пачкать листок!", "-"},
        {itList, itBottle, "Испортить хочешь?", "-"},
        {itRuchka, itMel, "Ничего не понимаю!", "-"},
        {itRuchka, itZachetka, "Пусть лучше здесь препод распишется.", "-"},
        {itRuchka, itPortf, "Нет!", "-"},
        {itRuchka, itBilet, "Мне нечего добавить.", "-"},
        {itRuchka, itShpora, "Здесь уже написано всё,что нужно.", "-"},
        {itRuchka, itBottle, "Как вы это себе представляете?", "-"},
        {itShpora, itDengi, "Нет!", "-"},
        {itShpora, itShoko, "Шпору измазать шоколадом?", "Оригинально"},
        {itShpora, itBottle, "Да? А как я по ней сдавать буду?", "-"},
        {itBottle, itPortf, "Нет!", "-"},
        {itBottle, itDengi, "Их потом не примут.", "-"},
        {itBottle, itBilet, "", "-"},  // the first line is emptied, the others kept
        {itPortf, itMel, "Нет!", "-"},
    };
    for (const Case& k : cases) {
        f().say("-", "-", "-");
        f().combine(k.clicked, k.held);
        EXPECT_EQ(line(1), k.l1) << k.clicked << " <- " << k.held;
        EXPECT_EQ(line(2), k.l2) << k.clicked << " <- " << k.held;
        EXPECT_EQ(line(3), "-");
    }
    // Every pair of two different items has an answer, except the chocolate over the briefcase,
    // which never reaches the table.
    for (int clicked = itShoko; clicked <= itPortf; ++clicked)
        for (int held = itShoko; held <= itPortf; ++held) {
            // The loops count through the item constants, so they rely on itShoko and itPortf
            // being the two ends of that range. An item is never combined with itself.
            if (held == clicked || held == itBottle) continue;  // beer rows may empty the line
            if (clicked == itBottle && (held == itBilet || held == itList || held == itShpora)) continue;
            // These two pairs can be silent by design: money over the open record book makes the
            // bribe without a word, and the sheet over the pen says nothing once the task is
            // written.
            if ((clicked == itZachetka && held == itDengi) || (clicked == itRuchka && held == itList)) continue;
            if (clicked == itPortf && held == itShoko) continue;
            f().say("-", "-", "-");
            f().combine(clicked, held);
            EXPECT_NE(line(1), "-") << clicked << " <- " << held;
        }
}

// The bribe depends on the state of the record book. Held over the closed book, the money gets a
// refusal; once the book has been opened with the use verb, the same two clicks make the bribe.
TEST_F(Items, TheBribeNeedsTheOpenRecordBook) {
    enterClassroom();
    use();
    click("portf");
    click("portf");
    click("portf");  // the record book and the money are out
    ASSERT_TRUE(f().zachetka->visible && f().dengi->visible);
    // The use verb is still active after the briefcase clicks. The right button takes the item in
    // hand all the same, and the next left click applies it to what is clicked.
    click("dengi", MouseButton::Right);
    click("zachetka");
    expectStatus("Так не делается");
    EXPECT_FALSE(s().bribeInZachetka);

    use();
    click("zachetka");  // opened
    click("dengi", MouseButton::Right);
    // A known text is put on the line first, since an empty line could not show whether the bribe
    // had left it alone.
    f().say("прежде");
    click("zachetka");
    EXPECT_EQ(line(1), "прежде") << "the bribe is made without a word";
    EXPECT_TRUE(s().bribeInZachetka);
    EXPECT_EQ(f().zachetka->picture, "pict\\ico2.ico");
    EXPECT_EQ(f().zachetka->hint, "Взятка в виде зачётки");
    EXPECT_EQ(f().dengi->picture, "pict\\ico1.ico");
    // The money stays in view after the bribe and can be taken again; its picture is now ico1 and
    // its pointer 15.cur.
    EXPECT_TRUE(f().dengi->visible);
    click("dengi");
    EXPECT_EQ(backend->pointerFile(), "Pict\\15.cur");
    // The record book held over the money: the money's remark stays while the bribe is made.
    click("dengi");
    // The hand is empty here, so this click takes up the record book and the next one applies it
    // to the money.
    click("zachetka");
    click("dengi");
    expectStatus("Не стоит!");
}

// Writing needs the stage stDesk, then taskUnderstood, and a sheet not yet written on. The test
// meets these conditions one at a time and sees a different answer at each step.
TEST_F(Items, TheTaskIsWrittenAtTheDeskOnceUnderstood) {
    enterClassroom();
    use();
    for (int i = 0; i < 5; ++i) click("portf");
    ASSERT_TRUE(f().ruchka->visible && f().list->visible);
    click("ruchka", MouseButton::Right);
    click("list");
    expectStatus("Не время ещё.Вот сяду за стол...");
    // The failed attempt empties the hand, so the plain left clicks below take an item up again.
    EXPECT_EQ(s().cursorMode, cmNone);

    // The stage is set directly, which saves playing through the long wait for the ticket.
    s().testStage = stDesk;
    click("ruchka");
    click("list");
    expectStatus("Я даже не знаю о чём писать");
    s().taskUnderstood = true;
    click("list");
    click("ruchka");  // the sheet held over the pen: the same rule
    expectStatus("Так уже хоть что-то");
    EXPECT_TRUE(s().listTaskWritten);
    // Writing uses up taskUnderstood and leaves listTaskWritten in its place.
    EXPECT_FALSE(s().taskUnderstood);
    EXPECT_EQ(f().list->picture, "pict\\ico7.ico");
    EXPECT_EQ(f().list->hint, "Задание написано.Уже пол дела!");
    // Written already: the pen on the sheet says nothing of its own, the sheet's "Нет!" stays.
    s().taskUnderstood = true;
    f().say("прежде");
    click("list");
    click("ruchka");
    // taskUnderstood was set again above, so the silence comes from listTaskWritten alone. The two
    // orders differ from here on: the sheet over the pen keeps the old line, the pen over the
    // sheet gets "Нет!".
    expectStatus("прежде");
    click("ruchka");
    click("list");
    expectStatus("Нет!");
    click("list");
    // The written sheet has a pointer of its own, as well as its new picture and hint.
    EXPECT_EQ(backend->pointerFile(), "Pict\\16.cur");
}

// This pair is stopped before the table of answers is reached: no line changes and the chocolate
// remains the pointer.
TEST_F(Items, ChocolateOverTheBriefcaseStaysInTheHand) {
    click("shoko");
    f().say("прежде", "два", "три");
    click("portf");
    expectStatus("прежде", "два", "три");
    // heldItem is cleared even though the chocolate stays in hand; cursorMode and offeredItem are
    // what still name it.
    EXPECT_EQ(s().heldItem, 0);
    EXPECT_EQ(s().cursorMode, itShoko);
    EXPECT_EQ(s().offeredItem, itShoko);
    EXPECT_TRUE(backend->pointerCustom());
    // Any other item over the briefcase empties the lower lines first.
    f().bottle->show();
    click("bottle", MouseButton::Right);
    f().say("прежде", "два", "три");
    click("portf");
    // Called directly, combine leaves the second line alone for the briefcase, as the "-" in the
    // table of remarks shows. The lower lines are therefore emptied by the click on the briefcase,
    // not by the answer.
    expectStatus("Нет!");
}

// These go through real clicks, so they cover the clean-up as well as the words: after an answer
// the hand is empty, the pointer is plain again, Timer1 is running and the test goes on.
TEST_F(Items, FixtureAnswers) {
    enterClassroom();
    f().bottle->show();
    struct Case {
        const char* fixture;
        int held;
        const char* text;
    } cases[] = {
        {"doska", itShoko, "Размазать шоколад по доске?!"},
        {"doska", itTriapka, "Я не дежурный!"},
        {"doska", itMel, "Тут уже всё исписано до меня!"},
        {"doska", itRuchka, "Ручкой на доске не пишут!"},
        {"doska", itBottle, "Нет"},
        {"dosugol", itShoko, "Размазать шоколад по доске?"},
        {"dosugol", itRuchka, "На доске ручкой не пишут!"},
        {"dosugol", itBottle, "Нет!"},
        {"melondoska", itShoko, "Нет"},
        {"triapkaondoska", itShoko, "Нет"},
        {"bil3", itShoko, "Нет!"},
        {"windos", itShoko, "Нет"},
    };
    for (const Case& k : cases) {
        // The item is looked up by its number and shown first, because a picture that is not on
        // screen cannot be clicked.
        ui::Component* item = f().item(k.held);
        item->show();
        click(item->name, MouseButton::Right);
        click(k.fixture);
        EXPECT_EQ(line(1), k.text) << k.fixture << " <- " << k.held;
        EXPECT_EQ(s().cursorMode, cmNone);
        EXPECT_EQ(s().heldItem, 0);
        EXPECT_FALSE(backend->pointerCustom());
        EXPECT_TRUE(f().Timer1->enabled());
        EXPECT_FALSE(s().testOver);
        // Only the tickets forget the offered item as well.
        EXPECT_EQ(s().offeredItem, std::string(k.fixture) == "bil3" ? 0 : k.held) << k.fixture;
    }
    EXPECT_TRUE(f().bil3->visible) << "an item held over a ticket does not take it";

    // The same answers straight from the handlers, for pictures of other scenes.
    struct Direct {
        void (TForm1::*apply)(int);
        const char* text;
        bool clearsObject;
    } direct[] = {
        {&TForm1::triapkafrontApply, "Далеко.", true},
        {&TForm1::zachetkamyApply, "Далеко", false},
        {&TForm1::melfrontApply, "Далеко.", false},
        {&TForm1::posterApply, "Незачем портить!", true},
        {&TForm1::posterdApply, "Поздно!", true},
    };
    for (const Direct& d : direct) {
        // 99 is a marker: a handler that clears curObject leaves 0, and one that does not touch it
        // leaves 99.
        s().curObject = 99;
        (f().*d.apply)(itShoko);
        EXPECT_EQ(line(1), d.text);
        EXPECT_EQ(s().curObject, d.clearsObject ? 0 : 99) << d.text;
    }
}

// Whatever is put on the cabinet disappears from view, except the briefcase, which gets the same
// answer but stays visible.
TEST_F(Items, ThingsLeftOnTheCabinet) {
    goUpstairs();
    for (int held = itShoko; held <= itPortf; ++held) {
        f().item(held)->show();
        // Set on every pass, because leaving the bottle clears it and a later pass would otherwise
        // start from false. This way the check shows that no other item affects it.
        s().beerBought = true;
        click(f().item(held)->name, MouseButton::Right);
        click("pk");
        EXPECT_EQ(line(1), "Пусть здесь полежит") << held;
        EXPECT_EQ(f().item(held)->visible, held == itPortf) << held;
        EXPECT_EQ(s().beerBought, held != itBottle) << held;
    }
    // Looked at again, the cabinet gives the crib sheet back.
    look();
    click("pk");
    EXPECT_TRUE(f().shpora->visible);
}

// A click on the chalk or the rag takes it up, and the click on dosugol applies it and empties the
// hand, so every step needs both clicks. The first wipe leaves melUsed set, the second clears it,
// and the third finds nothing to wipe.
TEST_F(Items, BoardCornerWipedTwiceLetsTheChalkWriteAfresh) {
    enterClassroom();
    click("melondoska");
    click("triapkaondoska");
    click("mel");
    click("dosugol");
    click("triapka");
    click("dosugol");
    EXPECT_TRUE(s().melUsed);
    click("triapka");
    click("dosugol");
    expectStatus("Зачем тогда писал?");
    EXPECT_FALSE(s().melUsed);
    click("triapka");
    click("dosugol");
    expectStatus("Тут нечего стирать.");
    // melUsed is false by now, so the chalk writes as it did the first time: it stays in view and
    // the board corner shows pict11.
    click("mel");
    click("dosugol");
    EXPECT_TRUE(f().mel->visible) << "a fresh write keeps the chalk";
    EXPECT_EQ(f().dosugol->picture, "pict\\pict11.jpg");
}

// The same throw breaks the window and ends the test in both modes, but the mark differs: from 3
// it falls to 2 normally and rises to 5 in strip mode, where announcedMark and testMark become 5
// too.
TEST_F(Items, BeerThroughTheWindow) {
    enterClassroom();
    for (bool strip : {false, true}) {
        // The first pass leaves the test over, the bottle gone and the window broken, so all of
        // that is put back before the second.
        s().stripMode = strip;
        s().testOver = false;
        s().gradeMark = 3;
        f().dzyn->hide();
        f().bottle->show();
        click("bottle", MouseButton::Right);
        click("windos");
        EXPECT_FALSE(f().bottle->visible);
        EXPECT_TRUE(f().dzyn->visible);
        EXPECT_TRUE(s().testOver);
        // The window can also be broken by the briefcase; the bottle must not set the flag that
        // stands for that.
        EXPECT_FALSE(s().portfThrownOut);
        if (strip) {
            expectStatus("Спасибо, что помогли", "Разбить это поганое окно.", "Пять автоматом!");
            EXPECT_EQ(s().gradeMark, 5);
            EXPECT_EQ(s().announcedMark, 5);
            EXPECT_EQ(s().testMark, 5);
        } else {
            EXPECT_EQ(line(1), "Вон отсюда, хулиган!");
            EXPECT_EQ(s().gradeMark, 2);
        }
    }
    // From the desk the window stands for the board: too far.
    s().testOver = false;
    // With this switch the same picture acts as the distant board, so the same two clicks give
    // "Далеко". The bottle is kept, nothing breaks and the test goes on.
    f().windosShows(true);
    f().dzyn->hide();
    f().bottle->show();
    click("bottle", MouseButton::Right);
    click("windos");
    expectStatus("Далеко");
    EXPECT_TRUE(f().bottle->visible);
    EXPECT_FALSE(f().dzyn->visible || s().testOver);
}
