// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/savefile.h"

namespace core {

// Works byte by byte on a copy, so the length stays the same: "1" (49) is stored as 29 and code
// 211 as 191.
std::string encodeSaveRecord(const std::string& plainCp1251) {
    std::string out = plainCp1251;
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) - kSaveOffset);
    return out;
}

std::string decodeSaveRecord(const std::string& stored) {
    std::string out = stored;
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + kSaveOffset);
    return out;
}

}  // namespace core
