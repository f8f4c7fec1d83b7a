// SPDX-License-Identifier: GPL-3.0-or-later
// The closing remarks read from "data\datax.dat" and the closing text of the main menu window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

struct Remark {
    int index;         // 1..14
    std::string text;  // UTF-8
};

// The remarks of the stored file, line by line in index order; a shorter file gives the lines it
// holds, a missing one none.
std::vector<Remark> readRemarks(const std::optional<std::string>& stored);

// The note that replaces the menu text once the results have been shown.
std::vector<std::string> closingText();

}  // namespace shell
