// SPDX-License-Identifier: GPL-3.0-or-later
// The music player: one General MIDI file at a time, played by FluidSynth with a General MIDI
// soundfont. Without a sound device or a soundfont the game goes on silent, and says so once.
//
// The synthesizer, its soundfont and the sound output exist only while a track sounds: they are
// started when a track is played and let go once nothing has sounded for a moment (tidy), so a
// game with its music off, or between tracks, costs neither processor time nor memory for them.
// Only the instruments a track plays are read from the soundfont.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;
struct _fluid_player_t;

namespace ui::qt {

class PulseOutput;

// The last step of the sound: the music's level, held under a ceiling. FluidSynth's notes come out
// with peaks far above the track's loudness (a drum hit against a soft chord); the ceiling takes
// the few peaks down at once and lets go slowly, so the rest can be played at an ordinary level.
class LevelStage {
public:
    explicit LevelStage(double sampleRate);
    void apply(float* left, float* right, int frames);

    static constexpr float kCeiling = 0.7f;  // -3.1 dBFS

private:
    float gain_ = 1.0f;
    float release_;
};

class MusicPlayer {
public:
    // The soundfonts tried, in order (the first readable one is used), and FluidSynth's audio
    // drivers tried, in order ("file" writes the raw stereo samples to fileOutput, at the pace of
    // a sound device, instead of playing them).
    explicit MusicPlayer(std::vector<std::filesystem::path> soundFonts = defaultSoundFonts(),
                         std::vector<std::string> drivers = desktopDrivers(), std::string fileOutput = {});
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens a MIDI file; false when it cannot be read or is no MIDI file. The file is only read
    // and checked: nothing is started until it is played.
    bool open(const std::optional<std::filesystem::path>& file);
    void close();
    // Plays the open file; the synthesizer is started first where it is not running (on a thread
    // of its own, so that the game does not wait for the soundfont).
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
    // The sound systems of a desktop. "pulseaudio" is the player's own stream to a PulseAudio or
    // PipeWire server; the others are FluidSynth's drivers. JACK is left out: its library may start
    // a sound server of its own.
    static std::vector<std::string> desktopDrivers() { return {"pulseaudio", "pipewire", "alsa", "sdl2", "oss"}; }
    // True while FluidSynth is playing the open file (not merely told to, as without sound).
    bool sounding();
    // True while the synthesizer, its soundfont and the sound output exist.
    bool running() {
        ready();
        return synth_ != nullptr;
    }
    // Called now and then (about once a second) while running: the second call in a row that finds
    // nothing sounding lets the synthesizer, the soundfont and the sound output go.
    void tidy();

    // The soundfont the player takes: the first readable one of the list.
    std::optional<std::filesystem::path> soundFont() const;

    // A MIDI file played start to end as the game plays it (the same synthesizer settings and
    // level), without a sound device and as fast as the processor allows: interleaved stereo
    // samples at the synthesizer's rate, or nothing when FluidSynth, the font or the file fails.
    // The synthesizer holds the instruments of that track (as the game's holds those of its
    // tracks), or the whole soundfont.
    enum class Instruments { OfTheTrack, All };
    static std::optional<std::vector<float>> renderOffline(const std::filesystem::path& midi,
                                                           const std::filesystem::path& soundFont,
                                                           Instruments instruments = Instruments::OfTheTrack);
    // The programs of a track and of the other MIDI files in its folder (the game's tracks).
    static std::set<int> tracksPrograms(const std::filesystem::path& track, std::string_view bytes);
    static constexpr int kSampleRate = 44100;

private:
    bool ensureSynth();
    void release();
    // The sound device's callback: the synthesizer's next block, never while a player is changed.
    static int render(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    void renderBlock(float* left, float* right, int frames);
    void ready();
    void dropPlayer();
    bool makePlayer();
    void startPlaying();
    bool startFileOutput();
    void stopFileOutput();

    std::vector<std::filesystem::path> soundFonts_;
    std::vector<std::string> drivers_;
    std::string fileOutput_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_audio_driver_t* driver_ = nullptr;
    std::unique_ptr<PulseOutput> pulse_;
    std::thread fileOutputThread_;
    std::atomic<bool> fileOutputOn_{false};
    std::string fontName_;  // the name FluidSynth was given the soundfont under
    std::set<int> fontPrograms_;  // the programs whose instruments it holds
    _fluid_player_t* player_ = nullptr;
    std::string midi_;
    std::filesystem::path midiFile_;
    bool open_ = false;
    bool playing_ = false;
    bool silent_ = false;
    int quietChecks_ = 0;
    std::thread starting_;
    LevelStage level_{kSampleRate};
    class Changing;
    std::mutex rendering_;
    std::atomic<bool> changing_{false};
};

}  // namespace ui::qt
