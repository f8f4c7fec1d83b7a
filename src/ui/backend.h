// SPDX-License-Identifier: GPL-3.0-or-later
// The one interface through which the engine reaches the platform: windows, timers, the pointer,
// pictures, the music player, files, random numbers, boxes and the end of the program.
// The engine never includes a toolkit header; the Qt backend and the headless backend implement this.
#pragma once

#include <optional>
#include <string>

namespace ui {

class Form;
class Component;
class Timer;
class Menu;

struct PictureInfo {
    int width = 0;
    int height = 0;
};

enum class WindowEvent { Shown, Hidden, Enabled, Disabled, Minimized, Restored, Activated, Moved };

class Backend {
public:
    virtual ~Backend() = default;

    // Windows and components. The engine owns the model; the backend draws it and is told of changes
    // (a Qt backend repaints, the headless one writes its transcript).
    virtual void windowChanged(Form& form, WindowEvent event) = 0;
    virtual void captionChanged(Component& component) = 0;
    virtual void showPopupMenu(Menu& menu) = 0;

    // Timers follow the classic desktop timer: the model decides when a timer (re)starts or stops.
    virtual void timerStarted(Timer& timer) = 0;
    virtual void timerStopped(Timer& timer) = 0;

    // The custom pointer slot: load a cursor file into it (false when the file cannot be read or
    // decoded), and make it the program-wide pointer or give the program its ordinary pointers back.
    virtual bool loadPointer(const std::string& gameFile) = 0;
    virtual void setProgramPointer(bool custom) = 0;

    // Pictures: decode a JPEG, icon, cursor or bitmap file named as the game names it.
    // Empty when the file is missing or does not decode.
    virtual std::optional<PictureInfo> loadPicture(const std::string& gameFile) = 0;

    // The music player (one MIDI file at a time).
    virtual bool midiOpen(const std::string& gameFile) = 0;
    virtual void midiClose() = 0;
    virtual void midiPlay() = 0;
    virtual void midiStop() = 0;
    virtual void midiRewind() = 0;

    // Files named as the game names them ("data\data4.dat", "save.sav"), resolved inside the game
    // folder or the save location. readFile is empty when the file cannot be read.
    virtual std::optional<std::string> readFile(const std::string& gameFile) = 0;
    virtual bool writeFile(const std::string& gameFile, const std::string& bytes) = 0;
    virtual bool removeFile(const std::string& gameFile) = 0;

    // A private scratch file (created exclusively, readable only by the player); returns its
    // handle name for readScratch/removeScratch, or empty when it cannot be created.
    virtual std::string createScratch(const std::string& bytes) = 0;
    virtual std::optional<std::string> readScratch(const std::string& handle) = 0;
    virtual void removeScratch(const std::string& handle) = 0;

    // Random whole numbers: randomize seeds from the clock, random(n) draws 0..n-1.
    virtual void randomize() = 0;
    virtual int random(int n) = 0;

    // Boxes. Modal boxes keep the timers running, as on the desktop.
    virtual void message(const std::string& text) = 0;
    virtual bool confirm(const std::string& text) = 0;
    // The platform's error report for a file that cannot be read: a message box naming the file.
    virtual void errorReport(const std::string& gameFile) = 0;

    // Ending the program.
    virtual void quit() = 0;
};

}  // namespace ui
