// SPDX-License-Identifier: GPL-3.0-or-later
// The saved game: the offers at the two save points, the record, and loading it back.
#include <gtest/gtest.h>

#include <random>

#include "core/savefile.h"
#include "core/savegame.h"
#include "shell/main_menu.h"
#include "side_fixture.h"

using sidetest::GameRun;

namespace {

// A code is one byte: 100 plus the weights 100, 10 and 1 of the facts that hold. No fact gives 'd'
// (100), the two lower ones give 'o' (111), and all three give 211, which still fits in a byte.
std::string code(int weights) { return std::string(1, char(100 + weights)); }

// Keeps two outcomes apart: nullopt when there is no save file, and an empty string when a file
// was written with nothing in it.
std::optional<std::string> savedRecord(GameRun& g) {
    auto bytes = ui::readWholeFile(g.saveDir / "save.sav");
    if (!bytes) return std::nullopt;
    return core::decodeSaveRecord(*bytes);
}

// A run that starts with this record (plain form) saved, and loads it.
std::unique_ptr<GameRun> loadRecord(const std::string& record, bool raw = false) {
    // The callback writes the save while the run is being set up, so the menu starts with it in
    // place and Button5 can load it. With raw set the bytes go to the file unencoded, which lets a
    // test store arbitrary data.
    auto g = std::make_unique<GameRun>(1, true, [&](GameRun& run) {
        sidetest::writeBytes(run.saveDir / "save.sav", raw ? record : core::encodeSaveRecord(record));
    });
    g->press(*g->f5().Button5);
    return g;
}

// Turns each field listed by core::stateFields into text under its name, so two whole states can
// be compared at once and a mismatch names the field.
std::map<std::string, std::string> stateText(const core::GameState& s) {
    std::map<std::string, std::string> out;
    for (const auto& f : core::stateFields()) out[f.name] = core::stateValue(s, f);
    return out;
}

}  // namespace

TEST(SaveGame, TheRecordKeepsTheFactsOfItsKind) {
    GameRun g;
    TForm1& f = g.f1();
    core::GameState& s = g.state();
    // savePointCount picks the kind of record: 1 gives a two-character record, 2 a seven-character
    // one and 3 an empty one.
    s.savePointCount = 1;
    EXPECT_EQ(core::saveRecord(f), "1" + code(0));
    // otlichnikHelps weighs 10 and devkaGotShoko 1, so the code is 100 + 11 = 111, the letter 'o'.
    // shporaFound adds its 100 below.
    s.otlichnikHelps = s.devkaGotShoko = true;
    EXPECT_EQ(core::saveRecord(f), "1o");
    s.shporaFound = true;
    EXPECT_EQ(core::saveRecord(f), "1" + code(111));

    s.savePointCount = 2;
    f.shoko->show();
    f.ruchka->show();
    f.mel->show();
    s.melUsed = true;
    s.beerBought = true;
    s.listTaskWritten = s.listByDevka2 = true;
    s.scaryTicket = true;
    s.girlSpecialReply = true;
    s.melOnBoard = false;
    s.triapkaOnBoard = true;
    // Six codes follow the kind. In the fourth, 102 is 100 for scaryTicket plus 2 for the list.
    // The fifth is 10 for girlSpecialReply; bribeInZachetka would add 1. The last is 10 for
    // triapkaOnBoard, without the 1 that melOnBoard would add.
    EXPECT_EQ(core::saveRecord(f), "2" + code(101) + code(111) + code(100) + code(102) + code(10) + code(10));

    s.savePointCount = 3;
    EXPECT_EQ(core::saveRecord(f), "");
}

// savePointCount counts offers, not saves: the declined one already raises it to 1, so accepting
// the next writes the second kind.
TEST(SaveGame, DecliningTheFirstOfferAndAcceptingTheSecondWritesTheSecondKind) {
    GameRun g;
    g.press(*g.f5().Button1);
    g.takeMessages();
    // The answer has to be queued before the event, because the question is asked while
    // saveExecute runs.
    g.backend->queueAnswer(false);
    g.event([&] { g.f1().saveExecute(); });
    EXPECT_EQ(g.takeMessages(), std::vector<std::string>{"Сохранить игру?"});
    EXPECT_EQ(savedRecord(g), std::nullopt);
    EXPECT_EQ(g.state().savePointCount, 1);
    EXPECT_TRUE(g.f5().Button5->enabled);

    g.backend->queueAnswer(true);
    g.event([&] { g.f1().saveExecute(); });
    auto record = savedRecord(g);
    ASSERT_TRUE(record);
    // One character for the kind and six codes.
    EXPECT_EQ(record->size(), 7u);  // no line break
    EXPECT_EQ((*record)[0], '2');
    EXPECT_EQ(g.state().savePointCount, 2);
}

// Encoding keeps the length, so the first kind takes two bytes on disk. The second offer is
// declined but still counted, which makes the accepted one the third, and its empty record
// replaces the earlier save.
TEST(SaveGame, AFirstSaveIsTwoBytesAndAThirdOfferWritesAnEmptyFile) {
    GameRun g;
    g.press(*g.f5().Button1);
    g.state().devkaGotShoko = true;
    g.backend->queueAnswer(true);
    g.event([&] { g.f1().saveExecute(); });
    EXPECT_EQ(savedRecord(g), "1" + code(1));
    EXPECT_EQ(ui::readWholeFile(g.saveDir / "save.sav")->size(), 2u);
    g.backend->queueAnswer(false);
    g.backend->queueAnswer(true);
    g.event([&] { g.f1().saveExecute(); });
    g.event([&] { g.f1().saveExecute(); });
    EXPECT_EQ(savedRecord(g), "");

    // The next start finds nothing to load.
    GameRun next(1, true, [&](GameRun& run) { std::filesystem::copy_file(g.saveDir / "save.sav", run.saveDir / "save.sav"); });
    EXPECT_FALSE(next.f5().Button5->enabled);
}

// Begins with a readable save on disk, because the point is what remains of it: a failed write
// must leave the old record whole, not emptied or half replaced.
TEST(SaveGame, ASaveThatCannotBeWrittenIsReportedAndKeepsTheOldOne) {
    GameRun g(1, true, [](GameRun& run) { sidetest::writeBytes(run.saveDir / "save.sav", core::encodeSaveRecord("1o")); });
    g.press(*g.f5().Button1);
    g.takeMessages();
    g.backend->failWrites = true;
    g.backend->queueAnswer(true);
    g.event([&] { g.f1().saveExecute(); });
    // The question comes first and the error after it, so the player learns that the save they
    // agreed to was not made.
    EXPECT_EQ(g.takeMessages(), (std::vector<std::string>{"Сохранить игру?", ui::fileErrorText("save.sav")}));
    EXPECT_EQ(savedRecord(g), "1o");
}

TEST(SaveGame, LoadingTheFirstKindRestoresItsThreeFacts) {
    struct Case {
        std::string record;
        bool shporaFound, devkaGotShoko, otlichnikHelps;
    };
    // Each of the three weights is tried alone, besides none and all, so a mix-up between two
    // facts would show. "1o" carries 11 and restores the two lower facts but not shporaFound.
    for (const Case& c : {Case{"1d", false, false, false}, Case{"1o", false, true, true},
                          Case{"1" + code(100), true, false, false}, Case{"1" + code(111), true, true, true},
                          Case{"1" + code(10), false, false, true}, Case{"1" + code(1), false, true, false}}) {
        auto g = loadRecord(c.record);
        const core::GameState& s = g->state();
        EXPECT_EQ(s.shporaFound, c.shporaFound) << c.record;
        EXPECT_EQ(s.devkaGotShoko, c.devkaGotShoko) << c.record;
        EXPECT_EQ(s.otlichnikHelps, c.otlichnikHelps) << c.record;
        // The count resumes at 1, as if the first offer had just been made, so the next one writes
        // the second kind.
        EXPECT_EQ(s.savePointCount, 1);
        EXPECT_TRUE(s.firstProfLook);
        EXPECT_FALSE(s.corridorSilentRemark);
        // The request to load is cleared once served; left set, it would still be there for a
        // later start of the game.
        EXPECT_FALSE(s.loadRequested);
        EXPECT_EQ(g->backend->musicFile(), "music\\mus1.mid");
        EXPECT_TRUE(g->f1().mainscreen->visible);
        EXPECT_EQ(s.testStage, core::stClassroom);  // just inside the classroom, before the ticket
        EXPECT_TRUE(g->takeMessages().empty()) << c.record;
    }
}

// Loads three records of the second kind: one with no weights, one with nearly all of them, and a
// mixed one. The checks shared by all three come first, then those of the case.
TEST(SaveGame, LoadingTheSecondKindResumesAtTheProfessorsTable) {
    struct Case {
        std::string record;
        int testMark;
        std::string listPicture, listHint;
        std::function<void(GameRun&)> check;
    };
    // The units of the fourth code decide the list and the mark together: 0 gives mark 3 with
    // ico7, 2 gives 4 with ico8, and 3 gives 5 with ico9. The 100 in the third record's 102 sets
    // scaryTicket and doesn't touch the mark.
    const std::vector<Case> cases = {
        {"2" + code(0) + code(0) + code(0) + code(0) + code(0) + code(0), 3, "pict\\ico7.ico", "Здесь все мои знания",
         [](GameRun& g) {
             const core::GameState& s = g.state();
             EXPECT_TRUE(s.listTaskWritten);
             EXPECT_FALSE(s.listByDevka2);
             EXPECT_FALSE(s.melOnBoard);
             EXPECT_FALSE(s.triapkaOnBoard);
             EXPECT_FALSE(g.f1().shoko->visible);
             EXPECT_FALSE(g.f1().dengi->visible);
         }},
        {"2" + code(111) + code(111) + code(111) + code(3) + code(11) + code(11), 5, "pict\\ico9.ico", "Это мой листок",
         [](GameRun& g) {
             const core::GameState& s = g.state();
             TForm1& f = g.f1();
             EXPECT_TRUE(f.shoko->visible);
             EXPECT_TRUE(f.triapka->visible);
             EXPECT_TRUE(f.ruchka->visible);
             EXPECT_TRUE(s.melUsed);
             EXPECT_TRUE(f.mel->visible);
             EXPECT_EQ(f.mel->picture, "pict\\ico4.ico");
             EXPECT_TRUE(s.beerBought);
             EXPECT_TRUE(f.bottle->visible);
             EXPECT_TRUE(s.dvoechnikGotBeer);
             EXPECT_EQ(f.dengi->picture, "pict\\ico1.ico");
             EXPECT_TRUE(f.dengi->visible);
             // A units value of 3 sets both list flags, not just the one for the better list.
             EXPECT_TRUE(s.listByDevka2 && s.listByOtlichnik2);
             EXPECT_FALSE(s.scaryTicket);
             EXPECT_TRUE(s.bribeInZachetka);
             EXPECT_TRUE(s.girlSpecialReply);
             EXPECT_TRUE(s.melOnBoard);
             EXPECT_TRUE(s.triapkaOnBoard);
         }},
        {"2" + code(0) + code(1) + code(10) + code(102) + code(1) + code(10), 4, "pict\\ico8.ico", "Это мой листок",
         [](GameRun& g) {
             // Facts that often go together are split here: the chalk is carried but unused, and
             // the beer was given although beerBought is off. Deriving one flag from the other
             // would fail.
             const core::GameState& s = g.state();
             EXPECT_TRUE(g.f1().mel->visible);
             EXPECT_FALSE(s.melUsed);
             EXPECT_TRUE(s.dvoechnikGotBeer);
             EXPECT_FALSE(s.beerBought);
             EXPECT_TRUE(s.scaryTicket);
             EXPECT_FALSE(s.girlSpecialReply);
             EXPECT_FALSE(s.melOnBoard);
             EXPECT_TRUE(s.triapkaOnBoard);
         }},
    };
    for (const Case& c : cases) {
        auto g = loadRecord(c.record);
        const core::GameState& s = g->state();
        EXPECT_EQ(s.testMark, c.testMark);
        EXPECT_EQ(s.testStage, core::stAnswering);
        // The count after this kind is 0, unlike the 1 that loading the first kind leaves.
        EXPECT_EQ(s.savePointCount, 0);
        EXPECT_FALSE(s.corridorSilentRemark);
        EXPECT_TRUE(g->f1().list->visible);
        EXPECT_EQ(g->f1().list->picture, c.listPicture);
        EXPECT_EQ(g->f1().list->hint, c.listHint);
        EXPECT_TRUE(g->f1().bilet->visible);
        EXPECT_FALSE(g->f1().zachetka->visible);
        EXPECT_FALSE(g->f1().portf->visible);
        EXPECT_TRUE(g->f1().mainscreen->visible);
        EXPECT_EQ(g->backend->musicFile(), "music\\mus3.mid");
        EXPECT_TRUE(g->takeMessages().empty());
        c.check(*g);
    }
}

TEST(SaveGame, AMissingSaveIsReportedAndLeavesAFreshGame) {
    GameRun g;
    g.event([&] {
        // Sets the request by hand and calls the start handler directly, which reaches the loading
        // code in a run that has no save file.
        g.state().loadRequested = true;
        g.f5().Button1Click();
    });
    EXPECT_EQ(g.takeMessages(), std::vector<std::string>{ui::fileErrorText("save.sav")});
    EXPECT_EQ(g.state().savePointCount, 0);
    EXPECT_EQ(g.state().testStage, core::stCorridor);
    EXPECT_TRUE(g.f1().mainscreen->visible);
}

TEST(SaveGame, ADamagedOrForeignSaveRestoresNothingAndNeverCrashes) {
    // What a load of a record of no kind leaves: the upper corridor of a fresh game.
    auto fresh = loadRecord("x");
    const auto freshState = stateText(fresh->state());
    EXPECT_TRUE(fresh->takeMessages().empty());

    // Each record breaks one rule: too short, too long, a byte below 100, a weight digit of 2 (112
    // is 100 + 12), a second code of 10 without its 1, or a list value of 4. All must give the
    // error message and restore nothing, not even the facts read before the bad code.
    for (const std::string& bad : std::vector<std::string>{"1", "1dd", std::string("1") + char(99),
                                   std::string("1") + char(112), "2ddd", "2dddddd" + std::string("d"),
                                   "2" + code(0) + code(10) + code(0) + code(0) + code(0) + code(0),
                                   "2" + code(0) + code(0) + code(0) + code(4) + code(0) + code(0)}) {
        auto g = loadRecord(bad);
        EXPECT_EQ(stateText(g->state()), freshState) << bad;
        EXPECT_EQ(g->takeMessages(), std::vector<std::string>{ui::fileErrorText("save.sav")}) << bad;
    }

    // The seed is fixed, so a failing round number points to the same bytes on each run.
    std::mt19937 rng(20021);
    for (int round = 0; round < 150; ++round) {
        std::string stored(size_t(rng() % 10), '\0');
        for (char& c : stored) c = char(rng() % 256);
        // Random first bytes would rarely decode to a known kind. Every third round therefore
        // stores '1' or '2' with the offset taken off, so that the checks on the codes behind it
        // are reached too.
        if (round % 3 == 0 && !stored.empty()) stored[0] = char('1' + int(rng() % 2) - core::kSaveOffset);
        auto g = loadRecord(stored, true);
        // Only the first line counts, and it is cut at a line break in the stored bytes, before
        // decoding. Without a break, find_first_of gives npos and substr keeps everything.
        const std::string line = core::decodeSaveRecord(stored.substr(0, stored.find_first_of("\r\n")));
        // A random record may happen to be readable and then rightly changes the state, so only
        // unreadable ones are held to the fresh state.
        if (!core::saveRecordReadable(line)) EXPECT_EQ(stateText(g->state()), freshState) << round;
        EXPECT_FALSE(g->app().ended());
        // A file whose first line is empty leaves LOAD disabled and the menu open.
        EXPECT_TRUE(g->f1().enabled() || !g->f5().Button5->enabled);
    }
}
