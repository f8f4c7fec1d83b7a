// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend: no windows, no sound, a virtual clock. Timers fire when the clock is
// advanced, boxes take their answers from a queue, random draws can be rigged, and every event is
// written to a transcript. Unit tests and the scenario runner play the game on it.
#pragma once

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/backend.h"
#include "ui/files.h"

namespace ui {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(std::filesystem::path root, std::filesystem::path saveDir);

    void attach(App& app) { app_ = &app; }
    GameFiles& files() { return files_; }

    // ---- The virtual clock ----
    long long now() const { return now_; }
    // Advances the clock by ms, firing every timer that falls due at its own time, in time order.
    // Stops early when the program ends.
    void advance(long long ms);

    // ---- Set-up ----
    void seed(unsigned s);
    void rig(int value) { rigged_.push_back(value); }
    void queueAnswer(bool yes) { answers_.push_back(yes); }
    // When set, decides the answer to a confirmation box by its text before the queue is asked.
    std::function<std::optional<bool>(const std::string&)> answerFor;
    size_t answersLeft() const { return answers_.size(); }

    // A rigged draw outside the range drawn, or a confirmation box without an answer queued,
    // is a fault of the scenario: it is recorded here and the box answers No.
    std::vector<std::string> faults;

    // ---- What happened ----
    struct Box {
        bool confirm;
        std::string text;
        bool answer;
    };
    std::deque<Box> uncheckedBoxes;  // boxes not yet checked by a scenario, oldest first
    std::vector<std::string> transcript;
    std::function<void(const std::string&)> onTranscript;  // each line as it is written
    // Each file the game asks for (pictures, pointers, music, text files, the saved game), named as
    // the game names it, whether or not it can be read; the fault tests learn from it which files a
    // run uses.
    std::function<void(const std::string&)> onFileAsked;
    bool pointerCustom() const { return pointerCustom_; }
    const std::string& pointerFile() const { return pointerFile_; }  // the slot's file, empty when it failed
    const std::string& musicFile() const { return musicFile_; }      // open in the player, empty when none
    bool musicPlaying() const { return musicPlaying_; }
    bool quitCalled() const { return quit_; }
    std::vector<Timer*> runningTimers() const;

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

    void log(std::string line);

private:
    struct Scheduled {
        long long due;
        long long order;
    };
    App* app_ = nullptr;
    GameFiles files_;
    long long now_ = 0;
    long long order_ = 0;
    std::map<Timer*, Scheduled> timers_;
    std::deque<int> rigged_;
    std::deque<bool> answers_;
    std::mt19937 rng_{1};
    std::string pointerFile_;
    bool pointerCustom_ = false;
    std::string lastPointerShown_;  // the file of the pointer last written, empty for the default one
    std::string musicFile_;
    bool musicPlaying_ = false;
    bool quit_ = false;
    // Decoded sizes are kept by resolved path, size and modification time for the whole process
    // (see decode): the files do not change while games run, and decoding them again for every
    // scene change and every new game would only slow the tests and the random player down. While
    // the disk reports no change (GameFiles::folderState), a file checked before is not asked about.
    std::optional<PictureInfo> decode(const std::string& gameFile, bool cursor);
    // The decoding of the file at path, whose stat is st, kept as checked in that state of the disk
    // watch (0: not watched).
    std::optional<PictureInfo> decodeAt(const std::filesystem::path& path, bool cursor, const struct stat& st,
                                        std::uint64_t state);
};

// A text in double quotes with \" and \\ escaped, as the transcript and the scenarios write it.
std::string quote(const std::string& text);

}  // namespace ui
