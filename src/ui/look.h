// SPDX-License-Identifier: GPL-3.0-or-later
// A digest of everything a window's picture depends on: when it has not changed, neither has the
// picture. The backends that draw windows paint a window again only when its digest changes.
#pragma once

#include <cstdint>

namespace ui {

class Component;
class Form;

// A component's own look (its children have their own).
std::uint64_t ownLookOf(const Component& c);
std::uint64_t lookOf(const Form& form);

}  // namespace ui
