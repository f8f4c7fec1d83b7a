// SPDX-License-Identifier: GPL-3.0-or-later
// The doors' replies to a held item, the look pointer in strip mode, and the music of the
// answering scene.
#include <algorithm>
#include <cctype>

#include "harness.h"
#include "world_fixture.h"

using namespace core;

namespace {

// Plays scenes of the game against a recording backend and compares what the player would notice:
// the reply, the held item, the pointer, the inventory and the music. The Scenes tests run on the
// fixture's one game, so every step starts from the state the previous step left. In the door
// tests apply() picks an item up and clicks the target, and expectAppliedTo() then checks the
// outcome. The SceneLayout tests build their own test::Game instead and compare its main window
// with two tables, kLayout for places and properties and kLayers for the stacking order.
class Scenes : public world_test::Game {
protected:
    // Picks the item up (it is shown first: how it came into the inventory is another story) and
    // applies it to the picture.
    void apply(int id, const std::string& target) {
        f().item(id)->show();
        // The press lands 16 pixels in from the item's top left corner, in coordinates of the form
        // rather than of the item's parent.
        app().mouseDown(f(), f().item(id)->absLeft() + 16, f().item(id)->absTop() + 16, ui::MouseButton::Left);
        // A failed ASSERT leaves only this helper: the click is skipped, but the calling test goes
        // on to its own checks and reports those as well.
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
    // Counts by substring over everything the transcript holds at that moment. The result is a
    // running total, so a test takes it before and after a step to see whether the step added a
    // line.
    int transcriptLines(const std::string& part) const {
        return int(std::count_if(backend->transcript.begin(), backend->transcript.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};

}  // namespace

TEST_F(Scenes, TheClassroomDoorSeenFromTheDeskAnswersEachItem) {
    sitAtDesk();
    ASSERT_EQ(s().testStage, stDesk);
    // One application of an item to the door: the two permissions set beforehand, the reply
    // expected, and whether the item is still in the inventory afterwards.
    struct Case {
        int item;
        bool closeAllowed, goOutAllowed;
        const char* reply;
        bool itemStays;
    };
    // itTriapka is tried three times because its reply depends on the permissions. Leave to go out
    // alone (false, true) gives the same answer as no leave at all; with both flags set the answer
    // changes, yet the door still stays open. The last three items are used up, the others stay.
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
    // All cases run in one game with no wait between them, so from the second case on the item is
    // applied while Timer1 is still running from the reply before.
    for (const Case& c : cases) {
        // Both flags are written for every case; otherwise a case would inherit the permissions of
        // the one before it.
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
    // The door that has just refused itShoko takes itBottle away, so it is the item that decides
    // whether it is lost.
    apply(itBottle, "dvercor2");
    expectAppliedTo("dvercor2", "Упс! Разбил...");
    EXPECT_FALSE(f().has(itBottle));
}

TEST_F(Scenes, InStripModeTheEyeIsLoadedOverTheLookPointer) {
    // With the ordinary pointer's file gone, asking for it leaves an error behind. That error is
    // the only trace of the first load, since the eye replaces it at once. Names are compared in
    // lower case because the file on disk may be spelled differently from the name the game asks
    // for.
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

// Enters the answering scene twice by the same steps: the pending flag, arm(), then a wait long
// enough for the timer to act. The second entry finds the stage already at stAnswering with its
// track loaded.
TEST_F(Scenes, TheAnsweringTrackIsNotRestartedWhenTheSceneIsEnteredAgain) {
    sitAtDesk();
    s().answerScenePending = true;
    f().arm();
    wait(2000);
    ASSERT_EQ(s().testStage, stAnswering);
    EXPECT_EQ(backend->musicFile(), "music\\mus3.mid");
    EXPECT_EQ(f().Timer7->interval(), 33100);
    // The transcript writes the path with its backslash doubled, so the literal needs four here,
    // while musicFile() returns the plain path and needs two.
    const int opened = transcriptLines("music open \"music\\\\mus3.mid\"");
    EXPECT_EQ(opened, 1);
    s().answerScenePending = true;
    f().arm();
    wait(2000);
    EXPECT_EQ(transcriptLines("music open \"music\\\\mus3.mid\""), opened);
    EXPECT_EQ(transcriptLines("music play \"music\\\\mus3.mid\""), 1) << "the track is not played again";
}

namespace {

// What is expected of one component, found by its name. An empty hint also means that no hand
// pointer is expected, and autoSize can lift the check of width and height.
struct Layout {
    const char* name;
    int left, top, width, height;
    const char* hint;
    bool ownPicture, visible, autoSize;
    int tag;
};

// The scene pictures as the window is made: place, hint, whether they hold a picture of their own
// or are hot areas over the background, visible at the start, sizing to their picture, person id.
const Layout kLayout[] = {
    {"corr", 0, 0, 640, 481, "", true, true, false, 0},
    {"mainscreen", 0, 0, 640, 480, "", false, false, false, 0},
    {"Image", 0, 0, 641, 480, "", false, false, false, 0},
    {"lestn", 200, 8, 177, 201, "Лестница", false, true, false, 0},
    {"boy", 384, 88, 161, 393, "Двоечник", false, true, false, 0},
    {"dvercor", 184, 47, 200, 434, "Дверь", false, true, true, 0},
    {"dvercor2", 232, 64, 153, 417, "Дверь", false, false, false, 0},
    {"door", 568, 72, 49, 193, "Дверь", false, false, false, 0},
    {"doorc", 552, 40, 60, 244, "Дверь", true, false, true, 0},
    {"prepod", 41, 159, 128, 146, "Препод", false, false, true, psPrepod},
    {"prepod2", 64, 152, 129, 153, "Препод", false, false, false, psPrepod2},
    {"devka1", 2, 85, 160, 395, "Хорошистка", true, false, false, psDevka1},
    {"devka2", 344, 240, 105, 105, "Хорошистка", false, false, false, psDevka2},
    {"otlichnik", 544, 148, 96, 332, "Отличник", true, false, false, psOtlichnik},
    {"otlichnik2", 440, 186, 65, 105, "Отличник", true, false, false, psOtlichnik2},
    {"dvoechnik", 0, 368, 33, 73, "Двоечник", false, false, false, psDvoechnik},
    {"dvoechnik2", 210, 56, 180, 425, "Двоечник", true, false, true, psDvoechnik2},
    {"devka3", 0, 86, 160, 395, "Хорошистка", true, false, true, psDevka1},
    {"breast", 2, 179, 142, 87, "Хорошистка", true, false, true, psDevka1},
    {"bottom", 19, 272, 144, 94, "Хорошистка", true, false, true, psDevka1},
    {"bottom2", 42, 281, 111, 83, "Хорошистка", true, false, true, psDevka1},
    {"legleft", 23, 368, 59, 113, "Хорошистка", true, false, true, psDevka1},
    {"legright", 86, 375, 69, 106, "Хорошистка", true, false, true, psDevka1},
    {"bil1", 0, 304, 17, 32, "Билет", true, false, false, 0},
    {"bil2", 8, 301, 55, 36, "Билет", true, false, false, 0},
    {"bil3", 56, 304, 46, 31, "Билет", true, false, false, 0},
    {"doska", 544, 8, 89, 217, "Доска", false, false, false, 0},
    {"dosugol", 608, 224, 29, 113, "Доска", false, false, false, 0},
    {"melondoska", 536, 264, 17, 13, "Мел", true, false, false, 0},
    {"pk", 488, 144, 105, 137, "Пожарный кран", false, true, false, 0},
    {"triapkafront", 440, 173, 65, 28, "Тряпка", true, false, false, 0},
    {"windos", 176, 40, 241, 145, "Окно", false, false, false, 0},
    {"zachetkamy", 0, 240, 36, 30, "Моя зачётка", true, false, false, 0},
    {"melfront", 200, 184, 17, 13, "Мел", true, false, false, 0},
    {"triapkaondoska", 608, 374, 32, 56, "Тряпка", true, false, false, 0},
    {"poster", 440, 2, 81, 121, "Постер", true, true, false, 0},
    {"posterd", 440, 0, 81, 121, "Постер.....был", false, false, false, 0},
    {"fuckoff", 420, 100, 85, 84, "Доска", true, false, false, 0},
    {"dzyn", 144, 40, 165, 188, "", true, false, false, 0},
};

// The stack, bottom to top, of the pictures that make up the scenes.
const char* const kLayers[] = {
    "devka3", "legright", "legleft", "bottom2", "bottom", "breast",                            //
    "mainscreen",                                                                             //
    "melfront", "fuckoff", "door", "melondoska", "prepod", "triapkaondoska", "dosugol", "doska", //
    "bil1", "bil2", "bil3", "triapkafront", "zachetkamy", "otlichnik2", "devka2", "windos",     //
    "dvoechnik", "dvercor", "pk", "otlichnik", "devka1", "doorc", "prepod2",                   //
    "Image",                                                                                  //
    "dvercor2", "dzyn", "dvoechnik2", "poster", "posterd",                                    //
    "Label1", "Label2", "Label3", "SpeedButton1", "SpeedButton2", "SpeedButton4", "SpeedButton3",
    "Shape1", "gohome", "gohome2",                                                            //
    "corr",                                                                                   //
    "lestn", "boy",                                                                           //
    "Panel1",
};

}  // namespace

TEST(SceneLayout, ThePicturesAreMadeInTheirPlacesAndLayers) {
    test::Game g(DRUVEN_RUNTIME_DIR, false);  // the window as made, before the first activation
    TForm1& f = g.f1();
    for (const Layout& l : kLayout) {
        SCOPED_TRACE(l.name);
        const ui::Component& c = g.c(l.name);
        EXPECT_EQ(c.left, l.left);
        EXPECT_EQ(c.top, l.top);
        // A component that sizes itself to a loaded picture no longer has its designed size, so
        // the size is skipped for it. dvercor is autoSize but holds no picture yet, so its 200 x
        // 434 is still compared.
        if (!l.autoSize || !c.hasPicture() || c.picture == "design") {
            EXPECT_EQ(c.width, l.width);
            EXPECT_EQ(c.height, l.height);
        }
        EXPECT_EQ(c.hint, l.hint);
        EXPECT_EQ(c.visible, l.visible);
        EXPECT_EQ(c.autoSize, l.autoSize);
        EXPECT_EQ(c.tag, l.tag);
        if (std::string(l.name) == "mainscreen")
            EXPECT_EQ(c.picture, "pict\\pictc.jpg") << "loaded when the window is made";
        else
            EXPECT_EQ(c.hasPicture(), l.ownPicture);
        // Every clickable picture shows the hand; the closed door and the broken glass take no part.
        const bool clickable = *l.hint && std::string(l.name) != "doorc";
        EXPECT_EQ(c.handPointer, clickable);
        // Taking a press is wider than showing the hand: corr, mainscreen and Image have no hint
        // and no hand, yet each must have a handler.
        EXPECT_EQ(bool(c.onMouseDown), std::string(l.name) != "dzyn" && std::string(l.name) != "doorc");
    }
    EXPECT_FALSE(f.doorc->takesClicks && f.doorc->enabled) << "the closed door takes no clicks";

    // Walks the real stack from the bottom and keeps the names listed in kLayers. Components that
    // are not listed may lie anywhere between them, but a listed one that is missing, doubled or
    // out of order makes the two lists differ.
    std::vector<std::string> order;
    for (const ui::Component* c : f.stack)
        for (const char* n : kLayers)
            if (c->name == n) order.push_back(n);
    EXPECT_EQ(order, std::vector<std::string>(std::begin(kLayers), std::end(kLayers)));
    EXPECT_TRUE(f.Panel1->windowed()) << "the inventory panel lies above every picture";
    for (const char* n : {"Label1", "Label2", "Label3", "Bevel1", "SpeedButton1", "Shape1", "Panel1", "shoko", "portf"})
        EXPECT_TRUE(g.c(n).visible) << n;
}

TEST(SceneLayout, AScaledLayoutIsReportedAndTheGameStartsAnyway) {
    const std::string creating = "message \"Error Creating Picture! Set Videomode at least 640x480!\"";
    const std::string painting = "message \"Error Painting Picture! Set Videomode at least 640x480!\"";
    // Keeps the message lines in the order they were recorded, so a case with two messages also
    // checks which comes first.
    auto messages = [](const ui::HeadlessBackend& b) {
        std::vector<std::string> out;
        for (const std::string& l : b.transcript)
            if (l.starts_with("message ")) out.push_back(l);
        return out;
    };
    test::Game g;
    EXPECT_TRUE(messages(g.backend).empty()) << "the layout as designed passes";
    // Each limit is tried alone and then together. A width of 640 passes and 641 gives the first
    // message; a left edge of 545, one pixel past the designed 544, still passes and 546 gives the
    // second.
    struct Case {
        int screenWidth, otlichnikLeft;
        std::vector<std::string> reported;
    } cases[] = {
        {641, 544, {creating}},
        {640, 546, {painting}},
        {641, 546, {creating, painting}},
        {640, 545, {}},
    };
    for (const Case& c : cases) {
        test::Game h;
        // Drops whatever starting the game recorded, so that only the layoutCheck() call below is
        // counted.
        h.backend.transcript.clear();
        h.f1().mainscreen->width = c.screenWidth;
        h.f1().otlichnik->left = c.otlichnikLeft;
        h.app().deliver([&] { h.f1().layoutCheck(); });
        EXPECT_EQ(messages(h.backend), c.reported) << c.screenWidth << " " << c.otlichnikLeft;
        EXPECT_TRUE(h.f1().visible()) << "only a warning";
    }
}
