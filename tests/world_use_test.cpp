// SPDX-License-Identifier: GPL-3.0-or-later
// Use on things and persons, played on the headless backend.
#include "world_fixture.h"

using namespace core;
using ui::MouseButton;
using world_test::Game;

using Use = Game;

// The same click is refused or obeyed depending on the stage. The first successful use only opens
// the briefcase; the items come out one at a time with the uses after it.
TEST_F(Use, BriefcaseRefusedInTheCorridorAndUnpackedInTheClassroomInOrder) {
    use();
    click("portf");
    expectStatus("Не собираюсь я здесь его открывать");
    EXPECT_TRUE(s().portfClosed);

    enterClassroom();
    use();
    click("portf");
    EXPECT_FALSE(s().portfClosed);
    EXPECT_EQ(f().portf->picture, "pict\\ico6.ico");
    EXPECT_EQ(f().portf->hint, "Открытый портфель");
    expectStatus("");
    const char* order[] = {"zachetka", "dengi", "ruchka", "list"};
    // After use i the first i + 1 names are visible and 3 - i items remain. With i = 1 the record
    // book and the money are out, the pen and the sheet are still hidden, and the counter reads 2.
    for (int i = 0; i < 4; ++i) {
        click("portf");
        EXPECT_EQ(s().portfItemsLeft, 3 - i);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(c(order[j]).visible, j <= i) << order[j] << " after use " << i;
    }
    click("portf");  // empty: nothing more
    EXPECT_EQ(s().portfItemsLeft, 0);
    expectStatus("");
    // A use that says nothing still arms the message timer.
    EXPECT_TRUE(f().Timer1->enabled());
}

TEST_F(Use, RecordBookOpensSilentlyOnce) {
    enterClassroom();
    unpackRecordBook();
    click("zachetka");
    EXPECT_FALSE(s().zachetkaClosed);
    EXPECT_EQ(f().zachetka->picture, "pict\\ico3.ico");
    EXPECT_EQ(f().zachetka->hint, "Открытая зачётка");
    expectStatus("");
    // The test plants its own hint. Opening the book again would write the open-book hint over it,
    // so the marker surviving shows that the second click skips that branch.
    f().zachetka->hint = "marker";
    click("zachetka");
    EXPECT_EQ(f().zachetka->hint, "marker");
}

TEST_F(Use, OnPersons) {
    struct Case {
        int person;
        bool strip;
        const char *l1, *l2;
    } cases[] = {
        {psPrepod, false, "Я вам не извращенец какой-нибудь!", ""},
        {psDevka1, false, "Ну не здесь же!", ""},
        {psDevka2, false, "Ну не здесь же!", "Хотя в этом что-то есть..."},
        {psOtlichnik, true, "Я вам не извращенец какой-нибудь!", ""},
    };
    // curObject is zeroed because a stored object would be answered instead of the person. The
    // last row has strip mode on and still expects the ordinary refusal, so the mode alone does
    // not end the game.
    for (const Case& k : cases) {
        f().clearStatus();
        s().stripMode = k.strip;
        s().curObject = 0;
        s().curPerson = k.person;
        f().N5Click();
        EXPECT_EQ(line(1), k.l1) << k.person;
        EXPECT_EQ(line(2), k.l2) << k.person;
        EXPECT_EQ(s().curPerson, 0);
        EXPECT_FALSE(s().stripEnding);
    }
    // A thing clicked before takes precedence over the person.
    s().curObject = itDengi;
    // Both targets are set at once; only the reply about the money may appear.
    s().curPerson = psDevka1;
    f().N5Click();
    expectStatus("Ну нет. Здесь пива не купишь");
    // In strip mode the girls end the game.
    s().stripMode = true;
    s().curPerson = psDevka2;
    f().N5Click();
    EXPECT_TRUE(s().stripEnding);
    EXPECT_TRUE(program->windows.Form5->visible());
    EXPECT_FALSE(f().visible());
}

// The sheet is carried through the real route: found in the corridor, put in the briefcase, and
// back in view at the desk. Only the professor's attention is set by hand, so both outcomes can be
// tried in one sitting.
TEST_F(Use, CribSheetAtTheDeskIsWorthOneMarkOnceAndCaughtWhenWatched) {
    click("lestn");
    look();
    click("pk");
    click("shpora", MouseButton::Right);  // picked up, the verb cancelled
    click("portf");                       // put away in the briefcase: it comes back at the desk
    sitAtDesk();
    ASSERT_EQ(s().testStage, stDesk);
    ASSERT_TRUE(f().shpora->visible);
    // The mark is compared with its value here, because the steps that lead to the desk may
    // already have moved it.
    const int mark = s().gradeMark;
    s().prepodWatching = false;
    use();
    click("shpora");
    expectStatus("То что нужно");
    EXPECT_TRUE(s().shporaRead);
    EXPECT_EQ(s().gradeMark, mark + 1);
    // shporaRead is already set, so a second reading adds nothing and the mark stays at mark + 1.
    click("shpora");
    EXPECT_EQ(s().gradeMark, mark + 1);

    // Being caught costs one mark, even for a sheet already read: mark + 1 goes back to mark, and
    // the sheet is gone.
    s().prepodWatching = true;
    click("shpora");
    expectStatus("Ага, шпора?!", "Давайте-ка её сюда.");
    EXPECT_EQ(s().gradeMark, mark);
    EXPECT_FALSE(f().shpora->visible);
}

TEST_F(Use, CribSheetBeforeTheTestAndInTheClassroom) {
    click("lestn");
    look();
    click("pk");
    use();
    click("shpora");
    expectStatus("Шпаргалки используют на экзамене, а не до.");
    // The stage is changed directly instead of through the door, since walking in with the sheet
    // would end the test before it could be used.
    s().testStage = stClassroom;
    click("shpora");
    expectStatus("");
    EXPECT_FALSE(s().shporaRead);
}

// The door is tried first without permission, then with it, and the return goes through the other
// door, dvercor2. The picture and the persons must swap both ways.
TEST_F(Use, GoingOutDuringAGrantedMinuteAndComingBack) {
    sitAtDesk();
    use();
    click("door");
    expectStatus("Как?");
    EXPECT_EQ(s().testStage, stDesk);

    // The granted minute is put together by hand: the permission, a running 60-second Timer5, and
    // a sheet handed over beforehand, which has to be ready on the return.
    s().goOutAllowed = true;
    f().Timer5->setInterval(60000);
    f().Timer5->start();
    s().listHandedOver = true;
    click("door");
    EXPECT_EQ(s().testStage, stOutside);
    EXPECT_TRUE(f().Image->visible);
    EXPECT_EQ(f().Image->picture, "pict\\pictc.jpg");
    EXPECT_FALSE(f().prepod->visible);
    EXPECT_TRUE(f().poster->visible);
    EXPECT_TRUE(f().dvercor2->visible);
    EXPECT_TRUE(f().pk->visible);
    // Leaving stops the countdown, so the minute cannot run out while the student is outside.
    EXPECT_FALSE(f().Timer5->enabled());

    click("dvercor2");
    expectStatus("Прошла минута");
    EXPECT_EQ(s().testStage, stDesk);
    EXPECT_TRUE(s().wentOut);
    EXPECT_TRUE(f().prepod->visible);
    EXPECT_FALSE(f().Image->visible);
    EXPECT_FALSE(s().testOver);
    // The permission is spent by one trip; another one would need a new grant.
    EXPECT_FALSE(s().goOutAllowed);
    EXPECT_TRUE(s().listReady);
}

TEST_F(Use, DoorWhenOnlyTheClosingIsAllowed) {
    sitAtDesk();
    // goOutAllowed stays unset: permission to close the door gives its own reply and does not let
    // the student out.
    s().doorCloseAllowed = true;
    use();
    click("door");
    expectStatus("Так просто дверь не хочет закрываться.");
    EXPECT_EQ(s().testStage, stDesk);
}

// The rag needs something to wipe. It is refused and stays on the ledge until the chalk has been
// used, and then the wipe also moves it into the student's things as a dirty rag.
TEST_F(Use, RagOnTheLedgeWipesOnlyAfterWriting) {
    enterClassroom();
    use();
    click("triapkaondoska");
    expectStatus("Я не дежурный");
    EXPECT_TRUE(f().triapkaondoska->visible);

    click("melondoska");  // the chalk writes on the corner
    EXPECT_EQ(f().dosugol->picture, "pict\\pict11.jpg");
    EXPECT_TRUE(s().melUsed && s().wroteOnBoard && s().dosugolWritten);
    // Using the chalk from the ledge also takes it: the ledge flag drops and the item appears
    // among the student's things with its used look.
    EXPECT_FALSE(s().melOnBoard);
    EXPECT_TRUE(f().mel->visible);
    EXPECT_EQ(f().mel->picture, "pict\\ico4.ico");
    EXPECT_EQ(f().mel->hint, "Мел слегка поюзаный");
    expectStatus("");

    click("triapkaondoska");
    expectStatus("Зачем тогда писал?");
    EXPECT_TRUE(s().triapkaDirty);
    EXPECT_FALSE(s().triapkaOnBoard || s().dosugolWritten);
    // Wiping brings in a picture of its own, pict9.jpg, in place of the written corner's
    // pict11.jpg.
    EXPECT_EQ(f().dosugol->picture, "pict\\pict9.jpg");
    EXPECT_TRUE(f().triapka->visible);
    EXPECT_EQ(f().triapka->hint, "Грязная тряпка");
}

TEST_F(Use, FixedReplies) {
    struct Case {
        int object;
        const char *l1, *l2, *l3;
    } cases[] = {
        {itTriapka, "Как её использовать?", "", ""},
        {itMel, "Как его использовать?", "", ""},
        {itBilet, "Да уж, пора и готовиться", "", ""},
        {itList, "В туалет пока неохота", "", ""},
        {itRuchka, "Мне пока нечего писать", "", ""},
        {obBilet, "Никак", "", ""},
        {obDoska, "Ну и как?", "Здесь уже написано!", ""},
        {obDosugol, "Можно разместить здесь", "Свою рекламу, например", "Только как?"},
        {obPk, "Что тушить будем?", "", ""},
        {obTriapkafront, "Как же я её использую-то?", "", ""},
        {obWindos, "Выпрыгивать я пока не намерен", "", ""},
        {obZachetkamy, "Я уже сделал всё, что мог.", "", ""},
        {obMelfront, "Теперь уже поздно.", "", ""},
        {obPoster, "Что значит \"Использовать\"?", "Тут смотреть надо!", ""},
        {obPosterd, "Поздно", "", ""},
        {27, "", "", ""},
    };
    // The status is not cleared between rows, so each reply must also remove what the previous one
    // left. The row for 27 has no text and expects three empty lines after "Поздно".
    for (const Case& k : cases) {
        s().curObject = k.object;
        f().N5Click();
        EXPECT_EQ(line(1), k.l1) << k.object;
        EXPECT_EQ(line(2), k.l2) << k.object;
        EXPECT_EQ(line(3), k.l3) << k.object;
        EXPECT_EQ(s().curObject, 0);
    }
    // The pen and the window have a second reply each, chosen by state: the task being understood,
    // and the window already written on.
    s().taskUnderstood = true;
    s().curObject = itRuchka;
    f().N5Click();
    expectStatus("Мне нечего добавить.");
    f().windosShows(true);
    s().curObject = obWindos;
    f().N5Click();
    expectStatus("Она уже исписана");
}

TEST_F(Use, EatingAndDrinking) {
    const int mark = s().gradeMark;
    use();
    click("shoko");
    expectStatus("Вообще-то вкусно!");
    EXPECT_FALSE(f().shoko->visible);
    EXPECT_TRUE(s().shokoWastedRemark);
    // The bottle is put on screen by hand, as nothing in this test buys it.
    f().bottle->show();
    click("bottle");
    expectStatus("А студент в пьяном виде", "может сдавать экзамен?");
    EXPECT_FALSE(f().bottle->visible);
    // Measured from before the chocolate, so the two together cost exactly one mark.
    EXPECT_EQ(s().gradeMark, mark - 1);
}

TEST_F(Use, StairsMoveUpstairsFromAnywhere) {
    // The object is stored directly, with no verb chosen and no click.
    s().curObject = obLestn;
    f().N5Click();
    EXPECT_FALSE(f().corr->visible || f().lestn->visible || f().boy->visible);
    EXPECT_TRUE(f().mainscreen->visible && f().devka1->visible && f().otlichnik->visible);
    EXPECT_EQ(s().curObject, 0);
}

TEST_F(Use, CorridorDoorEntersWithTheCribSheetWithoutASave) {
    click("lestn");
    look();
    click("pk");
    use();
    click("dvercor");
    expectStatus("Ну, ни пуха..");
    EXPECT_TRUE(s().enteringRoom);
    // Every line the backend recorded is searched, so an offer to save at any point up to here
    // fails the test.
    for (const auto& l : backend->transcript) EXPECT_EQ(l.find("Сохранить"), std::string::npos) << l;
    // The door only raises enteringRoom; the entry itself happens when the two-second message
    // timer runs out.
    wait(2000);
    EXPECT_EQ(s().testStage, stClassroom);
    expectStatus("Молодой человек!", "Печально, что вы пришли со шпаргалкой.", "Неудовлетворительно!");
    EXPECT_TRUE(s().testOver && s().shporaCaughtRemark);
    EXPECT_EQ(s().gradeMark, 2);
}

TEST_F(Use, AMissingPictureSkipsTheRestOfTheClick) {
    enterClassroom();
    // The file is deleted after the classroom is set up, so the briefcase click is the first to
    // miss it.
    world_test::fs::remove(base / "game" / "pict" / "ico6.ico");
    use();
    click("portf");
    // The recorded text contains the quotes and a doubled backslash, hence the four backslashes in
    // the literal.
    ASSERT_EQ(errors(), std::vector<std::string>{"\"pict\\\\ico6.ico\""});
    // The hint would change after the picture, so it keeps its old text. The briefcase already
    // counts as open, though, which is why the next click unpacks instead of opening it again.
    EXPECT_EQ(f().portf->hint, "Портфель");
    // The game goes on: the next click takes the record book out.
    click("portf");
    EXPECT_TRUE(f().zachetka->visible);
}
