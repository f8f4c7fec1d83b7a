// SPDX-License-Identifier: GPL-3.0-or-later
// The instruments the music needs, and a soundfont cut down to them.
//
// A synthesizer that loads a General MIDI soundfont makes a record of every zone of every
// instrument in it (FluidSynth: about 2 KB a zone, 4 MB for TimGM6mb and 6 MB for FluidR3_GM),
// whichever of them the tracks play. The game's three tracks play 19 of the 128 programs and two
// drum kits. The cut-down soundfont is the file as it is up to its preset data (the same header,
// the same samples at the same places), followed by preset data that name only the presets of the
// programs wanted and the instruments those presets use. It is served from memory and from the
// original file, never written to the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ui {

// The programs a Standard MIDI File chooses (its program changes on any channel), with program 0,
// which a channel plays until it is told another. A file that breaks off gives what was read up
// to there.
std::set<int> midiPrograms(std::string_view midi);

// A soundfont with only the presets of some programs (in every bank, the drum kits' bank too).
class SoundFontSubset {
public:
    // The cut-down form of an SF2 or SF3 file, or nothing where the file cannot be read, is laid
    // out otherwise than header, samples, preset data (in that order, nothing after), has preset
    // data that do not hold together, or has no preset of those programs: the whole file is
    // loaded then.
    static std::optional<SoundFontSubset> of(const std::filesystem::path& file, const std::set<int>& programs);

    const std::filesystem::path& file() const { return file_; }
    std::uint64_t size() const { return pdtaAt_ + pdta_.size(); }
    // Bytes [at, at + count) of the cut-down file, taken from memory or from the original file
    // (open for reading); false where they are not all there (past its end, or the original file
    // can no longer be read).
    bool read(std::FILE* original, std::uint64_t at, void* to, std::uint64_t count) const;
    // How many presets and instruments it names.
    int presets() const { return presets_; }
    int instruments() const { return instruments_; }

private:
    std::filesystem::path file_;
    std::uint64_t pdtaAt_ = 0;  // where the preset data begin, in both files
    char riffSize_[4] = {};  // the file's own size field, for the cut-down size
    std::string pdta_;  // the cut-down preset data: their LIST chunk, whole
    int presets_ = 0;
    int instruments_ = 0;
};

}  // namespace ui
