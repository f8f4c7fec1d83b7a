// SPDX-License-Identifier: GPL-3.0-or-later
// The saved game's record, built from and checked against the game (the file's scrambling is in
// core/savefile.h).
#pragma once

#include <string>

class TForm1;

namespace core {

// The plain record for the present offer count: kind 1, kind 2, or empty past the second offer.
std::string saveRecord(const TForm1& form);
// False for a record of kind 1 or 2 that is cut short, too long, or holds a code no save can
// hold; such a record restores nothing.
bool saveRecordReadable(const std::string& record);

}  // namespace core
