// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look.h"

#include <functional>
#include <string>

#include "ui/component.h"

namespace ui {

namespace {

// The running value is folded in with each new one, so the same values in another order give
// another digest.
void mix(std::uint64_t& h, std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

void lookOf(const Component& c, std::uint64_t& h) {
    // The address tells apart two components that look alike, and makes a digest comparable only
    // within one run of the program.
    mix(h, reinterpret_cast<std::uintptr_t>(&c));
    mix(h, ownLookOf(c));
    for (const Component* child : c.children) lookOf(*child, h);
}

}  // namespace

std::uint64_t ownLookOf(const Component& c) {
    const std::hash<std::string> text;
    std::uint64_t h = 0;
    mix(h, std::uint64_t(c.visible) | std::uint64_t(c.enabled) << 1 | std::uint64_t(c.checked) << 2 |
               std::uint64_t(c.transparent) << 3 | std::uint64_t(c.center) << 4 | std::uint64_t(c.wordWrap) << 5 |
               std::uint64_t(c.alignBottom) << 6 | std::uint64_t(c.textAlign) << 8);
    // For a hidden component only the flags above count, so moving or renaming it does not change
    // its own look. Its children are still walked by lookOf.
    if (!c.visible) return h;
    mix(h, std::uint64_t(c.left) << 32 ^ std::uint64_t(c.top));
    mix(h, std::uint64_t(c.width) << 32 ^ std::uint64_t(c.height));
    mix(h, c.color);
    mix(h, std::uint64_t(c.scrollTop) << 1 ^ std::uint64_t(c.scrollBar));
    mix(h, text(c.picture));
    mix(h, text(c.designPicture));
    mix(h, text(c.caption()));
    for (const std::string& l : c.lines) mix(h, text(l));
    mix(h, text(c.font.family));
    mix(h, std::uint64_t(c.font.pixelSize) << 32 ^ c.font.color ^ std::uint64_t(c.font.bold) << 30 ^
               std::uint64_t(c.font.italic) << 31);
    mix(h, c.font.outlineColor ^ std::uint64_t(c.font.outlined) << 32 ^ std::uint64_t(c.font.condensed) << 33 ^
               std::uint64_t(c.textRoom) << 40);
    mix(h, c.penColor ^ std::uint64_t(c.penWidth) << 24 ^ std::uint64_t(c.penDashed) << 31 ^ std::uint64_t(c.circle) << 30);
    return h;
}

std::uint64_t lookOf(const Form& form) {
    std::uint64_t h = 0;
    mix(h, form.color);
    mix(h, std::uint64_t(form.clientWidth) << 32 ^ std::uint64_t(form.clientHeight));
    // The order of the stack counts, so raising one component over another changes the digest. The
    // window's own position and caption are not mixed in.
    for (const Component* c : form.stack) lookOf(*c, h);
    return h;
}

}  // namespace ui
