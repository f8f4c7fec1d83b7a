// Drawing the windows of the game from their component model: the one painting code behind the
// real windows and behind a picture of the whole screen.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <optional>
#include <string>

class QPainter;

namespace ui {
class App;
class Component;
class Form;
class GameFiles;
}  // namespace ui

namespace ui::qt {

// Decoded pictures by file. A file is decoded again when its size or modification time changes.
class PictureCache {
public:
    explicit PictureCache(const GameFiles& files) : files_(files) {}

    // A game file ("pict\pictc.jpg") decoded, or null when it is missing or does not decode.
    const QImage* file(const std::string& gameFile);
    // A picture of the window's design, or null when the program holds none of that name.
    const QImage* design(const std::string& name);
    // What a component shows: its file, its design picture, or null (a hot area).
    const QImage* of(const Component& c);

private:
    struct Entry {
        std::uintmax_t size;
        long long mtime;
        std::optional<QImage> image;
    };
    const GameFiles& files_;
    std::map<std::string, Entry> files_decoded_;
    std::map<std::string, std::optional<QImage>> design_;
};

// Transient look of a window that the model does not hold: the button held down under the mouse.
struct PaintState {
    const Component* pressed = nullptr;
};

// Paints a window's client area (its background and every shown component, bottom to top).
void paintForm(QPainter& p, const Form& form, PictureCache& pictures, const PaintState& state = {});

// A digest of everything a window's picture depends on: when it has not changed, neither has the
// picture.
std::size_t lookOf(const Form& form);

// The size a label that sizes itself to its text takes.
QSize labelTextSize(const Component& label);

// A memo with a scroll bar: the bar's width, how far its text can be scrolled, and where the bar's
// thumb lies (top and height within the memo).
constexpr int kMemoScrollBarWidth = 16;
int memoScrollRange(const Component& memo);
std::pair<int, int> memoScrollThumb(const Component& memo);

// The whole screen as the player sees it now: every shown window at its place, with its frame.
QImage renderScreen(const App& app, const GameFiles& files);

// The outer frame a window gets around its client area on that picture (zero for a borderless one).
struct FrameMetrics {
    int left, top, right, bottom;
};
FrameMetrics frameOf(const Form& form);

}  // namespace ui::qt
