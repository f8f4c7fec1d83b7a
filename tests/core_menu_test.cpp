// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu's person pages: the title stays readable over the portrait.
#include <gtest/gtest.h>

#include "harness.h"

TEST(HelpPages, ThePersonsTitleLiesOverThePortrait) {
    test::Game g;
    TForm5& menu = *g.program.windows.Form5;
    g.press(*menu.Button2);  // the rules
    for (int page = 0; page < 4; ++page) {
        g.press(*menu.Button2);
        ASSERT_TRUE(menu.Label1->visible) << page;
        ASSERT_TRUE(menu.Image1->visible) << page;
        const int x = menu.Label1->left + 2, y = menu.Label1->top + menu.Label1->height / 2;
        const ui::Component* top = menu.hitTest(x, y, false);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->name, "Label1") << "page " << page << ": the title is covered by " << top->name;
    }
}
