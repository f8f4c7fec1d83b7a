// A digest of everything a window's picture depends on: when it has not changed, neither has the
// picture. The backends that draw windows paint a window again only when its digest changes.
#pragma once

#include <cstdint>

namespace ui {

class Form;

std::uint64_t lookOf(const Form& form);

}  // namespace ui
