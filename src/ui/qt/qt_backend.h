// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend: a real window for each game window, drawing the engine's model and handing every
// mouse press, key, menu choice and timer tick to ui::App; QTimer behind the timers, QCursor for
// the pointer slot, QMessageBox for the boxes, FluidSynth behind the music player.
#pragma once

#include <QCursor>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "ui/backend.h"
#include "ui/files.h"
#include "ui/qt/music.h"
#include "ui/qt/painter.h"

class QRandomGenerator;
class QTimer;
class QWidget;

namespace ui {
class App;
}

namespace ui::qt {

class FormWindow;

class QtBackend : public Backend {
public:
    QtBackend(std::filesystem::path root, std::filesystem::path saveDir,
              std::vector<std::filesystem::path> soundFonts = MusicPlayer::defaultSoundFonts());
    ~QtBackend() override;

    GameFiles& files() { return files_; }
    PictureCache& pictures() { return pictures_; }
    MusicPlayer& music() { return music_; }

    // The window of a game window, made when the game first shows or places it; null before.
    QWidget* widget(const Form& form) const;
    // Brings every window up to date with the model; runs after each event handed to the game.
    void refresh();

    // Called after a window has painted itself (the benchmark ends the run at the menu's first paint).
    std::function<void(const Form&)> onPainted;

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

    // Whether the program-wide pointer is in force (used by the windows for their own pointers).
    bool programPointer() const { return overrideSet_; }

private:
    friend class FormWindow;
    FormWindow& window(Form& form);
    void painted(FormWindow& w);
    QWidget* boxParent() const;
    void applyPointer();
    // Once a track is played, a tick a second lets the synthesizer go when the music has stopped;
    // the ticks end with it.
    void keepMusicTidy();

    GameFiles files_;
    PictureCache pictures_;
    MusicPlayer music_;
    std::unique_ptr<QTimer> musicTidy_;
    std::map<const Form*, std::unique_ptr<FormWindow>> windows_;
    std::map<const Timer*, std::unique_ptr<QTimer>> timers_;
    std::unique_ptr<QRandomGenerator> rng_;
    std::optional<QCursor> slot_;
    bool customWanted_ = false;
    bool overrideSet_ = false;
    bool quitting_ = false;
};

}  // namespace ui::qt
