// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the input read as a MIDI file for its programs and as a soundfont cut down to some
// programs (those of the MIDI reading, the drum kit 48 and one the last byte names). A MIDI file
// gives programs 0-127 only; a cut-down soundfont reads back whole at the size it says, and
// cutting it down again to the same programs gives it back byte for byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "ui/decode/soundfont.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// A folder of this process's own for the files the soundfont reader is given, gone at the end.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("druven-fuzz-soundfont-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path write(const char* name, std::string_view bytes) const {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        return p;
    }
};

std::string readBack(const ui::SoundFontSubset& s) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(s.file().c_str(), "rb"), std::fclose);
    if (!f) broken("the original file cannot be opened again");
    std::string out(size_t(s.size()), '\0');
    if (!s.read(f.get(), 0, out.data(), out.size())) broken("the cut-down soundfont does not read back whole");
    char byte;
    if (s.read(f.get(), s.size(), &byte, 1)) broken("a byte is read past the end of the cut-down soundfont");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::set<int> programs = ui::midiPrograms(bytes);
    if (*programs.begin() < 0 || *programs.rbegin() > 127) broken("a program outside 0-127");
    programs.insert({48, size ? data[size - 1] & 0x7F : 1});

    const auto cut = ui::SoundFontSubset::of(scratch.write("in.sf2", bytes), programs);
    if (!cut) return 0;
    const std::string once = readBack(*cut);
    const auto again = ui::SoundFontSubset::of(scratch.write("cut.sf2", once), programs);
    if (!again) broken("the cut-down soundfont does not hold together");
    if (readBack(*again) != once) broken("cutting the cut-down soundfont again changes it");
    return 0;
}
