// SPDX-License-Identifier: GPL-3.0-or-later
// The closing remarks, reached by their index as the results read them.
#include <gtest/gtest.h>

#include "core/state.h"

// Ties the remark numbers 1 to 14 to the named fields of the state, by writing through the number
// and reading every field back by its name. The order of names is the mapping itself: names[j]
// belongs to number j + 1. Numbers outside the range are tried last.
TEST(GameStateRecord, ClosingRemarksByIndex) {
    const char* const names[] = {
        "corridorSilentRemark", "shokoWastedRemark",  "cardTalkLostRemark",      "shporaCaughtRemark",
        "firstTalkFailedRemark", "noZachetkaRemark",  "bribeFailedRemark",       "ticketChangedRemark",
        "taskNotUnderstoodRemark", "boardWipedRemark", "chatCaughtRemark",       "doorLeftOpenRemark",
        "taskUnknownRemark",     "cannotStandUpRemark",
    };
    const core::GameState fresh;
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(fresh.remark(i), i == 1) << "remark " << i << " at the start";
    for (int i = 1; i <= 14; ++i) {
        core::GameState s;
        // Remark 1 starts out true, so it is cleared first; when i is 1 the next line sets it
        // again.
        s.setRemark(1, false);
        s.setRemark(i, true);
        for (int j = 0; j < 14; ++j) {
            const core::StateField* f = core::findStateField(names[j]);
            ASSERT_NE(f, nullptr) << names[j];
            EXPECT_EQ(core::stateValue(s, *f), j + 1 == i ? "true" : "false") << "index " << i << ", " << names[j];
        }
    }
    core::GameState s;
    s.setRemark(0, true);
    s.setRemark(15, true);
    EXPECT_FALSE(s.remark(0) || s.remark(15) || s.remark(-1)) << "outside 1..14 nothing is read or written";
    for (int i = 2; i <= 14; ++i) EXPECT_FALSE(s.remark(i));
}
