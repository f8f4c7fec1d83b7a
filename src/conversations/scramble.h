// SPDX-License-Identifier: GPL-3.0-or-later
// The scrambling of the game's data files. The conversation scripts and the closing remarks store
// every byte lowered by kScriptOffset (mod 256); the reader adds it back. A stored byte 26 counts
// as the end of the file, so no plain byte may scramble to it.
#pragma once

#include <string>

namespace conv {

constexpr unsigned char kScriptOffset = 101;  // the plain byte 127 (DEL) is the one a script cannot hold
constexpr unsigned char kEndOfFile = 26;

inline unsigned char scrambleByte(unsigned char plain) { return static_cast<unsigned char>(plain - kScriptOffset); }
inline unsigned char unscrambleByte(unsigned char stored) { return static_cast<unsigned char>(stored + kScriptOffset); }

// The plain byte that cannot occur in a script (it would be stored as the end-of-file mark).
constexpr unsigned char kForbiddenPlainByte = static_cast<unsigned char>(kEndOfFile + kScriptOffset);

}  // namespace conv
