// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the main menu's HELP.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace shell {

struct HelpPage {
    std::string portrait;     // loaded into Image1
    std::string title;        // Label1
    std::string description;  // Memo2
};

// The rules and controls text of Memo1, line by line.
std::vector<std::string> rulesText();
// The person pages, by helpPage 0..3: the professor, the top student, the girl, the poor student.
std::array<HelpPage, 4> helpPages();

}  // namespace shell
