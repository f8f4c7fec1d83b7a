// SPDX-License-Identifier: GPL-3.0-or-later
// The three music tracks: each must last exactly as long as the period at which the game restarts
// it, keep sounding up to its end, and be a General MIDI file any player can read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- A small Standard MIDI File reader ----

struct MidiNote {
    int channel, key;
    double onMs, offMs;
};

struct MidiFile {
    int format = -1;
    int tracks = 0;
    double lengthMs = 0;               // the end of the longest track
    std::vector<MidiNote> notes;
    std::map<int, std::set<int>> programs;  // channel -> programs selected on it
    int hangingNotes = 0;              // note-ons never switched off before their track ends
};

struct Reader {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    uint8_t byte() {
        if (pos >= b.size()) throw std::runtime_error("unexpected end of file");
        return b[pos++];
    }
    uint32_t be(int n) {
        uint32_t v = 0;
        while (n--) v = (v << 8) | byte();
        return v;
    }
    uint32_t varLen() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t c = byte();
            v = (v << 7) | (c & 0x7F);
            if (!(c & 0x80)) return v;
        }
        throw std::runtime_error("variable-length number longer than four bytes");
    }
};

struct RawEvent {
    uint64_t tick;
    int kind;  // 0 tempo, 1 note on, 2 note off, 3 program, 4 end of track
    int channel = 0, a = 0, b = 0;
    uint32_t tempo = 0;
};

MidiFile parseMidi(const std::vector<uint8_t>& bytes) {
    Reader r{bytes};
    if (r.be(4) != 0x4D546864) throw std::runtime_error("no MThd header");
    uint32_t headerLen = r.be(4);
    if (headerLen < 6) throw std::runtime_error("short header");
    MidiFile f;
    f.format = static_cast<int>(r.be(2));
    f.tracks = static_cast<int>(r.be(2));
    uint32_t division = r.be(2);
    r.pos += headerLen - 6;
    if (division & 0x8000) throw std::runtime_error("SMPTE time division is not used by the game's files");
    if (division == 0) throw std::runtime_error("zero ticks per quarter");

    std::vector<std::vector<RawEvent>> tracks;
    for (int t = 0; t < f.tracks; ++t) {
        if (r.be(4) != 0x4D54726B) throw std::runtime_error("track chunk expected");
        uint32_t len = r.be(4);
        size_t end = r.pos + len;
        if (end > bytes.size()) throw std::runtime_error("track runs past the end of the file");
        std::vector<RawEvent> ev;
        uint64_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        while (r.pos < end && !ended) {
            tick += r.varLen();
            uint8_t c = r.byte();
            if (c == 0xFF) {
                uint8_t type = r.byte();
                uint32_t len = r.varLen();
                size_t next = r.pos + len;
                if (type == 0x51 && len == 3) ev.push_back({tick, 0, 0, 0, 0, r.be(3)});
                if (type == 0x2F) {
                    ev.push_back({tick, 4});
                    ended = true;
                }
                r.pos = next;
                continue;
            }
            if (c == 0xF0 || c == 0xF7) {
                r.pos += r.varLen();
                continue;
            }
            int d1;
            if (c & 0x80) {
                status = c;
                d1 = r.byte();
            } else {
                if (!status) throw std::runtime_error("running status without a status byte");
                d1 = c;
            }
            int type = status & 0xF0, ch = status & 0x0F;
            int d2 = (type == 0xC0 || type == 0xD0) ? 0 : r.byte();
            if (type == 0x90 && d2 > 0) ev.push_back({tick, 1, ch, d1, d2});
            else if (type == 0x80 || type == 0x90) ev.push_back({tick, 2, ch, d1, 0});
            else if (type == 0xC0) ev.push_back({tick, 3, ch, d1, 0});
        }
        if (!ended) throw std::runtime_error("track without an end-of-track event");
        r.pos = end;
        tracks.push_back(std::move(ev));
    }

    // Tempo changes apply to every track; sort them into one map of tick -> microseconds per quarter.
    std::map<uint64_t, uint32_t> tempo{{0, 500000}};
    for (const auto& tr : tracks)
        for (const auto& e : tr)
            if (e.kind == 0) tempo[e.tick] = e.tempo;
    auto ms = [&](uint64_t tick) {
        double us = 0;
        uint64_t at = 0;
        uint32_t cur = 500000;
        for (const auto& [t, v] : tempo) {
            if (t >= tick) break;
            us += static_cast<double>(t - at) * cur / division;
            at = t;
            cur = v;
        }
        us += static_cast<double>(tick - at) * cur / division;
        return us / 1000.0;
    };

    for (const auto& tr : tracks) {
        std::map<std::pair<int, int>, std::vector<double>> open;  // (channel, key) -> on times
        for (const auto& e : tr) {
            if (e.kind == 1) open[{e.channel, e.a}].push_back(ms(e.tick));
            else if (e.kind == 2) {
                auto& on = open[{e.channel, e.a}];
                if (on.empty()) continue;
                f.notes.push_back({e.channel, e.a, on.front(), ms(e.tick)});
                on.erase(on.begin());
            } else if (e.kind == 3) f.programs[e.channel].insert(e.a);
            else if (e.kind == 4) f.lengthMs = std::max(f.lengthMs, ms(e.tick));
        }
        for (const auto& [key, on] : open) f.hangingNotes += static_cast<int>(on.size());
    }
    std::sort(f.notes.begin(), f.notes.end(), [](const MidiNote& a, const MidiNote& b) { return a.onMs < b.onMs; });
    return f;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + " cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The longest stretch without any note sounding, counting the seam where the track starts over.
struct Silence {
    double longest = 0, atEnd = 0;
};

Silence silences(const MidiFile& f) {
    Silence s;
    double reach = 0;  // everything before this moment has been sounding or measured
    double head = f.notes.empty() ? f.lengthMs : f.notes.front().onMs;
    for (const auto& n : f.notes) {
        if (n.onMs > reach) s.longest = std::max(s.longest, n.onMs - reach);
        reach = std::max(reach, n.offMs);
    }
    s.atEnd = std::max(0.0, f.lengthMs - reach);
    s.longest = std::max(s.longest, s.atEnd + head);
    return s;
}

int melodicInstruments(const MidiFile& f) {
    std::set<int> playing;
    for (const auto& n : f.notes) playing.insert(n.channel);
    std::set<int> programs;
    for (int ch : playing) {
        if (ch == 9) continue;  // the drum kit
        auto it = f.programs.find(ch);
        if (it == f.programs.end()) programs.insert(0);  // a channel never changed plays the piano
        else programs.insert(it->second.begin(), it->second.end());
    }
    return static_cast<int>(programs.size());
}

// ---- The reader itself, on a file written by hand ----

TEST(MusicFiles, ReaderFollowsTempoChangesRunningStatusAndSilentNoteOns) {
    // Format 1, 96 ticks per quarter. Track 1: tempo 500 ms per quarter, then 250 ms from tick 192.
    // Track 2: program 40 on channel 1, a note on (running status for the second note), a note-on
    // with velocity 0 as its end, one note left hanging, end of track at tick 384.
    const std::vector<uint8_t> file = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 19,
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x81, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,
        0x00, 0xFF, 0x2F, 0x00,
        'M', 'T', 'r', 'k', 0, 0, 0, 26,
        0x00, 0xC0, 40,
        0x00, 0x90, 60, 100,
        0x60, 62, 90,            // running status: note on 62 at tick 96
        0x60, 0x80, 60, 0,       // 60 off at tick 192
        0x00, 0x90, 62, 0,       // 62 "on" with velocity 0: off at tick 192
        0x00, 64, 80,            // 64 on at tick 192, never switched off
        0x81, 0x40, 0xFF, 0x2F, 0x00,
    };
    MidiFile f = parseMidi(file);
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.tracks, 2);
    EXPECT_DOUBLE_EQ(f.lengthMs, 2 * 500.0 + 2 * 250.0);
    ASSERT_EQ(f.notes.size(), 2u);
    EXPECT_EQ(f.notes[0].key, 60);
    EXPECT_DOUBLE_EQ(f.notes[0].offMs, 1000.0);
    EXPECT_EQ(f.notes[1].key, 62);
    EXPECT_DOUBLE_EQ(f.notes[1].onMs, 500.0);
    EXPECT_EQ(f.hangingNotes, 1);
    EXPECT_EQ(f.programs.at(0).count(40), 1u);
    Silence s = silences(f);
    EXPECT_DOUBLE_EQ(s.atEnd, 500.0);  // from the last note's end at 1000 ms to the end at 1500 ms

    std::vector<uint8_t> cut(file.begin(), file.end() - 6);
    EXPECT_THROW(parseMidi(cut), std::runtime_error);
}

// ---- The game's tracks ----

struct Track {
    const char* file;
    double intervalMs;  // the loop timer's period for this track
};

const Track kTracks[] = {
    {"music/mus1.mid", 57800},  // the corridors and the epilogue
    {"music/mus2.mid", 33600},  // preparation at the desk
    {"music/mus3.mid", 33100},  // answering
};

TEST(MusicFiles, EachTrackLoopsAtItsTimersPeriod) {
    for (const auto& t : kTracks) {
        SCOPED_TRACE(t.file);
        MidiFile f;
        ASSERT_NO_THROW(f = parseMidi(readBytes(std::string(DRUVEN_RUNTIME_DIR) + "/" + t.file)));
        EXPECT_TRUE(f.format == 0 || f.format == 1) << "format " << f.format;
        EXPECT_NEAR(f.lengthMs, t.intervalMs, t.intervalMs * 0.01);
        // The timer restarts the track at its period: any difference is heard as a gap or a cut.
        EXPECT_NEAR(f.lengthMs, t.intervalMs, 5.0);
        EXPECT_GE(melodicInstruments(f), 2);
        ASSERT_FALSE(f.notes.empty());

        // Music all the way through: no note carried over the restart, no dead air at the end,
        // and no silence long enough to sound like the track has stopped, even across the seam.
        EXPECT_EQ(f.hangingNotes, 0);
        for (const auto& n : f.notes) EXPECT_LE(n.offMs, f.lengthMs + 0.5);
        Silence s = silences(f);
        EXPECT_LE(s.atEnd, 1000.0);
        EXPECT_LE(s.longest, 1500.0);
        EXPECT_LE(f.notes.front().onMs, 500.0);
        EXPECT_GE(f.notes.back().onMs, f.lengthMs - 2000.0);
    }
}

}  // namespace
