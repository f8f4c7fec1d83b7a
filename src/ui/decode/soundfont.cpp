// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/decode/soundfont.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ui/decode/bytes.h"

namespace ui {

using bytes::be32;
using bytes::byteAt;
using bytes::le16;
using bytes::le32;

namespace {

// ---- MIDI ----

// A variable-length number of a track (at most four bytes); false where the track ends in it.
bool readNumber(std::string_view t, size_t& p, std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= t.size()) return false;
        const std::uint32_t b = byteAt(t, p++);
        out = out << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

void trackPrograms(std::string_view t, std::set<int>& out) {
    size_t p = 0;
    std::uint32_t status = 0, n = 0;
    while (p < t.size()) {
        if (!readNumber(t, p, n) || p >= t.size()) return;  // the delta time
        std::uint32_t b = byteAt(t, p);
        if (b == 0xFF) {  // a meta event: its type, its length, its data
            p += 2;
            if (p > t.size() || !readNumber(t, p, n)) return;
            p += n;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {  // a system exclusive message
            ++p;
            if (!readNumber(t, p, n)) return;
            p += n;
            status = 0;
            continue;
        }
        if (b & 0x80) {
            if (b >= 0xF0) return;  // no other system message belongs in a file
            status = b;
            ++p;
        } else if (!status) {
            return;  // data without a status
        }
        const std::uint32_t kind = status & 0xF0;
        const size_t length = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        if (p + length > t.size()) return;
        if (kind == 0xC0) out.insert(int(byteAt(t, p) & 0x7F));
        p += length;
    }
}

// ---- Soundfont ----

constexpr size_t kPhdr = 38, kBag = 4, kMod = 10, kGen = 4, kInst = 22, kShdr = 46;
constexpr std::uint32_t kGenInstrument = 41;
// Far more than any soundfont's preset data (FluidR3_GM: 200 KB); a file announcing more is loaded whole.
constexpr std::uint64_t kLargestPresetData = 64u << 20;

std::string le16Bytes(std::uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32Bytes(std::uint32_t v) { return le16Bytes(v & 0xFFFF) + le16Bytes(v >> 16); }
std::string chunk(std::string_view id, std::string_view data) {
    return std::string(id) + le32Bytes(std::uint32_t(data.size())) + std::string(data);
}

// One of the preset data's tables: its records, the last of them the terminal one.
struct Table {
    std::string_view data;
    size_t record = 1;
    size_t count() const { return data.size() / record; }
    std::string_view at(size_t i) const { return data.substr(i * record, record); }
    std::uint32_t word(size_t i, size_t offset) const { return le16(data, i * record + offset); }
};

// The headers (presets or instruments) of one level, with their zones ("bags"), their generators and
// modulators. A preset's zone names its instrument in a generator (renumbered when instruments are
// left out); an instrument's zone names its sample, and the samples all stay.
struct Level {
    Table headers, bags, mods, gens;
    size_t bagField;  // where a header holds the index of its first zone

    // Whether every index points forward and inside its table.
    bool holdsTogether() const {
        if (headers.count() < 1 || bags.count() < 1 || gens.count() < 1 || mods.count() < 1) return false;
        for (size_t h = 0; h + 1 < headers.count(); ++h)
            if (headers.word(h, bagField) > headers.word(h + 1, bagField)) return false;
        if (headers.word(headers.count() - 1, bagField) > bags.count() - 1) return false;
        for (size_t b = 0; b + 1 < bags.count(); ++b)
            if (bags.word(b, 0) > bags.word(b + 1, 0) || bags.word(b, 2) > bags.word(b + 1, 2)) return false;
        return bags.word(bags.count() - 1, 0) <= gens.count() - 1 && bags.word(bags.count() - 1, 2) <= mods.count() - 1;
    }

    // The generators of the header's zones.
    template <class F> void eachGenerator(size_t h, F&& f) const {
        for (size_t b = headers.word(h, bagField); b < headers.word(h + 1, bagField); ++b)
            for (size_t g = bags.word(b, 0); g < bags.word(b + 1, 0); ++g) f(g);
    }

    // The tables again with only the headers kept (in their order), the instrument generators
    // renumbered by `renumber` where it is given.
    void write(const std::vector<size_t>& kept, const std::map<std::uint32_t, std::uint32_t>* renumber,
               std::string out[4]) const {
        size_t bagCount = 0, genCount = 0, modCount = 0;
        for (size_t h : kept) {
            std::string header(headers.at(h));
            header.replace(bagField, 2, le16Bytes(std::uint32_t(bagCount)));
            out[0] += header;
            for (size_t b = headers.word(h, bagField); b < headers.word(h + 1, bagField); ++b, ++bagCount) {
                out[1] += le16Bytes(std::uint32_t(genCount)) + le16Bytes(std::uint32_t(modCount));
                for (size_t g = bags.word(b, 0); g < bags.word(b + 1, 0); ++g, ++genCount) {
                    std::string gen(gens.at(g));
                    if (renumber && gens.word(g, 0) == kGenInstrument)
                        gen.replace(2, 2, le16Bytes(renumber->at(gens.word(g, 2))));
                    out[3] += gen;
                }
                for (size_t m = bags.word(b, 2); m < bags.word(b + 1, 2); ++m, ++modCount) out[2] += mods.at(m);
            }
        }
        std::string last(headers.at(headers.count() - 1));
        last.replace(bagField, 2, le16Bytes(std::uint32_t(bagCount)));
        out[0] += last;
        out[1] += le16Bytes(std::uint32_t(genCount)) + le16Bytes(std::uint32_t(modCount));
        out[2] += mods.at(mods.count() - 1);
        out[3] += gens.at(gens.count() - 1);
    }
};

bool readAt(std::FILE* f, std::uint64_t at, void* to, std::uint64_t count) {
    return ::fseeko(f, off_t(at), SEEK_SET) == 0 && std::fread(to, 1, size_t(count), f) == count;
}

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::set<int> midiPrograms(std::string_view midi) {
    std::set<int> out{0};
    if (midi.size() < 14 || midi.substr(0, 4) != "MThd") return out;
    std::uint64_t pos = 8 + std::uint64_t(be32(midi, 4));
    while (pos + 8 <= midi.size()) {
        const std::uint64_t length = be32(midi, size_t(pos) + 4);
        const std::string_view id = midi.substr(size_t(pos), 4);
        pos += 8;
        if (pos + length > midi.size()) {
            if (id == "MTrk") trackPrograms(midi.substr(size_t(pos)), out);
            break;
        }
        if (id == "MTrk") trackPrograms(midi.substr(size_t(pos), size_t(length)), out);
        pos += length;
    }
    return out;
}

std::optional<SoundFontSubset> SoundFontSubset::of(const std::filesystem::path& file, const std::set<int>& programs) {
    std::unique_ptr<std::FILE, Closer> f(std::fopen(file.c_str(), "rb"));
    if (!f) return std::nullopt;
    char head[12];
    if (!readAt(f.get(), 0, head, 12)) return std::nullopt;
    const std::string_view h(head, 12);
    if (h.substr(0, 4) != "RIFF" || h.substr(8, 4) != "sfbk") return std::nullopt;
    if (::fseeko(f.get(), 0, SEEK_END) != 0) return std::nullopt;
    const std::uint64_t fileSize = std::uint64_t(::ftello(f.get()));
    const std::uint64_t riffEnd = std::min<std::uint64_t>(8 + std::uint64_t(le32(h, 4)), fileSize);

    // The top-level lists, in the order every soundfont has them.
    std::uint64_t pos = 12, pdtaAt = 0, pdtaSize = 0;
    for (const char* want : {"INFO", "sdta", "pdta"}) {
        char list[12];
        if (pos + 12 > riffEnd || !readAt(f.get(), pos, list, 12)) return std::nullopt;
        const std::string_view l(list, 12);
        if (l.substr(0, 4) != "LIST" || l.substr(8, 4) != want) return std::nullopt;
        const std::uint64_t size = le32(l, 4);
        if (size < 4 || pos + 8 + size > riffEnd) return std::nullopt;
        if (l.substr(8, 4) == "pdta") pdtaAt = pos, pdtaSize = size;
        pos += 8 + size + (size & 1);
    }
    if (pos < riffEnd) return std::nullopt;  // something after the preset data
    if (pdtaSize > kLargestPresetData) return std::nullopt;

    std::string pdta(size_t(pdtaSize - 4), '\0');
    if (!readAt(f.get(), pdtaAt + 12, pdta.data(), pdta.size())) return std::nullopt;
    const char* ids[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
    const size_t records[] = {kPhdr, kBag, kMod, kGen, kInst, kBag, kMod, kGen, kShdr};
    Table tables[9];
    size_t at = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + 8 > pdta.size() || std::string_view(pdta).substr(at, 4) != ids[i]) return std::nullopt;
        const size_t size = le32(pdta, at + 4);
        if (at + 8 + size > pdta.size() || size % records[i]) return std::nullopt;
        tables[i] = Table{std::string_view(pdta).substr(at + 8, size), records[i]};
        at += 8 + size;
    }
    const Level presets{tables[0], tables[1], tables[2], tables[3], 24};
    const Level instruments{tables[4], tables[5], tables[6], tables[7], 20};
    if (!presets.holdsTogether() || !instruments.holdsTogether()) return std::nullopt;

    // The presets of those programs, and the instruments their zones use (renumbered in order).
    std::vector<size_t> keptPresets, keptInstruments;
    std::map<std::uint32_t, std::uint32_t> renumber;
    bool valid = true;
    for (size_t p = 0; p + 1 < presets.headers.count(); ++p) {
        if (!programs.count(int(presets.headers.word(p, 20)))) continue;
        keptPresets.push_back(p);
        presets.eachGenerator(p, [&](size_t g) {
            if (presets.gens.word(g, 0) != kGenInstrument) return;
            const std::uint32_t inst = presets.gens.word(g, 2);
            if (inst + 1 >= instruments.headers.count()) valid = false;
            else renumber.emplace(inst, 0);
        });
    }
    if (!valid || keptPresets.empty()) return std::nullopt;
    for (auto& [old, now] : renumber) {
        now = std::uint32_t(keptInstruments.size());
        keptInstruments.push_back(old);
    }

    std::string p[4], i[4];
    presets.write(keptPresets, &renumber, p);
    instruments.write(keptInstruments, nullptr, i);
    const std::string body = chunk("phdr", p[0]) + chunk("pbag", p[1]) + chunk("pmod", p[2]) + chunk("pgen", p[3]) +
                             chunk("inst", i[0]) + chunk("ibag", i[1]) + chunk("imod", i[2]) + chunk("igen", i[3]) +
                             chunk("shdr", tables[8].data);

    SoundFontSubset out;
    out.file_ = file;
    out.pdtaAt_ = pdtaAt;
    out.pdta_ = chunk("LIST", "pdta" + body);
    const std::string riffSize = le32Bytes(std::uint32_t(out.size() - 8));
    std::memcpy(out.riffSize_, riffSize.data(), 4);
    out.presets_ = int(keptPresets.size());
    out.instruments_ = int(keptInstruments.size());
    return out;
}

bool SoundFontSubset::read(std::FILE* original, std::uint64_t at, void* to, std::uint64_t count) const {
    if (at > size() || count > size() - at) return false;
    auto* out = static_cast<char*>(to);
    while (count > 0) {
        std::uint64_t n;
        if (at < 4 || (at >= 8 && at < pdtaAt_)) {  // the original file's bytes
            n = std::min(count, (at < 4 ? 4 : pdtaAt_) - at);
            if (!readAt(original, at, out, n)) return false;
        } else if (at < 8) {  // its size
            n = std::min<std::uint64_t>(count, 8 - at);
            std::memcpy(out, riffSize_ + (at - 4), size_t(n));
        } else {  // the cut-down preset data
            n = count;
            std::memcpy(out, pdta_.data() + (at - pdtaAt_), size_t(n));
        }
        at += n;
        out += n;
        count -= n;
    }
    return true;
}

}  // namespace ui
