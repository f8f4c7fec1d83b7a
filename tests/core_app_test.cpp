// SPDX-License-Identifier: GPL-3.0-or-later
// The delivery of input around the main window's activation.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// A main window whose activation disables it, as an activation that opens a conversation does.
struct Main : ui::Form {
    explicit Main(ui::App& app) : ui::Form(app, "Main", 200, 100) {}
    int activations = 0;
    bool disableOnActivate = false;
    void FormActivate() override {
        ++activations;
        if (disableOnActivate) setEnabled(false);
    }
};

}  // namespace

TEST(Delivery, AClickThatGivesTheMainWindowBackReachesItOnlyIfItIsStillOpenToInput) {
    for (bool disables : {false, true}) {
        const auto dir = test::scratchDir();
        ui::HeadlessBackend backend(DRUVEN_RUNTIME_DIR, dir);
        ui::App app(backend);
        backend.attach(app);
        Main main(app);
        ui::Form other(app, "Other", 100, 100);
        app.addForm(main);
        app.addForm(other);
        int presses = 0;
        ui::Component& picture = main.add("picture", ui::Kind::Image, 0, 0, 200, 100);
        picture.onMouseDown = [&](ui::MouseButton, int, int) { ++presses; };
        app.start();
        ASSERT_EQ(main.activations, 1);
        // Another game window becomes the active one while the main window stays enabled.
        app.deliver([&] { other.show(); });
        ASSERT_EQ(app.activeForm(), &other);
        main.disableOnActivate = disables;
        app.mouseDown(main, 50, 50, ui::MouseButton::Left);
        EXPECT_EQ(main.activations, 2) << "the click gives the main window back first";
        EXPECT_EQ(presses, disables ? 0 : 1) << (disables ? "disabled by its activation" : "still enabled");
        std::filesystem::remove_all(dir);
    }
}

// The windows that stand over the main window are centred on it where the window system has put it
// now, frames included; the others stay where they are.
TEST(Placement, FollowersStandCentredOnTheMainWindowWhereverItIsNow) {
    const auto dir = test::scratchDir();
    ui::HeadlessBackend backend(DRUVEN_RUNTIME_DIR, dir);
    ui::App app(backend);
    backend.attach(app);
    ui::Form main(app, "Main", 640, 526), follower(app, "Follower", 576, 154), other(app, "Other", 100, 100);
    follower.followsMain = true;
    for (ui::Form* f : {&main, &follower, &other}) app.addForm(*f);
    app.start();
    other.left = 5;
    other.top = 6;
    app.deliver([&] { other.show(); });

    const ui::Form::Frame frame{4, 27, 4, 4};  // outer 648 x 557
    app.windowMoved(main, 100, 50, frame);
    EXPECT_EQ(follower.left, 0);  // hidden: placed when it is shown
    app.deliver([&] { follower.show(); });
    EXPECT_EQ(follower.left, 100 + (648 - 576) / 2);
    EXPECT_EQ(follower.top, 50 + (557 - 154) / 2);
    app.windowMoved(main, 300, 200, frame);
    EXPECT_EQ(follower.left, 300 + (648 - 576) / 2);
    EXPECT_EQ(follower.top, 200 + (557 - 154) / 2);
    EXPECT_EQ(other.left, 5);
    EXPECT_EQ(other.top, 6);
    // A follower moved by the window system is only told where it is.
    app.windowMoved(follower, 10, 20, {});
    EXPECT_EQ(follower.left, 10);
    EXPECT_EQ(main.left, 300);
}
