// SPDX-License-Identifier: GPL-3.0-or-later
// The programs a track chooses, and a soundfont cut down to the presets of some programs: the same
// samples at the same places, every kept preset with the instruments it had, and anything that
// does not hold together left whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "scratch_dir.h"
#include "ui/decode/soundfont.h"

namespace fs = std::filesystem;

namespace {

// Builds a small soundfont in memory, writes it to a scratch folder and has ui::SoundFontSubset
// cut it down to a set of MIDI programs. Font::bytes joins little-endian numbers and RIFF chunks
// into a file, and presetsOf takes such bytes apart again, so that original and cut are compared
// by names and not by table indexes. The fixture's write has to come first, since a subset is made
// from a path; readAll then pulls the result through the subset's own read. The broken files are
// this same font patched at fixed offsets, which depend on the order of Font's tables. The MIDI
// test stands apart.
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// No pad byte is added after the data. RIFF wants one after an odd length, so data passed here has
// to be of even length, as all the tables and samples below are.
std::string chunk(const std::string& id, const std::string& data) { return id + le32(unsigned(data.size())) + data; }
// The name may be at most 20 bytes long: the subtraction is unsigned, and a longer one would ask
// for a huge string.
std::string name20(const std::string& n) { return n + std::string(20 - n.size(), '\0'); }
// The casts to unsigned char keep a byte above 0x7F from being sign-extended and spoiling the high
// bits.
unsigned word(const std::string& b, size_t at) { return unsigned((unsigned char)b[at]) | unsigned((unsigned char)b[at + 1]) << 8; }

struct Preset {
    std::string name;
    unsigned program, bank;
    std::vector<unsigned> instruments;  // one zone each
};

// A small soundfont: each preset a global zone (a pan, a modulator) and a zone per instrument, each
// instrument one zone playing a sample of its own.
struct Font {
    // Program 48 stands here twice, in bank 0 and in bank 128, so that choosing it has to keep
    // both. Strings lists its instruments out of order, which shows whether the order of zones
    // survives.
    std::vector<Preset> presets = {{"Piano", 0, 0, {0}}, {"Strings", 48, 0, {1, 0}}, {"Kit", 48, 128, {2}},
                                   {"Pad", 89, 0, {3}}};
    std::vector<std::string> instruments = {"piano", "violin", "drums", "pad"};
    std::string samples = std::string(4000, 'S');

    // The tables point at each other by index: a preset header holds its first bag, a bag its
    // first generator and modulator. Each range ends where the next record's begins, so every
    // table needs a closing record.
    std::string bytes() const {
        std::string phdr, pbag, pmod, pgen, inst, ibag, igen, shdr;
        // Running totals, written into a record before its own items are added. The presets start
        // at bags 0, 2, 5 and 7, and the closing header gets 9: four global zones and five
        // instrument zones.
        unsigned bags = 0, gens = 0, mods = 0;
        for (const Preset& p : presets) {
            phdr += name20(p.name) + le16(p.program) + le16(p.bank) + le16(bags) + le32(0) + le32(0) + le32(0);
            pbag += le16(gens) + le16(mods), ++bags;
            // A zone without an instrument generator counts as global only when it is the preset's
            // first, so the pan goes in before the instrument zones.
            pgen += le16(17) + le16(100), ++gens;  // pan
            pmod += le16(2) + le16(48) + le16(960) + le16(0) + le16(0), ++mods;
            for (unsigned i : p.instruments) {
                pbag += le16(gens) + le16(mods), ++bags;
                // Generator 43 is the key range, 0 to 127, and 41 the instrument. The format wants
                // the range first and the instrument last in its zone. The explicit length 2 keeps
                // the leading zero byte in the string.
                pgen += le16(43) + std::string("\x00\x7f", 2) + le16(41) + le16(i), gens += 2;
            }
        }
        // The closing records: EOP ends the last preset's bags, the extra bag ends the last zone's
        // generators and modulators, and the zero records fill the final places of pmod and pgen.
        phdr += name20("EOP") + le16(0) + le16(0) + le16(bags) + le32(0) + le32(0) + le32(0);
        pbag += le16(gens) + le16(mods);
        pmod += std::string(10, '\0');
        pgen += std::string(4, '\0');
        // With one zone per instrument and one generator per zone, the index i serves as
        // instrument, bag, generator and sample number at once.
        for (unsigned i = 0; i < instruments.size(); ++i) {
            inst += name20(instruments[i]) + le16(i);
            ibag += le16(i) + le16(0);
            igen += le16(53) + le16(i);  // its sample
            // Sample i runs from 100i to 100i+90 and loops from 100i+10 to 100i+80. The braces in
            // std::string{60, 0} give two bytes, the root key and a zero correction; parentheses
            // would give sixty zero bytes.
            shdr += name20("s" + std::to_string(i)) + le32(i * 100) + le32(i * 100 + 90) + le32(i * 100 + 10) +
                    le32(i * 100 + 80) + le32(44100) + std::string{60, 0} + le16(0) + le16(1);
        }
        inst += name20("EOI") + le16(unsigned(instruments.size()));
        ibag += le16(unsigned(instruments.size())) + le16(0);
        igen += std::string(4, '\0');
        shdr += name20("EOS") + std::string(26, '\0');
        const std::string pdta = chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", pmod) + chunk("pgen", pgen) +
                                 chunk("inst", inst) + chunk("ibag", ibag) + chunk("imod", std::string(10, '\0')) +
                                 chunk("igen", igen) + chunk("shdr", shdr);
        const std::string body = "sfbk" + chunk("LIST", "INFO" + chunk("ifil", le16(2) + le16(1))) +
                                 chunk("LIST", "sdta" + chunk("smpl", samples)) + chunk("LIST", "pdta" + pdta);
        return chunk("RIFF", body);
    }
};

// Each preset of a soundfont's bytes by its name: its program, bank and the names of the
// instruments of its zones with their samples, read the way a synthesizer reads them.
std::map<std::string, std::string> presetsOf(const std::string& f) {
    // The search runs from the end because the preset data is the last list. Adding 4 steps over
    // the tag to the first table inside it.
    const size_t pdta = f.rfind("pdta") + 4;
    std::map<std::string, std::string> tables;
    for (size_t at = pdta; at + 8 <= f.size();) {
        const size_t size = word(f, at + 4) | word(f, at + 6) << 16;
        tables[f.substr(at, 4)] = f.substr(at + 8, size);
        at += 8 + size;
    }
    // Reading as a C string drops the zero padding, which relies on names shorter than the full 20
    // bytes.
    auto name = [](const std::string& t, size_t at) { return std::string(t.c_str() + at); };
    const std::string &phdr = tables["phdr"], &pbag = tables["pbag"], &pgen = tables["pgen"], &inst = tables["inst"],
                      &ibag = tables["ibag"], &igen = tables["igen"];
    std::map<std::string, std::string> out;
    // A preset header is 38 bytes: the name in 20, then program at 20, bank at 22 and first bag at
    // 24. The last record only closes the table and is not a preset.
    for (size_t p = 0; p + 1 < phdr.size() / 38; ++p) {
        std::string& d = out[name(phdr, p * 38)];
        d = std::to_string(word(phdr, p * 38 + 20)) + "/" + std::to_string(word(phdr, p * 38 + 22));
        for (unsigned b = word(phdr, p * 38 + 24); b < word(phdr, p * 38 + 38 + 24); ++b)
            for (unsigned g = word(pbag, b * 4); g < word(pbag, b * 4 + 4); ++g) {
                // A global zone has no generator 41 and so leaves no trace in the text.
                if (word(pgen, g * 4) != 41) continue;
                const unsigned i = word(pgen, g * 4 + 2);
                d += " " + name(inst, i * 22);
                // Instrument records are 22 bytes with the first bag at 20. The loops below take
                // every generator for a sample number, which holds because Font gives its
                // instruments nothing else.
                for (unsigned ib = word(inst, i * 22 + 20); ib < word(inst, i * 22 + 22 + 20); ++ib)
                    for (unsigned ig = word(ibag, ib * 4); ig < word(ibag, ib * 4 + 4); ++ig)
                        d += ":s" + std::to_string(word(igen, ig * 4 + 2));
            }
    }
    return out;
}

struct SoundFontFile : ::testing::Test {
    fs::path dir = test::scratchDir();
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& bytes) {
        // Each call overwrites the same file, so a test has one font at a time. The temporary
        // stream closes at the end of its statement, and the bytes are on disk before the path is
        // returned.
        const fs::path p = dir / "font.sf2";
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // The cut-down file read whole, in pieces of `step` bytes.
    static std::string readAll(const ui::SoundFontSubset& s, size_t step) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(s.file().c_str(), "rb"), std::fclose);
        std::string out(size_t(s.size()), '\0');
        // The last piece is trimmed to what is left. A failed read returns a short word in place
        // of the data, which then fails the caller's size check.
        for (size_t at = 0; at < out.size(); at += step)
            if (!s.read(f.get(), at, out.data() + at, std::min(step, out.size() - at))) return "unreadable";
        return out;
    }
};

}  // namespace

TEST(MidiPrograms, ProgramChangesOfEveryChannelWithTheFirstProgram) {
    // The length is given because the header holds zero bytes, at which a plain C string would
    // stop.
    const std::string header("MThd\0\0\0\6\0\1\0\2\0\x60", 14);
    auto track = [](const std::string& events) {
        const auto n = unsigned(events.size());
        // MIDI lengths are big-endian, the opposite of the soundfont's numbers.
        return std::string("MTrk") + char(n >> 24) + char(n >> 16 & 0xFF) + char(n >> 8 & 0xFF) + char(n & 0xFF) + events;
    };
    struct Case {
        const char* what;
        std::string file;
        // Program 0 is expected in every case, even with no change to it. In the first case 5 is
        // set by a full message and 6 by running status; in the second the C0 bytes lie inside a
        // text event and an exclusive message, so 7 and 8 must not appear.
        std::set<int> programs;
    } cases[] = {
        {"two tracks, a drum channel, running status",
         header + track(std::string("\0\xC0\x05\0\x06\0\x90\x3c\x40\0\xFF\x2F\0", 13)) +
             track(std::string("\0\xC9\x30\0\xFF\x2F\0", 7)),
         {0, 5, 6, 48}},
        {"meta events and system exclusive messages passed over",
         header + track(std::string("\0\xFF\x03\x03\xC0\x07\x07\0\xF0\x02\xC0\x08\0\xC1\x09\0\xFF\x2F\0", 19)),
         {0, 9}},
        {"a track cut short: what came before the cut",
         header + std::string("MTrk\0\0\0\x40", 8) + std::string("\0\xC0\x0b\0\xC0", 5), {0, 11}},
        {"data without a status ends the track", header + track(std::string("\0\x0c\0\xC0\x0d", 5)), {0}},
        {"no MIDI file", "RIFF....", {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::midiPrograms(c.file), c.programs) << c.what;
}

TEST_F(SoundFontFile, KeepsThePresetsOfThoseProgramsWithTheirInstrumentsAndEverySample) {
    const Font font;
    const std::string original = font.bytes();
    const auto subset = ui::SoundFontSubset::of(write(original), {0, 48});
    ASSERT_TRUE(subset);
    // Piano, Strings and the drum kit: program 48 matches in both banks.
    EXPECT_EQ(subset->presets(), 3);
    EXPECT_EQ(subset->instruments(), 3);  // the pad's instrument is left out
    // Pieces of 7 bytes fall across the borders of records and chunks, so reads that start or end
    // in the middle of a table are tried too; the whole read below has to give the same bytes.
    const std::string cut = readAll(*subset, 7);
    ASSERT_EQ(cut.size(), subset->size());
    EXPECT_EQ(cut, readAll(*subset, cut.size()));
    // The same header and samples at the same places; the file's size says its new length.
    const size_t pdta = original.rfind("LIST");
    // Bytes 4 to 7 hold the file's length and are bound to differ, so the comparison starts at 8
    // and runs up to the preset list.
    EXPECT_EQ(cut.substr(8, pdta - 8), original.substr(8, pdta - 8));
    EXPECT_EQ(word(cut, 4) | word(cut, 6) << 16, cut.size() - 8);
    auto expected = presetsOf(original);
    expected.erase("Pad");
    EXPECT_EQ(presetsOf(cut), expected);
    EXPECT_EQ(presetsOf(cut).at("Strings"), "48/0 violin:s1 piano:s0");

    std::string byte;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(subset->file().c_str(), "rb"), std::fclose);
    // The offset equal to the size is the first one outside, so even a single byte has to be
    // refused.
    EXPECT_FALSE(subset->read(f.get(), subset->size(), byte.data(), 1)) << "past its end";
}

TEST_F(SoundFontFile, AFileThatDoesNotHoldTogetherIsLeftWhole) {
    const std::string good = Font().bytes();
    // Adding 8 to a table's position skips its tag and length. From there, 24 is the first
    // preset's bag index, and 10 is the amount of the third generator, the piano's instrument
    // number.
    const size_t pdta = good.rfind("LIST"), pgen = good.find("pgen"), phdr = good.find("phdr");
    struct Case {
        const char* what;
        std::string bytes;
        // Program 0 is there in the good font, so the damaged variants of it are refused for their
        // damage and not for want of a preset.
        std::set<int> programs = {0};
    } cases[] = {
        {"no preset of those programs", good, {77}},
        {"cut short", good.substr(0, good.size() - 10)},
        {"something after the preset data", chunk("RIFF", good.substr(8) + chunk("junk", "1234"))},
        {"the preset data before the samples",
         good.substr(0, 12) + good.substr(pdta) + good.substr(12, pdta - 12)},
        {"a preset's zones past the end", good.substr(0, phdr + 8 + 24) + le16(900) + good.substr(phdr + 8 + 26)},
        // The piano's zone names an instrument that is not there.
        {"an instrument that is not there", good.substr(0, pgen + 8 + 10) + le16(99) + good.substr(pgen + 8 + 12)},
        {"no soundfont", std::string("RIFF\4\0\0\0WAVE", 12)},
    };
    for (const Case& c : cases) EXPECT_FALSE(ui::SoundFontSubset::of(write(c.bytes), c.programs)) << c.what;
    EXPECT_FALSE(ui::SoundFontSubset::of(dir / "missing.sf2", {0}));
    // Without this check every refusal above could come from a mistake in Font itself.
    EXPECT_TRUE(ui::SoundFontSubset::of(write(good), {0})) << "the fixture itself";
}
