// SPDX-License-Identifier: GPL-3.0-or-later
// Items offered to people: the rows of their tables that the scenarios do not play.
#include <gtest/gtest.h>

#include <functional>

#include "harness.h"

using namespace core;
using ui::MouseButton;

namespace {

// One row of the table: an item offered to a person, and what must follow. setUp and holds may be
// null, for a row that needs no preparation or checks nothing beyond the status.
struct Offer {
    const char* what;
    int person;
    int item;
    std::function<void(TForm1&)> setUp;
    // A row with one line of text still has both separators: "Далеко||" means that the second and
    // third lines are empty.
    const char* status;                       // the three lines joined with |
    std::function<bool(TForm1&)> holds;       // what else must hold afterwards
};

// Plays each row in a new game, so that no row sees what another one changed: show the items,
// apply the row's set-up, offer the item, then compare the status and the state.
TEST(Persons, ItemsOffered) {
    // In the classroom, with the three tickets still on the professor's table.
    auto stage = [](int st) {
        // The stage is captured by value because the returned function runs later, when the
        // parameter of the outer one is gone.
        return [st](TForm1& f) {
            f.state.testStage = st;
            for (ui::Component* t : {f.bil1, f.bil2, f.bil3}) t->show();
        };
    };
    // Rows often come in pairs that differ in one condition, such as the chocolate with and
    // without the deal. Visibility tells the outcome: an item that was taken is hidden, a refused
    // one still shows. The row after the test offers to psDvoechnik but expects curPerson to end
    // as psDvoechnik2.
    const Offer offers[] = {
        {"chocolate to the girl at her desk, deal made", psDevka2, itShoko,
         [](TForm1& f) { f.state.devka1Friendly = true; }, "Отлично. Как договорились.||",
         [](TForm1& f) { return !f.shoko->visible && f.state.devkaGotShoko && !f.state.devka1Friendly; }},
        {"chocolate to the girl at her desk, no deal", psDevka2, itShoko, nullptr, "В подачках не нуждаюсь||",
         [](TForm1& f) { return f.shoko->visible && !f.state.devkaGotShoko; }},
        {"beer to the girl at her desk", psDevka2, itBottle, nullptr, "В подачках не нуждаюсь||",
         [](TForm1& f) { return f.bottle->visible; }},
        {"crib sheet to the girl at her desk", psDevka2, itShpora, nullptr, "Спасибо.||",
         [](TForm1& f) { return !f.shpora->visible; }},
        {"sheet to the girl before she agreed", psDevka2, itList, nullptr, "У меня есть свой||",
         [](TForm1& f) { return f.list->visible && !f.state.listHandedOver; }},
        {"rag to the professor", psPrepod, itTriapka, stage(stClassroom), "Я это,пожалуй,заберу||",
         [](TForm1& f) { return !f.triapka->visible; }},
        {"dirty rag to the professor", psPrepod, itTriapka,
         [stage](TForm1& f) {
             // Calling stage() only makes the function, so it is called at once with this form;
             // the row then adds its own flag to the same set-up.
             stage(stClassroom)(f);
             f.state.triapkaDirty = true;
         },
         "Оставь себе||", [](TForm1& f) { return f.triapka->visible; }},
        {"crib sheet to the professor from the desk", psPrepod, itShpora, stage(stDesk), "За честность прощаю||",
         [](TForm1& f) { return !f.shpora->visible && !f.state.testOver; }},
        {"beer to the professor", psPrepod, itBottle, stage(stClassroom), "Подкупить?|......МЕНЯ ???|",
         [](TForm1& f) { return f.state.testOver && f.state.gradeMark == 2 && f.state.bribeFailedRemark; }},
        {"briefcase to the professor", psPrepod, itPortf, stage(stClassroom), "Мне он не нужен||",
         [](TForm1& f) { return f.portf->visible; }},
        {"chalk to the professor from the desk", psPrepod, itMel, stage(stDesk), "Далеко||",
         [](TForm1& f) { return f.mel->visible; }},
        {"chocolate to the poor student", psDvoechnik, itShoko, nullptr, "Спасибо, братан||",
         [](TForm1& f) { return !f.shoko->visible; }},
        {"crib sheet to the poor student after the test", psDvoechnik, itShpora, stage(stOver),
         "У меня их целый воз||", [](TForm1& f) { return f.shpora->visible && f.state.curPerson == psDvoechnik2; }},
        {"sheet to the poor student", psDvoechnik, itList, nullptr, "Не надо||",
         [](TForm1& f) { return f.list->visible; }},
        {"money to the poor student before the deal", psDvoechnik, itDengi, nullptr, "Спасибо, братан||",
         [](TForm1& f) { return !f.dengi->visible && !f.state.beerBought; }},
        {"money to the poor student after the deal, with the bribe made", psDvoechnik, itDengi,
         [](TForm1& f) {
             // The deal is what separates this row from the one before it, where the money is
             // taken with thanks and beerBought stays false.
             f.state.beerDealAgreed = true;
             f.state.bribeInZachetka = true;
         },
         "||",
         [](TForm1& f) {
             // The money is used up here: its component is hidden and its picture becomes
             // "design", while the beer appears in exchange.
             return !f.dengi->visible && f.dengi->picture == "design" && f.bottle->visible && f.state.beerBought;
         }},
        {"crib sheet to the poor student downstairs", psBoy, itShpora, nullptr, "У меня их целый воз||",
         [](TForm1& f) { return f.shpora->visible; }},
        {"pen to the top student at his desk, door allowed", psOtlichnik2, itRuchka,
         [](TForm1& f) { f.state.doorCloseAllowed = true; }, "Не до ерунды сейчас.||", nullptr},
        {"sheet to the top student who has not talked, out allowed", psOtlichnik2, itList,
         [](TForm1& f) { f.state.goOutAllowed = true; }, "Он слишком далеко||",
         [](TForm1& f) { return f.list->visible; }},
        {"pen to the girl in the corridor", psDevka1, itRuchka, nullptr, "Спасибо, не надо.||",
         [](TForm1& f) { return f.ruchka->visible; }},
    };
    for (const Offer& o : offers) {
        test::Game g;
        g.newGame();
        TForm1& f = g.f1();
        // Showing the items first makes the later checks mean something, since an item hidden from
        // the start would look as if it had been taken. The loop relies on the ids from itShoko to
        // itPortf being consecutive.
        for (int id = itShoko; id <= itPortf; ++id) f.item(id)->show();
        // Runs after the items are shown, so a row's own changes have the last word.
        if (o.setUp) o.setUp(f);
        g.app().deliver([&] {
            // Sets the three fields directly to the offered item, in place of the clicks that
            // would pick it up, and then presses the left button on the person.
            f.state.cursorMode = f.state.heldItem = f.state.offeredItem = o.item;
            f.personMouseDown(o.person, MouseButton::Left);
        });
        EXPECT_EQ(g.status(), o.status) << o.what;
        // Calling an empty std::function throws, so a row with a null check is passed over here.
        if (o.holds) EXPECT_TRUE(o.holds(f)) << o.what;
        // Accepted or refused, the offer is over: no item stays on offer, the cursor mode is back
        // to 0 and Timer1 is running.
        EXPECT_EQ(f.state.offeredItem, 0) << o.what;
        EXPECT_EQ(f.state.cursorMode, 0) << o.what;
        EXPECT_TRUE(f.Timer1->enabled()) << o.what;
    }
}

}  // namespace
