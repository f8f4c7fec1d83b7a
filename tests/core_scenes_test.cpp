// The doors' replies to a held item, the look pointer in strip mode, and the music of the
// answering scene.
#include <algorithm>
#include <cctype>

#include "world_fixture.h"

using namespace core;

namespace {

class Scenes : public world_test::Game {
protected:
    // Picks the item up (it is shown first: how it came into the inventory is another story) and
    // applies it to the picture.
    void apply(int id, const std::string& target) {
        f().item(id)->show();
        app().mouseDown(f(), f().item(id)->absLeft() + 16, f().item(id)->absTop() + 16, ui::MouseButton::Left);
        ASSERT_EQ(s().heldItem, id);
        click(target);
    }
    // Everything the frame does after an item has been applied to a door.
    void expectAppliedTo(const std::string& target, const std::string& reply) {
        expectStatus(reply);
        EXPECT_EQ(s().curObject, 0) << target;
        EXPECT_EQ(s().heldItem, 0) << target;
        EXPECT_EQ(s().cursorMode, cmNone) << target;
        EXPECT_FALSE(backend->pointerCustom()) << target;
        EXPECT_TRUE(f().Timer1->enabled()) << target;
    }
    int transcriptLines(const std::string& part) const {
        return int(std::count_if(backend->transcript.begin(), backend->transcript.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};

}  // namespace

TEST_F(Scenes, TheClassroomDoorSeenFromTheDeskAnswersEachItem) {
    sitAtDesk();
    ASSERT_EQ(s().testStage, stDesk);
    struct Case {
        int item;
        bool closeAllowed, goOutAllowed;
        const char* reply;
        bool itemStays;
    };
    const Case cases[] = {
        {itList, false, false, "Так ничего не выйдет.", true},
        {itShoko, true, false, "Так ничего не выйдет.", true},
        {itTriapka, false, false, "Вставать нельзя", true},
        {itTriapka, false, true, "Вставать нельзя", true},
        {itTriapka, true, true, "Неохота", true},
        {itMel, false, false, "Ура! Попал! Прямо в дверь!", false},
        {itRuchka, false, false, "Ура! Попал! Прямо в дверь!", false},
        {itBottle, true, true, "Ура! Попал! Прямо в дверь!", false},
    };
    for (const Case& c : cases) {
        s().doorCloseAllowed = c.closeAllowed;
        s().goOutAllowed = c.goOutAllowed;
        apply(c.item, "door");
        expectAppliedTo("door", c.reply);
        EXPECT_EQ(f().has(c.item), c.itemStays) << c.reply << " " << c.item;
        EXPECT_FALSE(f().doorc->visible) << "only the rag, when allowed alone, closes the door";
        EXPECT_FALSE(s().doorClosed);
        EXPECT_EQ(s().doorCloseAllowed, c.closeAllowed) << "the permission stays";
    }
}

TEST_F(Scenes, TheCorridorDoorsRefuseAndTheBeerBreaks) {
    goUpstairs();
    apply(itShoko, "dvercor");
    expectAppliedTo("dvercor", "Зачем?");
    EXPECT_TRUE(f().has(itShoko));
    EXPECT_EQ(f().dvercor->picture, "") << "the door stays as it was";

    // The door back into the classroom, out in the corridor during the preparation.
    f().dvercor2->show();
    apply(itShoko, "dvercor2");
    expectAppliedTo("dvercor2", "Зачем?");
    EXPECT_TRUE(f().has(itShoko));
    apply(itBottle, "dvercor2");
    expectAppliedTo("dvercor2", "Упс! Разбил...");
    EXPECT_FALSE(f().has(itBottle));
}

TEST_F(Scenes, InStripModeTheEyeIsLoadedOverTheLookPointer) {
    for (const auto& e : world_test::fs::directory_iterator(base / "game" / "pict")) {
        std::string n = e.path().filename().string();
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (n == "cr_view.cur") world_test::fs::remove(e.path());
    }
    s().stripMode = true;
    look();
    // The ordinary look pointer is asked for first, and reported; the eye is shown all the same.
    ASSERT_EQ(errors(), std::vector<std::string>{"\"Pict\\\\CR_VIEW.cur\""});
    EXPECT_EQ(backend->pointerFile(), "Pict\\eye.cur");
    EXPECT_TRUE(backend->pointerCustom());
    EXPECT_EQ(s().cursorMode, cmLook);
}

TEST_F(Scenes, TheAnsweringTrackIsNotRestartedWhenTheSceneIsEnteredAgain) {
    sitAtDesk();
    s().answerScenePending = true;
    f().arm();
    wait(2000);
    ASSERT_EQ(s().testStage, stAnswering);
    EXPECT_EQ(backend->musicFile(), "music\\mus3.mid");
    EXPECT_EQ(f().Timer7->interval(), 33100);
    const int opened = transcriptLines("music open \"music\\\\mus3.mid\"");
    EXPECT_EQ(opened, 1);
    s().answerScenePending = true;
    f().arm();
    wait(2000);
    EXPECT_EQ(transcriptLines("music open \"music\\\\mus3.mid\""), opened);
    EXPECT_EQ(transcriptLines("music play \"music\\\\mus3.mid\""), 1) << "the track is not played again";
}
