// SPDX-License-Identifier: GPL-3.0-or-later
// Random and mutated scripts fed to the reader and played through the conversation window: nothing
// may crash, hang or read outside the script. (Built with the sanitizers, an overread is caught.)
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>

#include "conversations/conversation_window.h"
#include "conversations/script_reader.h"
#include "conversations/scramble.h"
#include "harness.h"
#include "ui/text.h"

namespace fs = std::filesystem;

namespace {

// Plain scripts to start from: the game's own, and a small one of every kind of code.
std::vector<std::string> seeds() {
    // These two scripts are there even when the directory gives nothing, so the list is not empty
    // and the callers may take a remainder by its size.
    std::vector<std::string> out = {
        "01a\nx02\ny~00\nz85\n02b\nx99\ny-1\nz00\n85c\nx02\ny99\nz-1\n",
        "01a\nx55\ny04\nz05\n04b\nx03\ny20\nz07\n03c\nx99\ny12\nz15\n",
    };
    // With an error code the iterator does not throw when the directory cannot be opened; the loop
    // then has nothing to visit.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(DRUVEN_SOURCE_DIR) / "assets" / "dialogues", ec)) {
        if (e.path().extension() != ".txt") continue;
        std::ifstream in(e.path(), std::ios::binary);
        // CP1251 has one byte for each character, so an edit or a two-byte code never cuts a
        // letter in half.
        out.push_back(ui::toCp1251(std::string(std::istreambuf_iterator<char>(in), {})));
    }
    return out;
}

// Makes one to eight random edits to its own copy of the text. The bytes come from the caller's
// generator, whose fixed seed lets a failing case be repeated. The result may be empty, so an edit
// that needs a character to work on checks for that first.
std::string mutate(std::string s, std::mt19937& rng) {
    // Gives an index from 0 to n - 1, and 0 when n is 0, where a remainder would divide by zero.
    auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    const char specials[] = {'\n', '\r', '~', '0', '9', '-', char(conv::kForbiddenPlainByte), '\0', char(0xFF)};
    const int edits = 1 + int(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        switch (rng() % 7) {
        case 0:  // a random byte anywhere
            if (!s.empty()) s[pick(s.size())] = char(rng());
            break;
        case 1:  // a special byte inserted
            // The + 1 lets the byte go in after the last one, and also makes the edit work on
            // empty text.
            s.insert(s.begin() + long(pick(s.size() + 1)), specials[pick(sizeof specials)]);
            break;
        case 2:  // a stretch removed
            if (!s.empty()) {
                const size_t at = pick(s.size());
                // The length is at least 1 and stays within both 40 and the text left: with 10
                // bytes and at = 7, the limit is min(40, 3) = 3, so 1 to 3 bytes go.
                s.erase(at, 1 + pick(std::min<size_t>(40, s.size() - at)));
            }
            break;
        case 3:  // cut short
            s.resize(pick(s.size() + 1));
            break;
        case 4:  // a stretch repeated
            if (!s.empty()) {
                const size_t at = pick(s.size());
                // The stretch is at most 30 bytes, and substr shortens it at the end of the text.
                s.insert(pick(s.size()), s.substr(at, 1 + pick(30)));
            }
            break;
        case 5:  // a line feed dropped
            // Looks for the next line feed from a random place on, which joins two lines; when
            // none follows, the text stays as it is.
            if (size_t at = s.find('\n', pick(s.size())); at != std::string::npos) s.erase(at, 1);
            break;
        default:  // random bytes
            for (size_t n = pick(20); n > 0; --n) s.insert(s.begin() + long(pick(s.size() + 1)), char(rng()));
            break;
        }
    }
    return s;
}

std::string randomCode(std::mt19937& rng, const std::string& plain) {
    // Mostly codes that stand in the file, now and then any two bytes.
    if (!plain.empty() && rng() % 4) {
        // Backs up from a random byte to the start of its line and takes two bytes there. In
        // "01a\nx02\n", position 5 finds the line feed at 3 and gives "x0", while position 1 gives
        // "01". So reply lines yield pairs too, not just node codes.
        const size_t at = rng() % plain.size();
        const size_t line = plain.rfind('\n', at);
        const size_t from = line == std::string::npos ? 0 : line + 1;
        // A line start with fewer than two bytes after it falls through to the random pair below.
        if (from + 2 <= plain.size()) return plain.substr(from, 2);
    }
    return std::string{char(rng()), char(rng())};
}

TEST(ScriptFuzz, TheReaderStaysInsideItsInput) {
    const auto base = seeds();
    std::mt19937 rng(20021);
    for (int i = 0; i < 6000; ++i) {
        // Every tenth case starts from a run of 0 to 199 equal letters, with no lines or codes
        // except what the edits bring in.
        const std::string plain = i % 10 == 0 ? mutate(std::string(size_t(rng() % 200), 'x'), rng)
                                              : mutate(base[size_t(rng()) % base.size()], rng);
        // The stored bytes in a buffer of exactly their size, so that a sanitizer sees any overread.
        const std::string scrambled = conv::scrambleText(plain);
        std::unique_ptr<char[]> exact(new char[scrambled.size() + 1]);
        std::copy(scrambled.begin(), scrambled.end(), exact.get());
        const std::string_view input(exact.get(), scrambled.size());
        for (int k = 0; k < 4; ++k) {
            const std::string code = randomCode(rng, plain);
            const conv::NodeRead r = conv::readNode(input, code);
            // Whether or not the read succeeds, the node line and replies together may not be
            // longer than the input they were taken from.
            size_t total = r.node.nodeLine.size();
            for (const auto& reply : r.node.replies) total += reply.size();
            ASSERT_LE(total, input.size()) << "case " << i;
            // The shape of the node is checked just for a read without fault; a faulty one needs
            // only to keep within the size above.
            if (r.fault == conv::ReadFault::None) {
                ASSERT_EQ(r.node.nodeLine.compare(0, 2, code), 0) << "case " << i;
                for (const auto& reply : r.node.replies) {
                    // Two characters are needed for the code, and the substr below would start out
                    // of range on a shorter reply.
                    ASSERT_GE(reply.size(), 2u) << "case " << i;
                    ASSERT_EQ(reply.find_first_of("\r\n"), std::string::npos) << "case " << i;
                    const conv::ReplyLine split = conv::splitReply(reply);
                    // The code is the last two characters of the reply: "x02" gives "02" and
                    // "y~00" gives "00".
                    ASSERT_EQ(split.code, reply.substr(reply.size() - 2));
                }
            }
        }
    }
}

TEST(ScriptFuzz, MutatedScriptsPlayedToTheirEnd) {
    const fs::path root = test::scratchDir();
    // The pictures are linked from the real runtime directory, while data is a scratch directory
    // where the scripts can be overwritten.
    fs::create_directory_symlink(fs::path(DRUVEN_RUNTIME_DIR) / "pict", root / "pict");
    fs::create_directory(root / "data");
    {
        auto g = std::make_unique<test::Game>(root);
        g->newGame();
        const auto base = seeds();
        // The names whose rules the window applies, and one with none.
        const char* const names[] = {"data0", "data4", "data8", "datd", "datg5", "datd2", "data9", "fix"};
        std::mt19937 rng(2002);
        for (int i = 0; i < 600; ++i) {
            if (g->program.windows.Form5->visible() || !g->f1().visible()) {
                // An outcome ended the game: a new one.
                g = std::make_unique<test::Game>(root);
                g->newGame();
            }
            // Bound again in each round, after the game may have been replaced; references kept
            // from an earlier round would point into a destroyed game.
            TForm1& f1 = g->f1();
            TForm2& f2 = *g->program.windows.Form2;
            const char* name = names[rng() % std::size(names)];
            // The stream is a temporary, closed at the end of this statement, so the whole script
            // is on disk before the conversation opens it.
            std::ofstream(root / "data" / (std::string(name) + ".dat"), std::ios::binary)
                << conv::scrambleText(mutate(base[size_t(rng()) % base.size()], rng));
            // Whatever state the rules look at, at random.
            core::GameState& s = f1.state;
            s.testMark = int(rng() % 6);
            s.highlightWrongReplies = rng() % 2;
            s.girlSpecialReply = rng() % 2;
            s.bribeInZachetka = rng() % 2;
            s.ticketChanged = rng() % 2;
            s.mayAskGoOut = rng() % 2;
            s.prepodWatching = rng() % 5 == 0;
            g->app().deliver([&] { f1.startConversation(name, rng() % 3 ? "pict1" : "pict4"); });
            // A script can lead round in a circle, so the walk stops after 60 replies. A window
            // still open then is no failure and is hidden below.
            for (int step = 0; step < 60 && f2.visible(); ++step) {
                ASSERT_TRUE(f2.replyPending) << "case " << i;
                std::vector<int> shown;
                for (int n = 1; n <= 3; ++n)
                    if (f2.reply(n)->visible) shown.push_back(n);
                // A node without a visible reply would leave the player stuck, and the press below
                // would take a remainder by zero.
                ASSERT_FALSE(shown.empty()) << "case " << i << ": a node with no reply to choose";
                g->press(*f2.reply(shown[rng() % shown.size()]));
            }
            if (!f2.visible()) {
                const int r = s.talkResult;
                ASSERT_TRUE(r == 99 || r == 0 || r == -1) << "case " << i << ": " << r;
                bool held = false;
                // After a talk the player must have something to act on: either another window is
                // showing, or the main window is enabled again.
                for (ui::Form* w : g->app().forms()) held = held || (w != &f1 && w->visible());
                ASSERT_TRUE(held || f1.enabled()) << "case " << i << ": the main window was not given back";
            } else {
                g->app().deliver([&] { f2.hide(); });
            }
            // One game serves many cases, so what the backend recorded is dropped after each.
            g->backend.uncheckedBoxes.clear();
            g->backend.transcript.clear();
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
