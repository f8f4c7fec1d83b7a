// SPDX-License-Identifier: GPL-3.0-or-later
// Without the compiled window-design pictures the program holds none: the windows draw a plain
// frame where a design picture would stand.
#include "ui/design.h"

namespace ui {

const DesignPicture* findDesignPicture(const std::string&) { return nullptr; }

}  // namespace ui
