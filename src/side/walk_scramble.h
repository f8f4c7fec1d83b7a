// SPDX-License-Identifier: GPL-3.0-or-later
// The scrambling of the walkthrough "data\datas.dat": the reader adds kWalkShift to every byte
// (mod 256) and then turns six rare characters into punctuation or a blank. The walkthrough
// compiler applies the inverse; it refuses a plain character the reader could not give back, and
// one that would be stored as a line break or the old end-of-file mark.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace walk {

constexpr unsigned char kWalkShift = 0x76;

struct Substitution {
    unsigned char shifted;  // the character after the shift
    unsigned char plain;    // what the reader makes of it
};
constexpr std::array<Substitution, 6> kWalkTable = {{
    {0x81, ' '},
    {0x8A, '.'},
    {0x8C, ','},
    {0x8D, '!'},
    {0x8E, '?'},
    {0x8F, '-'},
}};

inline unsigned char unscrambleByte(unsigned char stored) {
    const auto shifted = static_cast<unsigned char>(stored + kWalkShift);
    for (const Substitution& s : kWalkTable)
        if (s.shifted == shifted) return s.plain;
    return shifted;
}

inline std::string unscrambleLine(const std::string& stored) {
    std::string out = stored;
    for (char& c : out) c = static_cast<char>(unscrambleByte(static_cast<unsigned char>(c)));
    return out;
}

// The stored byte for a plain Windows-1251 byte, or nothing when the reader could not give that
// byte back or the stored byte would break the line.
inline std::optional<unsigned char> scrambleByte(unsigned char plain) {
    unsigned char shifted = plain;
    for (const Substitution& s : kWalkTable) {
        if (s.shifted == plain) return std::nullopt;  // would read back as punctuation
        if (s.plain == plain) shifted = s.shifted;
    }
    const auto stored = static_cast<unsigned char>(shifted - kWalkShift);
    if (stored == '\n' || stored == '\r' || stored == 26) return std::nullopt;
    return stored;
}

}  // namespace walk
