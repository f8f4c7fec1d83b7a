// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the windows of the game from their component model: the one painting code behind the
// real windows and behind a picture of the whole screen.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ui/look.h"

class QPainter;

namespace ui {
class App;
class Component;
class Form;
class GameFiles;
}  // namespace ui

namespace ui::qt {

// Pictures decoded on threads of their own before they are wanted: the start decodes the pictures of
// its first windows while the program makes itself ready, from its first moment on (the decoder
// needs nothing of Qt, so it can run before the application exists). Each is decoded exactly as
// the cache decodes it (a file that does not decode comes out empty, as it would on the spot), and the cache
// takes a file from here only while it is still the one decoded: same place, size and time.
class PicturesAhead {
public:
    // Decodes the game files, then the design pictures, in that order on so many threads.
    PicturesAhead(const GameFiles& files, const std::vector<std::string>& gameFiles,
                  const std::vector<std::string>& designs, int threads);
    // Waits for whatever is still being decoded.
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

private:
    friend class PictureCache;
    struct File {
        bool found = false;  // the file's size and time could be read
        bool decoded = false;  // it was read and decoded here
        std::uintmax_t size = 0;
        long long mtime = 0;
        std::optional<QImage> image;
    };
    // The decoding of the file at that place (its full path) or of that design picture, waited for;
    // empty when none was started or it was taken already.
    std::optional<File> takeFile(const std::string& path);
    std::optional<std::optional<QImage>> takeDesign(const std::string& name);

    struct Queue {
        std::mutex mutex;
        std::vector<std::packaged_task<void()>> jobs;
        std::size_t next = 0;
    };
    std::map<std::string, std::future<File>> files_;
    std::map<std::string, std::future<std::optional<QImage>>> designs_;
    std::vector<std::thread> threads_;
};

// Decoded pictures by file. A file is looked at when the game loads it: it is decoded again when its
// size or modification time has changed since. Painting shows what was loaded, without asking the
// disk (the card game repaints every few milliseconds).
class PictureCache {
public:
    explicit PictureCache(const GameFiles& files) : files_(files) {}

    // Takes pictures decoded ahead (see PicturesAhead) in place of decoding them when first wanted.
    void useAhead(std::unique_ptr<PicturesAhead> ahead) { ahead_ = std::move(ahead); }

    // A game file ("pict\pictc.jpg") as it is now on the disk, decoded, or null when it is missing
    // or does not decode.
    const QImage* load(const std::string& gameFile);
    // The game file as it was last loaded (loaded now when it never was).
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
    // What each game name gave when last loaded: its entry above, or null.
    std::unordered_map<std::string, const Entry*> loaded_;
    std::map<std::string, std::optional<QImage>> design_;
    std::unique_ptr<PicturesAhead> ahead_;
};

// The font configuration (the game's own where its faces are installed, see font_config.h, else the
// system's) and Qt's list of the fonts, read on a thread of their own while the windows are made:
// FontsAhead is made at the very start and is told when the application exists (the thread reads
// only then, so as not to slow the application's making down, and Qt lists the fonts only then);
// the first text drawn waits for it rather than reading the configuration a second time. It waits
// for its thread when it goes.
class FontsAhead {
public:
    FontsAhead();
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;
    void applicationMade();
    // Ends the reading (at once, where the application was never made) and waits for the thread.
    void finish();
    // Waits for the fonts read ahead, if any are being read (a no-op everywhere else).
    static void await();

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Transient look of a window that the model does not hold: the button held down under the mouse.
struct PaintState {
    const Component* pressed = nullptr;
    // The part of the window being painted (window coordinates); null for all of it. What lies
    // wholly outside it is not drawn at all.
    const QRegion* area = nullptr;
};

// Paints a window's client area (its background and every shown component, bottom to top).
void paintForm(QPainter& p, const Form& form, PictureCache& pictures, const PaintState& state = {});

// What a window's picture is made of, piece by piece: the window's own ground first, then every
// component in the order it is painted, each with the part of the window it paints (empty while it
// is not shown) and a digest of its own look. Where neither has changed, that part of the picture
// has not either.
struct Piece {
    const Component* component;  // null for the window's own ground
    QRect area;
    std::size_t look;
};
std::vector<Piece> piecesOf(const Form& form);
// The part of the window whose picture differs between two such lists (the whole window when its
// components are not the same, or not in the same order).
QRegion changedArea(const std::vector<Piece>& before, const std::vector<Piece>& now);

// The size a label that sizes itself to its text takes.
QSize labelTextSize(const Component& label);

// The face a component's text is drawn in: its own font, or the narrower one that makes the text
// keep to its room (ui/fit.h).
QFont textFont(const Component& c);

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
