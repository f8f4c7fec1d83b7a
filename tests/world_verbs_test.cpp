// SPDX-License-Identifier: GPL-3.0-or-later
// Look, Throw, Give and Take: their tables, the ticket procedure and the throws that hit the
// professor.
#include "world_fixture.h"

using namespace core;
using ui::MouseButton;
using world_test::Game;

using Verbs = Game;

// The first line for an item follows its hint, so renaming an item changes what Look says; the
// later steps change hints by hand to show it.
TEST_F(Verbs, LookDescribesByTheCurrentHints) {
    struct Case {
        int object;
        const char *l1, *l2, *l3;
    } cases[] = {
        {itShoko, "Плитка шоколада", "", ""},
        {itTriapka, "Обычная тряпка", "Тряпка как тряпка", ""},
        {itMel, "Кусок мела", "Мел как мел", ""},
        {itZachetka, "Зачётка", "", ""},
        {itDengi, "Деньги", "По-видимому , баксы", ""},
        {itList, "Чистый листок", "", ""},
        {itRuchka, "Ручка", "", ""},
        {itShpora, "Шпаргалка", "", ""},
        {itBottle, "Пиво", "Студенческое.", "Свежее."},
        {itPortf, "Дома не насмотрелся?", "", ""},
        {obBilet, "Билет", "", ""},
        {obDoor, "Дверь", "", ""},
        {obDoska, "Доска", "А на ней какие-то формулы", ""},
        {obDosugol, "Доска", "Здесь есть немного", "Свободного места"},
        {obDvercor, "Дверь", "", ""},
        {obDvercor2, "Дверь", "", ""},
        {obMelondoska, "Лежит Мел", "Очень плохо лежит!", ""},
        {obMelfront, "Лежит Мел", "Очень плохо лежит!", ""},
        {obTriapkafront, "Тряпка", "", ""},
        {obTriapkaondoska, "Тряпка", "", ""},
        {obWindos, "Окно", "", ""},
        {obZachetkamy, "Моя зачётка", "", ""},
        {obPoster, "Да. Клёво! Мне б домой такой же", "", ""},
        {obPosterd, "Какой отвратительный постер!", "", ""},
        {obLestn, "Лестница", "Где-то там ,наверху, предстоит", "сдавать экзамен."},
        {0, "", "", ""},
        {28, "", "", ""},
        {40, "", "", ""},
    };
    // Messages are stopped before each row, so a running Timer1 at the end proves that this very
    // Look armed it. That holds even for 0, 28 and 40, which have no description and leave all
    // three lines empty.
    for (const Case& k : cases) {
        f().stopMessages();
        s().curObject = k.object;
        f().N6Click();
        EXPECT_EQ(line(1), k.l1) << k.object;
        EXPECT_EQ(line(2), k.l2) << k.object;
        EXPECT_EQ(line(3), k.l3) << k.object;
        EXPECT_EQ(s().curObject, 0);
        EXPECT_TRUE(f().Timer1->enabled());
    }
    // State-dependent second lines.
    s().triapkaDirty = true;
    f().triapka->hint = "Грязная тряпка";
    s().curObject = itTriapka;
    f().N6Click();
    expectStatus("Грязная тряпка", "Ну очень грязная");
    s().bribeInZachetka = true;
    f().zachetka->hint = "Взятка в виде зачётки";
    s().curObject = itZachetka;
    f().N6Click();
    expectStatus("Взятка в виде зачётки", "Взятка как взятка");
    // At the desk the crib sheet gets a second line; the same object in the table above, looked at
    // earlier, had only its name.
    s().testStage = stDesk;
    s().curObject = itShpora;
    f().N6Click();
    expectStatus("Шпаргалка", "Главное, чтобы не заметил");
}

TEST_F(Verbs, TicketDrawsMoveTheMarkAndDeclinedTicketsKeepTheirName) {
    enterClassroom();
    // The offer is made by hand so that a click on one of the tickets on the table takes it at
    // once, turning bil3 into bilet.
    s().ticketOffered = true;
    click("bil3");
    ASSERT_TRUE(f().bilet->visible);
    EXPECT_FALSE(f().bil3->visible);
    look();
    // Read after the ticket is taken, so only the three draws below count.
    const int start = s().gradeMark;
    // Two free ones and a frightening one, all declined: +3 in all; the last draw decides.
    for (int draw : {2, 2, 0}) {
        // The draw and the answer are both prepared before the click, because the click runs the
        // whole procedure, question included, before it returns.
        backend->rig(draw);
        backend->queueAnswer(false);
        click("bilet");
        // The first line must match the hint as it stands after the draw, so the name shown and
        // the name kept cannot differ.
        EXPECT_EQ(line(1), f().bilet->hint);
        EXPECT_FALSE(s().ticketAccepted);
    }
    EXPECT_EQ(s().gradeMark, start + 3);
    EXPECT_TRUE(s().scaryTicket);
    EXPECT_EQ(f().bilet->hint, "Очень страшный билет");
    EXPECT_TRUE(backend->faults.empty());
    // The message timer stayed stopped during the question: it is armed afresh after it.
    EXPECT_TRUE(f().Timer1->enabled());
}

// Looking at the ticket draws and asks only in the classroom. In the other stages it is either
// silent or judges whether the task is understood, which depends on having read the crib sheet.
TEST_F(Verbs, TicketOutsideTheClassroomAndAtTheDesk) {
    const int start = s().gradeMark;
    f().bilet->show();
    // These stages give no text and leave the mark alone.
    for (int stage : {stCorridor, stAnswering, stOver}) {
        s().testStage = stage;
        s().curObject = itBilet;
        f().N6Click();
        expectStatus("");
        EXPECT_EQ(s().gradeMark, start);
    }
    for (int stage : {stDesk, stOutside}) {
        s().testStage = stage;
        // Reset on every pass, since the second half of the pass before left it true and the first
        // half needs an unread sheet.
        s().shporaRead = false;
        s().curObject = itBilet;
        f().N6Click();
        expectStatus("Ни хрена не понимаю");
        EXPECT_TRUE(s().taskNotUnderstoodRemark);
        // The same Look after reading must also take back the earlier remark, not just add the
        // understanding.
        s().shporaRead = true;
        s().curObject = itBilet;
        f().N6Click();
        expectStatus("Теперь я вроде врубился в задание");
        EXPECT_FALSE(s().taskNotUnderstoodRemark);
        EXPECT_TRUE(s().taskUnderstood);
    }
    // Checked once at the end: no question was put to the player in any of the five stages.
    for (const auto& l : backend->transcript) EXPECT_EQ(l.find("confirm"), std::string::npos) << l;
}

// The reply depends on the object and the stage together: itShoko gets one text in the corridor
// and another at the desk. The hidden column names the control that must disappear, or is null
// where the thing stays.
TEST_F(Verbs, ThrowTable) {
    struct Case {
        int object;
        int stage;
        const char *l1, *l2, *l3;
        bool ends;  // hits the professor
        const char* hidden;
    } cases[] = {
        {itShoko, stCorridor, "Ничего глупее не придумал?", "", "", false, "shoko"},
        {itShoko, stDesk, "Жаль в препода не попал", "", "", false, "shoko"},
        {itTriapka, stCorridor, "Вспомню дество.", "", "", false, "triapka"},
        {itTriapka, stClassroom, "Жаль , в препода не попал", "", "", false, "triapka"},
        {itMel, stOutside, "Жаль. в препода не попал", "", "", false, "mel"},
        {itZachetka, stClassroom, "На фиг она мне", "", "", false, "zachetka"},
        {itDengi, stCorridor, "Эх, жаль, блин", "", "", false, "dengi"},
        {itList, stDesk, "Фиг с ним", "", "", false, "list"},
        {itRuchka, stDesk, "Фиг с ней", "", "", false, "ruchka"},
        {itBottle, stAnswering, "Ты же в меня, гад, попал", "", "", true, "bottle"},
        {obBilet, stClassroom, "Его сначала взять надо", "", "", false, nullptr},
        {obMelfront, stDesk, "Его сначала взять надо", "", "", false, nullptr},
        {obDoor, stDesk, "Шутник", "", "", false, nullptr},
        {obDvercor, stCorridor, "Шутник", "", "", false, nullptr},
        {obDvercor2, stOutside, "Шутник", "", "", false, nullptr},
        {obWindos, stClassroom, "Шутник", "", "", false, nullptr},
        {obDoska, stClassroom, "Я чё, Шварценеггер?", "", "", false, nullptr},
        {obDosugol, stClassroom, "То есть как?", "", "", false, nullptr},
        {obMelondoska, stClassroom, "Жаль в препода не попал", "", "", false, "melondoska"},
        {obPk, stCorridor, "Да его не оторвать даже!", "", "", false, nullptr},
        {obTriapkafront, stDesk, "Её сначала взять надо!", "", "", false, nullptr},
        {obZachetkamy, stClassroom, "Не дотянуться", "", "", false, nullptr},
        {obTriapkaondoska, stClassroom, "Жаль , в препода не попал", "", "", false, "triapkaondoska"},
        {obPoster, stCorridor, "Как это сделать?", "", "", false, nullptr},
        {obPosterd, stOver, "Такой постер и выкинуть не стыдно", "Только руки пачкать неохота", "", false, nullptr},
    };
    for (const Case& k : cases) {
        f().clearStatus();
        // Over and mark are restored for each row because the beer row ends the test with a 2,
        // which would otherwise spoil the rows after it.
        s().testOver = false;
        s().gradeMark = 3;
        s().testStage = k.stage;
        // Everything is shown again first, so a hidden control can only be the work of this throw.
        // The loop relies on the item ids running without gaps from itShoko to itPortf.
        for (int id = itShoko; id <= itPortf; ++id) f().item(id)->show();
        f().melondoska->show();
        f().triapkaondoska->show();
        s().curObject = k.object;
        // Any nonzero number would do here; it makes the later checks for 0 prove that a throw
        // empties both the held and the offered item.
        s().heldItem = 5;
        s().offeredItem = 5;
        f().N7Click();
        EXPECT_EQ(line(1), k.l1) << k.object;
        EXPECT_EQ(line(2), k.l2) << k.object;
        EXPECT_EQ(line(3), k.l3) << k.object;
        EXPECT_EQ(s().testOver, k.ends) << k.object;
        // A hit turns the 3 into a 2; a miss leaves it.
        EXPECT_EQ(s().gradeMark, k.ends ? 2 : 3) << k.object;
        if (k.hidden) EXPECT_FALSE(c(k.hidden).visible) << k.object;
        EXPECT_EQ(s().curObject, 0);
        EXPECT_EQ(s().heldItem, 0);
        EXPECT_EQ(s().offeredItem, 0);
        EXPECT_TRUE(f().Timer1->enabled());
    }
    // By now the rows for obMelondoska and obTriapkaondoska have thrown both things off the ledge,
    // so neither flag may remain set.
    EXPECT_FALSE(s().melOnBoard);
    EXPECT_FALSE(s().triapkaOnBoard);
}

TEST_F(Verbs, ThrowsThatHitTheProfessor) {
    // The used chalk and the dirty rag hit; the fresh ones miss.
    s().testStage = stDesk;
    f().mel->show();
    // melUsed is what separates a hit from a miss: with the same chalk unused, the table above
    // expects a miss.
    s().melUsed = true;
    s().curObject = itMel;
    f().N7Click();
    expectStatus("Ах ты гад", "Ты же в меня попал", "Вон отсюда");
    EXPECT_TRUE(s().testOver);
    EXPECT_EQ(s().gradeMark, 2);

    s().testOver = false;
    // Starting from 4 shows that a hit sets the mark to 2 and does not merely lower it by one,
    // which would give 3.
    s().gradeMark = 4;
    s().triapkaDirty = true;
    f().triapka->show();
    s().curObject = itTriapka;
    f().N7Click();
    EXPECT_EQ(line(1), "Ты чё в меня кинул, урод?");
    EXPECT_EQ(line(2), "Вон отсюда !");
    EXPECT_TRUE(s().testOver);
    EXPECT_EQ(s().gradeMark, 2);

    // The beer outside the test goes silently, leaving the line as it was.
    s().testOver = false;
    s().testStage = stOutside;
    f().bottle->show();
    // A known text is planted so that silence can be told apart from a cleared line.
    f().say("прежде");
    s().curObject = itBottle;
    f().N7Click();
    EXPECT_EQ(line(1), "прежде");
    EXPECT_FALSE(f().bottle->visible);
    EXPECT_FALSE(s().testOver);
}

// What is said about the sheet depends on the stage, on whether it was read, and on whether the
// task is written; a watching professor overrides all of that.
TEST_F(Verbs, ThrowingTheCribSheetAndTheBriefcase) {
    f().shpora->show();
    s().curObject = itShpora;
    f().N7Click();
    expectStatus("Без неё справлюсь...Может быть.");
    EXPECT_FALSE(f().shpora->visible);

    // Read, with the task written: the last text that applies.
    f().shpora->show();
    s().testStage = stDesk;
    s().shporaRead = true;
    s().listTaskWritten = true;
    // The old text must be replaced here, while the same marker in the next part must survive.
    f().say("прежде");
    s().curObject = itShpora;
    f().N7Click();
    expectStatus("Давно пора от неё избавиться");

    // Read, nothing written, in the classroom: nothing is said.
    f().shpora->show();
    s().listTaskWritten = false;
    f().say("прежде");
    s().curObject = itShpora;
    f().N7Click();
    expectStatus("прежде");

    // Seen by the professor: it is not thrown, he takes it.
    f().shpora->show();
    // The mark is read just before the throw, so the loss of one belongs to the confiscation.
    s().prepodWatching = true;
    const int mark = s().gradeMark;
    s().curObject = itShpora;
    f().N7Click();
    expectStatus("Ага, шпора?!", "Давайте-ка её сюда.");
    EXPECT_EQ(s().gradeMark, mark - 1);
    EXPECT_FALSE(f().shpora->visible);

    // The words alone do not tell whether the briefcase went: the last four rows share one text,
    // but it is kept in the classroom and while answering, and leaves the screen outside and after
    // the test.
    struct Case {
        int stage;
        const char* text;
        bool thrown;
    } cases[] = {{stCorridor, "А что дальше?", false},
                 {stClassroom, "Куда ж я без него", false},
                 {stAnswering, "Куда ж я без него", false},
                 {stOutside, "Куда ж я без него", true},
                 {stOver, "Куда ж я без него", true}};
    for (const Case& k : cases) {
        f().portf->show();
        s().testStage = k.stage;
        s().curObject = itPortf;
        f().N7Click();
        EXPECT_EQ(line(1), k.text) << k.stage;
        EXPECT_EQ(f().portf->visible, !k.thrown) << k.stage;
    }
}

TEST_F(Verbs, ThrowAtPersons) {
    struct Case {
        int person;
        const char *l1, *l2;
    } cases[] = {
        {psBoy, "Товарищей не кидаю!", ""},
        {psDevka1, "Какие-то странные мысли на экзамене.", ""},
        {psDevka2, "Кинуть? Здесь?", "На парту что ли?"},
        {psPrepod, "Неплохо бы его кнуть на пару штук...", ""},
        {psPrepod2, "Неплохо бы его кнуть на пару штук...", ""},
    };
    // curObject is cleared in each row so that the throw is aimed at the person. The person is
    // forgotten afterwards and none of these replies ends the test.
    for (const Case& k : cases) {
        f().clearStatus();
        s().curPerson = k.person;
        s().curObject = 0;
        f().N7Click();
        EXPECT_EQ(line(1), k.l1) << k.person;
        EXPECT_EQ(line(2), k.l2) << k.person;
        EXPECT_EQ(s().curPerson, 0);
        EXPECT_FALSE(s().testOver);
    }
}

// Three things are covered: things that cannot be taken, the briefcase during the test, and which
// pointer file stands for an item in each state.
TEST_F(Verbs, TakeRefusalsAndPointers) {
    struct Case {
        int object;
        const char *l1, *l2;
    } cases[] = {
        {itPortf, "Естественно, я возьму его с собой", ""},
        {obDoor, "Никак", ""},
        {obDvercor, "Никак", ""},
        {obDvercor2, "Никак", ""},
        {obDoska, "Кто мне её даст-то?", ""},
        {obDosugol, "Чего-чего?", ""},
        {obPk, "И зачем?", ""},
        {obWindos, "Никак", ""},
        {obZachetkamy, "Сейчас он мне её не даст", ""},
        {obMelfront, "Теперь уж его не достать", ""},
        {obPoster, "Не сейчас.", "Может, после экзамена."},
        {obPosterd, "Поздно.", "Надо было всё таки раньше брать"},
    };
    for (const Case& k : cases) {
        f().clearStatus();
        // A pending verb is planted in every row, because a refusal has to cancel it as well as
        // hold nothing and keep the ordinary pointer.
        s().cursorMode = cmUse;
        s().curObject = k.object;
        f().N9Click();
        EXPECT_EQ(line(1), k.l1) << k.object;
        EXPECT_EQ(line(2), k.l2) << k.object;
        EXPECT_EQ(s().cursorMode, cmNone);
        EXPECT_EQ(s().heldItem, 0);
        EXPECT_EQ(s().curObject, 0);
        EXPECT_FALSE(backend->pointerCustom());
    }
    // During the test the briefcase goes on the pointer like any item, the verb left pending.
    s().testStage = stClassroom;
    s().cursorMode = cmLook;
    s().curObject = itPortf;
    s().portfClosed = false;
    f().N9Click();
    EXPECT_EQ(s().heldItem, itPortf);
    EXPECT_EQ(s().cursorMode, cmLook);
    EXPECT_EQ(backend->pointerFile(), "pict\\19.cur");
    EXPECT_TRUE(backend->pointerCustom());

    // The pointers of Take and Give: the last replacement that applies wins.
    struct Pointer {
        int item;
        void (*set)(GameState&);
        const char* file;
    } pointers[] = {
        {itMel, [](GameState& g) { g.melUsed = true; }, "pict\\12.cur"},
        {itZachetka, [](GameState& g) { g.zachetkaClosed = true; }, "pict\\4.cur"},
        {itZachetka, [](GameState& g) { g.zachetkaClosed = false; }, "pict\\13.cur"},
        {itZachetka, [](GameState& g) { g.bribeInZachetka = true; g.zachetkaClosed = true; }, "pict\\14.cur"},
        {itDengi, [](GameState& g) { g.beerBought = true; }, "pict\\15.cur"},
        {itList, [](GameState& g) { g.listByDevka2 = true; }, "pict\\17.cur"},
        {itList, [](GameState& g) { g.listByOtlichnik2 = true; }, "pict\\18.cur"},
        {itShpora, [](GameState&) {}, "pict\\9.cur"},
    };
    // Changes pile up from row to row and are not undone. In the second itList row listByDevka2 is
    // still set from the row before, yet listByOtlichnik2 wins with 18.cur; likewise the bribe
    // wins over a closed record book with 14.cur.
    for (const Pointer& p : pointers) {
        p.set(s());
        s().curObject = p.item;
        f().N8Click();
        EXPECT_EQ(backend->pointerFile(), p.file) << p.item;
        // Give records the item in offeredItem, the counterpart of heldItem for Take.
        EXPECT_EQ(s().offeredItem, p.item);
        EXPECT_FALSE(f().Timer1->enabled()) << "Give on an item says nothing";
    }
    // Take with nothing stored shows whatever the slot holds.
    s().curObject = 0;
    f().N9Click();
    EXPECT_EQ(backend->pointerFile(), "pict\\9.cur");
    EXPECT_EQ(s().heldItem, 0);
}

TEST_F(Verbs, GiveAnswers) {
    struct Case {
        int object;
        const char *l1, *l2;
    } cases[] = {
        {obBilet, "Я не препод, чтобы билеты раздавать", ""},
        {obDoor, "Кому?", ""},
        {obDvercor, "Кому?", ""},
        {obDvercor2, "Кому?", ""},
        {obWindos, "Кому?", ""},
        {obDoska, "Она итак не моя", ""},
        {obDosugol, "Лучше сам здесь напишу", ""},
        {obMelondoska, "Его сначала взять надо!", ""},
        {obMelfront, "Его сначала взять надо!", ""},
        {obPk, "Кому он нужен? ", ""},
        {obTriapkafront, "Её сначала взять надо!", ""},
        {obTriapkaondoska, "Её сначала взять надо!", ""},
        {obZachetkamy, "Уже отдал", ""},
        {obPoster, "Даже б если б у меня б такой бы был ,", "  Всё равно не отдал бы никому"},
        {obPosterd, "Да пусть его берёт, кто хочет. Чего привязался!", ""},
        {obLestn, "", ""},
    };
    // A reply arms the message timer and forgets the object, even for the stairs, which get no
    // text at all.
    for (const Case& k : cases) {
        f().clearStatus();
        s().curObject = k.object;
        f().N8Click();
        EXPECT_EQ(line(1), k.l1) << k.object;
        EXPECT_EQ(line(2), k.l2) << k.object;
        EXPECT_TRUE(f().Timer1->enabled());
        EXPECT_EQ(s().curObject, 0);
    }
    // The briefcase is refused before the test and nothing is offered; once the stage is stDesk
    // the same Give puts it in offeredItem.
    s().curObject = itPortf;
    f().N8Click();
    expectStatus("Не отдам");
    EXPECT_EQ(s().offeredItem, 0);
    s().testStage = stDesk;
    s().curObject = itPortf;
    f().N8Click();
    EXPECT_EQ(s().offeredItem, itPortf);
}

TEST_F(Verbs, TakeFromTheLedgeAndTheDesk) {
    sitAtDesk();
    ASSERT_TRUE(f().triapkafront->visible);
    // The right button takes the thing straight away, without choosing a verb first.
    click("triapkafront", MouseButton::Right, 30, 5);
    expectStatus("Вставать нельзя");
    EXPECT_TRUE(f().triapkafront->visible);
    // The refusal leaves the rag where it lies but its number still ends up in heldItem, so
    // heldItem alone does not prove that a thing was taken.
    EXPECT_EQ(s().heldItem, obTriapkafront);
    // Permission to go out also lifts the ban on standing up. The take then swaps the control at
    // the front for the rag among the student's things.
    s().goOutAllowed = true;
    s().curObject = obTriapkafront;
    f().N9Click();
    EXPECT_FALSE(f().triapkafront->visible);
    EXPECT_TRUE(f().triapka->visible);
}
