// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state.h"

#include <charconv>

namespace core {

namespace {
// The order is the numbering: remark n sits at entry n - 1, so index 4 reads shporaCaughtRemark.
// Moving an entry changes what remark and setRemark do for callers that pass a number. The entries
// are pointers to members, so the table holds no state of its own.
bool GameState::*const kRemarks[14] = {
    &GameState::corridorSilentRemark, &GameState::shokoWastedRemark,      &GameState::cardTalkLostRemark,
    &GameState::shporaCaughtRemark,   &GameState::firstTalkFailedRemark,  &GameState::noZachetkaRemark,
    &GameState::bribeFailedRemark,    &GameState::ticketChangedRemark,    &GameState::taskNotUnderstoodRemark,
    &GameState::boardWipedRemark,     &GameState::chatCaughtRemark,       &GameState::doorLeftOpenRemark,
    &GameState::taskUnknownRemark,    &GameState::cannotStandUpRemark,
};
}  // namespace

bool GameState::remark(int index) const { return index >= 1 && index <= 14 && this->*kRemarks[index - 1]; }

// An index outside 1..14 is ignored without a sign to the caller.
void GameState::setRemark(int index, bool on) {
    if (index >= 1 && index <= 14) this->*kRemarks[index - 1] = on;
}

const std::vector<StateField>& stateFields() {
    // The macro uses only the name from the field list; the member's own type picks the variant
    // alternative. A field added to the list therefore appears here by itself. The vector is built
    // on the first call and never changed, so pointers handed out by findStateField stay valid.
    static const std::vector<StateField> fields = {
#define X(type, name, start) {#name, &GameState::name},
        DRUVEN_STATE_FIELDS(X)
#undef X
    };
    return fields;
}

const StateField* findStateField(const std::string& name) {
    for (const auto& f : stateFields())
        if (name == f.name) return &f;
    return nullptr;
}

std::string stateValue(const GameState& s, const StateField& f) {
    struct V {
        const GameState& s;
        std::string operator()(bool GameState::*m) const { return s.*m ? "true" : "false"; }
        std::string operator()(int GameState::*m) const { return std::to_string(s.*m); }
        std::string operator()(std::uint8_t GameState::*m) const { return std::to_string(unsigned(s.*m)); }
        std::string operator()(std::string GameState::*m) const { return "\"" + s.*m + "\""; }
    };
    return std::visit(V{s}, f.member);
}

// The whole text must be one number: "12a" stops at the "a" and fails, as do an empty text and a
// leading space or plus. On failure out is left unset, so callers must test the result before
// reading it.
static bool parseInt(const std::string& text, long long& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The field's own type selects the overload. Each one checks the text before it writes, so a false
// result leaves the state unchanged.
bool setStateValue(GameState& s, const StateField& f, const std::string& value) {
    struct V {
        GameState& s;
        const std::string& v;
        bool operator()(bool GameState::*m) const {
            if (v != "true" && v != "false") return false;
            s.*m = v == "true";
            return true;
        }
        bool operator()(int GameState::*m) const {
            long long n;
            if (!parseInt(v, n) || n < INT32_MIN || n > INT32_MAX) return false;
            s.*m = int(n);
            return true;
        }
        bool operator()(std::uint8_t GameState::*m) const {
            long long n;
            // Parsing into a wider type lets 256 be refused here; a direct cast would wrap it to
            // 0.
            if (!parseInt(v, n) || n < 0 || n > 255) return false;
            s.*m = std::uint8_t(n);
            return true;
        }
        bool operator()(std::string GameState::*m) const {
            s.*m = v;
            return true;
        }
    };
    return std::visit(V{s, value}, f.member);
}

}  // namespace core
