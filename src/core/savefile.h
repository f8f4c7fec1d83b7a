// SPDX-License-Identifier: GPL-3.0-or-later
// The saved game's file format: "save.sav" holds one line, the record with every character lowered
// by kSaveOffset (mod 256); the reader raises every character by the same offset. The record's
// characters are the kind "1" or "2" and the codes 100..211, which the offset keeps clear of the
// line-break bytes 10 and 13 (and of 26, the old end-of-file mark), so the stored line never breaks.
#pragma once

#include <string>

namespace core {

constexpr unsigned char kSaveOffset = 20;

// The bytes written to "save.sav" for a record in its plain form (Windows-1251 bytes).
std::string encodeSaveRecord(const std::string& plainCp1251);
// The plain record back from the bytes read.
std::string decodeSaveRecord(const std::string& stored);

}  // namespace core
