// SPDX-License-Identifier: GPL-3.0-or-later
// The web backend: the game's windows on canvases of one page (druven.js), placed and stacked as on
// a desktop, drawn by the same layout as the desktop's windows. The page hands every mouse press,
// key, menu choice and timer tick to the game through the functions here; the boxes are the page's
// own dialogs, the game waiting for the answer; the music plays in the page's synthesizer, and the
// saved game is kept in the browser's store besides the in-memory file the game reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ui/backend.h"
#include "ui/files.h"
#include "ui/web/page_calls.h"
#include "ui/web/web_painter.h"

namespace ui {
class App;
}

namespace ui::web {

class WebBackend : public Backend {
public:
    WebBackend(std::filesystem::path root, std::filesystem::path saveDir);

    void attach(App& app) { app_ = &app; }
    GameFiles& files() { return files_; }

    // Brings the page up to date with the model: each window's place, state and stacking, and the
    // picture of every window whose look has changed. Runs after each event handed to the game.
    void refresh();
    // Paints every shown window again (the page's scale has changed).
    void repaintAll();

    // ---- Input from the page: points are in a window's client-area pixels ----
    void mouseDown(int window, int x, int y, int button);
    void mouseUp(int window, int x, int y, int button);
    void mouseMove(int window, int x, int y);
    void wheel(int window, int x, int y, int delta);
    void key(std::uint32_t codePoint);
    void timerFired(int timer);
    void menuChosen(int menu, int index);
    void menuDismissed();
    // Decodes one more picture of the game folder (its scenes, people and cards) ahead of its use,
    // while the page is idle, so that a scene switch only draws; false once every one is decoded.
    bool decodeAhead();

    // The page's number of a window, timer or menu, and back (null for a number it does not know).
    static int idOf(const void* p) { return int(reinterpret_cast<std::uintptr_t>(p)); }
    Form* formOf(int id) const;

    const std::string& pointerFile() const { return pointerFile_; }
    bool pointerCustom() const { return customWanted_; }
    const std::string& musicFile() const { return musicFile_; }
    bool musicPlaying() const { return musicPlaying_; }

    // ---- Backend ----
    void windowChanged(Form& form, WindowEvent event) override;
    void captionChanged(Component& component) override;
    void showPopupMenu(Menu& menu) override;
    void timerStarted(Timer& timer) override;
    void timerStopped(Timer& timer) override;
    bool loadPointer(const std::string& gameFile) override;
    void setProgramPointer(bool custom) override;
    std::optional<PictureInfo> loadPicture(const std::string& gameFile) override;
    bool midiOpen(const std::string& gameFile) override;
    void midiClose() override;
    void midiPlay() override;
    void midiStop() override;
    void midiRewind() override;
    std::optional<std::string> readFile(const std::string& gameFile) override;
    bool writeFile(const std::string& gameFile, const std::string& bytes) override;
    bool removeFile(const std::string& gameFile) override;
    std::string createScratch(const std::string& bytes) override;
    std::optional<std::string> readScratch(const std::string& handle) override;
    void removeScratch(const std::string& handle) override;
    void randomize() override;
    int random(int n) override;
    void message(const std::string& text) override;
    bool confirm(const std::string& text) override;
    void errorReport(const std::string& gameFile) override;
    void quit() override;

private:
    struct Shown {
        bool known = false;
        page::WindowLook look{};
        std::string caption;
        std::uint64_t painted = 0;
        bool paintedOnce = false;
        const Component* pressed = nullptr;         // the button held down, while the mouse is over it
        const Component* pressedPainted = nullptr;  // the one the window was last painted with
    };
    bool takesInput(const Form& form) const;
    void pointerAt(Form& form, int x, int y);
    bool scrollMemo(Component* c, int by);
    void pushWindows();
    void paint(Form& form, Shown& s);

    App* app_ = nullptr;
    GameFiles files_;
    PagePictures pictures_;
    std::map<const Form*, Shown> shown_;
    std::map<int, Timer*> timers_;
    std::map<const Form*, int> raised_;
    int raiseCount_ = 0;
    Form* heldForm_ = nullptr;
    Component* held_ = nullptr;
    Menu* menu_ = nullptr;
    std::mt19937 rng_;
    std::string pointerFile_;
    bool customWanted_ = false;
    std::string musicFile_;
    bool musicOpen_ = false;
    bool musicPlaying_ = false;
    bool ended_ = false;
    bool inBox_ = false;
    std::vector<std::pair<bool, std::string>> ahead_;  // a design picture or a file, by name
    bool aheadListed_ = false;
};

}  // namespace ui::web
