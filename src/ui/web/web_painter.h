// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the game's windows on the page's canvases, from their component model: the same layout
// as the desktop's painter (the same frames, edges, pictures and text placement), with the page's
// fonts (the game's face, DejaVu Sans, served with the page).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class Component;
class Form;
class GameFiles;
}  // namespace ui

namespace ui::web {

// A decoded picture as the page holds it: drawn by its number.
struct PagePicture {
    int number = 0;
    int width = 0;
    int height = 0;
    bool opaque = true;  // no see-through pixel
};

// Decoded pictures by file and by design name, each handed to the page once. The game's files do
// not change while the page runs, so a file is decoded once.
class PagePictures {
public:
    explicit PagePictures(const GameFiles& files) : files_(files) {}
    // A game file ("pict\pictc.jpg"), or empty when it is missing or does not decode.
    std::optional<PagePicture> file(const std::string& gameFile);
    std::optional<PagePicture> design(const std::string& name);
    // What a component shows: its file, its design picture, or nothing (a hot area).
    std::optional<PagePicture> of(const Component& c);

private:
    const GameFiles& files_;
    std::map<std::string, std::optional<PagePicture>> files_decoded_;  // by place in the game folder
    std::map<std::string, std::optional<PagePicture>> byName_;         // by the name the game gives
    std::map<std::string, std::optional<PagePicture>> design_;
    int next_ = 1;
};

// The button held down under the mouse, which the model does not hold.
struct PaintState {
    const Component* pressed = nullptr;
};

void paintForm(const Form& form, PagePictures& pictures, const PaintState& state);

// A memo with a scroll bar: the bar's width, how far its text can be scrolled, and where the bar's
// thumb lies (top and height within the memo).
constexpr int kMemoScrollBarWidth = 16;
int memoScrollRange(const Component& memo);
std::pair<int, int> memoScrollThumb(const Component& memo);
// The height of one line of a component's font (the wheel scrolls a memo by three of them).
int lineHeight(const Component& c);

}  // namespace ui::web
