// The music player: one General MIDI file at a time, played by FluidSynth with a General MIDI
// soundfont. Without a sound device or a soundfont the game goes on silent, and says so once.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;
struct _fluid_player_t;

namespace ui::qt {

class MusicPlayer {
public:
    // The soundfonts tried, in order (the first readable one is used), and FluidSynth's audio
    // drivers tried, in order ("file" writes to fileOutput instead of a sound device).
    explicit MusicPlayer(std::vector<std::filesystem::path> soundFonts = defaultSoundFonts(),
                         std::vector<std::string> drivers = desktopDrivers(), std::string fileOutput = {});
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens a MIDI file; false when it cannot be read or is no MIDI file. Without sound the file is
    // still checked, and a good one counts as open.
    bool open(const std::optional<std::filesystem::path>& file);
    void close();
    void play();
    void stop();
    // Back to the beginning of the file; playing stops there.
    void rewind();

    bool isOpen() const { return open_; }
    bool playing() const { return playing_; }
    // True once the player has found that it cannot sound (no device, no soundfont).
    bool silent() {
        ready();
        return silent_;
    }

    static std::vector<std::filesystem::path> defaultSoundFonts();
    // The sound systems of a desktop. JACK is left out: its library may start a sound server of its own.
    static std::vector<std::string> desktopDrivers() { return {"pipewire", "pulseaudio", "alsa", "sdl2", "oss"}; }
    // True while FluidSynth is playing the open file (not merely told to, as without sound).
    bool sounding();

    // Starts the synthesizer and loads the soundfont on a thread of its own, so that the first
    // track does not keep the game waiting; the player's calls wait for it to finish.
    void prepareInBackground();

private:
    bool ensureSynth();
    // The sound device's callback: the synthesizer's next block, never while a player is changed.
    static int render(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    void ready();
    void dropPlayer();
    bool makePlayer();

    std::vector<std::filesystem::path> soundFonts_;
    std::vector<std::string> drivers_;
    std::string fileOutput_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_audio_driver_t* driver_ = nullptr;
    _fluid_player_t* player_ = nullptr;
    std::string midi_;
    bool open_ = false;
    bool playing_ = false;
    bool tried_ = false;
    bool silent_ = false;
    std::thread preparing_;
    class Changing;
    std::mutex rendering_;
    std::atomic<bool> changing_{false};
};

}  // namespace ui::qt
