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
