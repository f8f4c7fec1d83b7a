// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/music.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <system_error>

#include "ui/decode/complete.h"
#include "ui/decode/soundfont.h"
#include "ui/files.h"
#include "ui/qt/pulse_output.h"

namespace fs = std::filesystem;

namespace ui::qt {

namespace {

// FluidSynth is opened when the music is first wanted, not at start: its sound systems are many
// libraries, and loading them all would slow down every start of the game.
#define DRUVEN_FLUID_FUNCTIONS(X)                                                                          \
    X(new_fluid_settings) X(delete_fluid_settings) X(new_fluid_synth) X(delete_fluid_synth)                \
    X(new_fluid_audio_driver) X(delete_fluid_audio_driver) X(new_fluid_player) X(delete_fluid_player)      \
    X(fluid_player_add_mem) X(fluid_player_get_status) X(fluid_player_play) X(fluid_player_stop)           \
    X(fluid_set_log_function) X(fluid_settings_foreach_option) X(fluid_settings_setint)                    \
    X(fluid_settings_setnum) X(fluid_settings_setstr) X(fluid_synth_all_notes_off) X(fluid_synth_sfload)   \
    X(fluid_is_soundfont) X(new_fluid_audio_driver2) X(fluid_synth_process) X(new_fluid_defsfloader)       \
    X(fluid_sfloader_set_callbacks) X(fluid_synth_add_sfloader)

struct Fluid {
#define X(f) decltype(&::f) f = nullptr;
    DRUVEN_FLUID_FUNCTIONS(X)
#undef X
    bool loaded = false;
};

Fluid loadFluid() {
    Fluid api;
    void* lib = nullptr;
    for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so"})
        if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return api;
    bool all = true;
#define X(f)                                                         \
    api.f = reinterpret_cast<decltype(&::f)>(::dlsym(lib, #f)); \
    all = all && api.f;
    DRUVEN_FLUID_FUNCTIONS(X)
#undef X
    api.loaded = all;
    return api;
}

const Fluid& fl() {
    static const Fluid api = loadFluid();
    return api;
}

// FluidSynth reports every failed sound device on its own; the game says it once, in its words.
void quietLog(int, const char*, void*) {}

// The ALSA library writes its own complaints about a missing sound card; they are not the player's
// business.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
    ::dlclose(alsa);
}

void collectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->push_back(option);
}

// A MIDI file: its header chunk and every track it announces, whole.
bool isMidi(const std::string& bytes) { return midiComplete(bytes); }

// The synthesizer's settings, the same for the sound device and for rendering into memory.
//
// - Only the instruments a track selects are read from the soundfont (FluidR3_GM holds 141 MB of
//   samples; the three tracks use a tenth of them): the soundfont is loaded without giving every
//   channel its first instrument, since each track chooses the instruments of its channels.
// - The tracks are played on the synthesizer's own clock, block by block: no timer thread of the
//   player's own wakes up every few milliseconds. Each track sets up its channels itself (every
//   voice begins with a reset of its controllers and its program), so the synthesizer is not reset
//   at each start of a track: the instruments stay loaded from one loop to the next.
// - The gain brings the tracks to the level of ordinary game music; LevelStage keeps the peaks
//   under the ceiling.
// - Background music needs no short latency. FluidSynth's own drivers (where there is no sound
//   server) take 2048 frames a period (46 ms), so a new track is still heard within a tenth of a
//   second; the stream to a sound server keeps more in hand and drops it at a track change
//   (pulse_output.h).
// - The tracks sound at most 123 notes at once (the answering track): 128 voices hold them all,
//   half of FluidSynth's 256, each voice a buffer of its own.
constexpr double kGain = 1.37;
constexpr int kVoices = 128;
constexpr int kPeriodFrames = 2048;
constexpr std::uintmax_t kLargestTrack = 4 << 20;  // a larger MIDI file beside a track is not read

_fluid_hashtable_t* newGameSettings() {
    _fluid_hashtable_t* s = fl().new_fluid_settings();
    if (!s) return nullptr;
    fl().fluid_settings_setnum(s, "synth.sample-rate", MusicPlayer::kSampleRate);
    fl().fluid_settings_setnum(s, "synth.gain", kGain);
    fl().fluid_settings_setint(s, "synth.reverb.active", 1);
    // No voice of the tracks sends anything to the chorus: it would only cost processor time.
    fl().fluid_settings_setint(s, "synth.chorus.active", 0);
    fl().fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
    fl().fluid_settings_setint(s, "synth.polyphony", kVoices);
    fl().fluid_settings_setstr(s, "player.timing-source", "sample");
    fl().fluid_settings_setint(s, "player.reset-synth", 0);
    fl().fluid_settings_setint(s, "audio.period-size", kPeriodFrames);
    fl().fluid_settings_setint(s, "audio.periods", 2);
    return s;
}

// ---- The soundfont, cut down to the instruments of the tracks ----
//
// FluidSynth reads a soundfont through file functions of the game's own: where it was given the
// name of a cut-down soundfont, they serve that (the preset data from memory, the rest from the
// real file, see ui/decode/soundfont.h), otherwise the file of that name. With dynamic sample
// loading FluidSynth opens the file again for each instrument it reads, so a name stays known
// until the synthesizer that took it is gone.

struct Subsets {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const SoundFontSubset>> byName;
    unsigned next = 0;
};

Subsets& subsets() {
    static Subsets s;
    return s;
}

void forgetFont(const std::string& name) {
    std::lock_guard lock(subsets().mutex);
    subsets().byName.erase(name);
}

struct FontFile {
    std::FILE* file;
    std::shared_ptr<const SoundFontSubset> subset;  // null: the file itself
    std::uint64_t at = 0;
};

void* openFont(const char* name) {
    std::shared_ptr<const SoundFontSubset> subset;
    {
        std::lock_guard lock(subsets().mutex);
        if (auto it = subsets().byName.find(name); it != subsets().byName.end()) subset = it->second;
    }
    std::FILE* f = std::fopen(subset ? subset->file().c_str() : name, "rb");
    return f ? new FontFile{f, std::move(subset)} : nullptr;
}

int readFont(void* buf, fluid_long_long_t count, void* handle) {
    auto* h = static_cast<FontFile*>(handle);
    if (count < 0) return FLUID_FAILED;
    if (!h->subset) return std::fread(buf, 1, size_t(count), h->file) == size_t(count) ? FLUID_OK : FLUID_FAILED;
    if (!h->subset->read(h->file, h->at, buf, std::uint64_t(count))) return FLUID_FAILED;
    h->at += std::uint64_t(count);
    return FLUID_OK;
}

int seekFont(void* handle, fluid_long_long_t offset, int origin) {
    auto* h = static_cast<FontFile*>(handle);
    if (!h->subset) return ::fseeko(h->file, off_t(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
    const long long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? (long long)h->at : (long long)h->subset->size();
    const long long to = base + offset;
    if (to < 0 || std::uint64_t(to) > h->subset->size()) return FLUID_FAILED;
    h->at = std::uint64_t(to);
    return FLUID_OK;
}

fluid_long_long_t tellFont(void* handle) {
    auto* h = static_cast<FontFile*>(handle);
    return h->subset ? fluid_long_long_t(h->at) : fluid_long_long_t(::ftello(h->file));
}

int closeFont(void* handle) {
    auto* h = static_cast<FontFile*>(handle);
    std::fclose(h->file);
    delete h;
    return FLUID_OK;
}

// Loads the soundfont into the synthesizer with the presets of those programs only, or whole where
// it cannot be cut down (or FluidSynth refuses the cut-down form). Returns the name it was loaded
// under (empty when it did not load); forgetFont takes that name back once the synthesizer is gone.
std::string loadFont(_fluid_synth_t* synth, _fluid_hashtable_t* settings, const fs::path& font,
                     const std::set<int>& programs) {
    _fluid_sfloader_t* loader = fl().new_fluid_defsfloader(settings);
    if (!loader) return fl().fluid_synth_sfload(synth, font.c_str(), 0) != FLUID_FAILED ? font.string() : std::string();
    fl().fluid_sfloader_set_callbacks(loader, openFont, readFont, seekFont, tellFont, closeFont);
    fl().fluid_synth_add_sfloader(synth, loader);  // the synthesizer owns it, and tries it first
    if (auto subset = SoundFontSubset::of(font, programs)) {
        std::string name;
        {
            std::lock_guard lock(subsets().mutex);
            name = font.string() + "#instruments-" + std::to_string(++subsets().next);
            subsets().byName.emplace(name, std::make_shared<const SoundFontSubset>(std::move(*subset)));
        }
        if (fl().fluid_synth_sfload(synth, name.c_str(), 0) != FLUID_FAILED) return name;
        forgetFont(name);
    }
    return fl().fluid_synth_sfload(synth, font.c_str(), 0) != FLUID_FAILED ? font.string() : std::string();
}

void quietFluid() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fl().fluid_set_log_function(level, quietLog, nullptr);
}

}  // namespace

LevelStage::LevelStage(double sampleRate)
    // Held peaks come back to the full level with a time constant of a quarter of a second.
    : release_(float(1.0 - std::exp(-1.0 / (0.25 * sampleRate)))) {}

void LevelStage::apply(float* left, float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
        const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
        if (allowed < gain_)
            gain_ = allowed;
        else
            gain_ += (allowed - gain_) * release_;
        left[i] *= gain_;
        right[i] *= gain_;
    }
}

std::vector<fs::path> MusicPlayer::defaultSoundFonts() {
    const fs::path dirs[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts", "/usr/share/sounds/sf3"};
    const char* names[] = {"default-GM.sf2", "default-GM.sf3", "FluidR3_GM.sf2", "FluidR3_GM.sf3",
                           "TimGM6mb.sf2",   "GeneralUser.sf2", "MuseScore_General.sf3", "default.sf2"};
    std::vector<fs::path> out;
    for (const char* name : names)
        for (const fs::path& dir : dirs) out.push_back(dir / name);
    return out;
}

MusicPlayer::MusicPlayer(std::vector<fs::path> soundFonts, std::vector<std::string> drivers, std::string fileOutput)
    : soundFonts_(std::move(soundFonts)), drivers_(std::move(drivers)), fileOutput_(std::move(fileOutput)) {}

MusicPlayer::~MusicPlayer() {
    ready();
    release();
}

std::optional<fs::path> MusicPlayer::soundFont() const {
    for (const fs::path& f : soundFonts_) {
        std::error_code ec;
        if (fs::is_regular_file(f, ec) && fl().loaded && fl().fluid_is_soundfont(f.c_str())) return f;
    }
    return std::nullopt;
}

bool MusicPlayer::sounding() {
    ready();
    return player_ && fl().fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING;
}

void MusicPlayer::ready() {
    if (starting_.joinable()) starting_.join();
}

bool MusicPlayer::ensureSynth() {
    if (synth_) return true;
    if (silent_) return false;
    if (!fl().loaded) {
        silent_ = true;
        std::fprintf(stderr, "DRUVEN2002: the FluidSynth library is missing; the game goes on without music.\n");
        return false;
    }
    quietFluid();

    const char* why = nullptr;
    const std::optional<fs::path> font = soundFont();
    if (!font) why = "no General MIDI soundfont was found";

    if (!why) {
        settings_ = newGameSettings();
        synth_ = settings_ ? fl().new_fluid_synth(settings_) : nullptr;
        if (!synth_) why = "the synthesizer does not start";
    }
    if (!why) {
        silenceAlsa();
        std::vector<std::string> offered;
        fl().fluid_settings_foreach_option(settings_, "audio.driver", &offered, collectOption);
                for (const std::string& name : drivers_) {
            if (name == "pulseaudio") {
                pulse_ = PulseOutput::open(kSampleRate, [this](float* l, float* r, int n) { renderBlock(l, r, n); });
                if (pulse_) break;
                continue;
            }
            if (name == "file") {
                if (startFileOutput()) break;
                continue;
            }
            if (std::find(offered.begin(), offered.end(), name) == offered.end()) continue;
            fl().fluid_settings_setstr(settings_, "audio.driver", name.c_str());
            // The sound is made through the player's own callback, so that a track is never
            // changed while the sound device's thread is in the middle of playing it. A driver
            // that cannot call back would play the synthesizer unguarded: it is not used.
            driver_ = fl().new_fluid_audio_driver2(settings_, &MusicPlayer::render, this);
            if (driver_) break;
        }
        if (!driver_ && !pulse_ && !fileOutputOn_) why = "no sound device is available";
    }
    // The soundfont is loaded last: without a sound device it is not needed at all. It holds the
    // instruments of every track beside this one, so that changing tracks reads no soundfont again.
    if (!why) {
        fontPrograms_ = tracksPrograms(midiFile_, midi_);
        fontName_ = loadFont(synth_, settings_, *font, fontPrograms_);
        if (fontName_.empty()) why = "the soundfont does not load";
    }
    if (why) {
        silent_ = true;
        std::fprintf(stderr, "DRUVEN2002: %s; the game goes on without music.\n", why);
        release();
        return false;
    }
    quietChecks_ = 0;
    return true;
}

void MusicPlayer::release() {
    // The sound device's thread ends first: nothing plays the synthesizer while it is taken apart.
    pulse_.reset();
    stopFileOutput();
    if (driver_) fl().delete_fluid_audio_driver(driver_);
    driver_ = nullptr;
    if (player_) fl().delete_fluid_player(player_);
    player_ = nullptr;
    if (synth_) fl().delete_fluid_synth(synth_);
    synth_ = nullptr;
    if (settings_) fl().delete_fluid_settings(settings_);
    settings_ = nullptr;
    forgetFont(fontName_);
    fontName_.clear();
    fontPrograms_.clear();
}

std::set<int> MusicPlayer::tracksPrograms(const fs::path& track, std::string_view bytes) {
    std::set<int> out = midiPrograms(bytes);
    std::error_code ec;
    for (fs::directory_iterator it(track.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext != ".mid" || it->path() == track || it->file_size(ec) > kLargestTrack) continue;
        if (const auto other = readWholeFile(it->path()); other && isMidi(*other)) out.merge(midiPrograms(*other));
    }
    return out;
}

bool MusicPlayer::startFileOutput() {
    std::FILE* out = fileOutput_.empty() ? nullptr : std::fopen(fileOutput_.c_str(), "wb");
    if (!out) return false;
    fileOutputOn_ = true;
    fileOutputThread_ = std::thread([this, out] {
        constexpr int kFrames = 1024;
        std::vector<float> left(kFrames), right(kFrames), frames(2 * kFrames);
        auto due = std::chrono::steady_clock::now();
        while (fileOutputOn_) {
            float* bufs[2] = {left.data(), right.data()};
            render(this, kFrames, 0, nullptr, 2, bufs);
            for (int i = 0; i < kFrames; ++i) {
                frames[size_t(2 * i)] = left[size_t(i)];
                frames[size_t(2 * i + 1)] = right[size_t(i)];
            }
            std::fwrite(frames.data(), sizeof(float), frames.size(), out);
            due += std::chrono::microseconds(1'000'000LL * kFrames / kSampleRate);
            std::this_thread::sleep_until(due);
        }
        std::fclose(out);
    });
    return true;
}

void MusicPlayer::stopFileOutput() {
    fileOutputOn_ = false;
    if (fileOutputThread_.joinable()) fileOutputThread_.join();
}

void MusicPlayer::tidy() {
    ready();
    if (!synth_) return;
    if (sounding()) {
        quietChecks_ = 0;
        return;
    }
    if (++quietChecks_ < 2) return;
    release();
}

// Holds off the sound device's thread while a player is changed. FluidSynth's driver thread only
// skips its blocks meanwhile (they stay silent): were it to wait for the lock, it could take it
// again and again before the game's thread gets it, and the game would stand still. The stream to
// a sound server is held by its own lock, which it takes only to fill its buffer.
class MusicPlayer::Changing {
public:
    explicit Changing(MusicPlayer& p) : p_(p) {
        if (p_.pulse_) {
            p_.pulse_->lock();
            return;
        }
        p_.changing_.store(true);
        p_.rendering_.lock();
    }
    ~Changing() {
        if (p_.pulse_) {
            p_.pulse_->unlock();
            return;
        }
        p_.rendering_.unlock();
        p_.changing_.store(false);
    }

private:
    MusicPlayer& p_;
};

int MusicPlayer::render(void* data, int len, int, float*[], int nout, float* out[]) {
    auto* self = static_cast<MusicPlayer*>(data);
    for (int i = 0; i < nout; ++i) std::fill(out[i], out[i] + len, 0.0f);
    if (self->changing_.load() || nout < 2) return FLUID_OK;
    std::lock_guard lock(self->rendering_);
    self->renderBlock(out[0], out[1], len);
    return FLUID_OK;
}

void MusicPlayer::renderBlock(float* left, float* right, int frames) {
    // The reverb and the chorus go into the dry sound, so that the level is taken of all of it.
    float* bufs[2] = {left, right};
    fl().fluid_synth_process(synth_, frames, 2, bufs, 2, bufs);
    level_.apply(left, right, frames);
}

void MusicPlayer::dropPlayer() {
    if (!player_) return;
    // A player stopped is still read by the sound device's thread until its next block: it is
    // taken apart only between two blocks.
    Changing changing(*this);
    fl().fluid_player_stop(player_);
    fl().delete_fluid_player(player_);
    player_ = nullptr;
    if (synth_) fl().fluid_synth_all_notes_off(synth_, -1);
}

bool MusicPlayer::makePlayer() {
    dropPlayer();
    if (!synth_) return false;
    Changing changing(*this);
    player_ = fl().new_fluid_player(synth_);
    if (!player_) return false;
    if (fl().fluid_player_add_mem(player_, midi_.data(), midi_.size()) != FLUID_OK) {
        fl().delete_fluid_player(player_);
        player_ = nullptr;
        return false;
    }
    return true;
}

void MusicPlayer::startPlaying() {
    if (!player_ && !makePlayer()) return;
    // A file played to its end (or stopped) starts again from the beginning.
    if (fl().fluid_player_get_status(player_) == FLUID_PLAYER_DONE && !makePlayer()) return;
    if (fl().fluid_player_get_status(player_) != FLUID_PLAYER_READY) return;  // playing already
    Changing changing(*this);
    fl().fluid_player_play(player_);
    // What the sound server holds of the last track is not heard: the new one starts at once.
    if (pulse_) pulse_->flush();
}

bool MusicPlayer::open(const std::optional<fs::path>& file) {
    ready();
    close();
    auto bytes = file ? readWholeFile(*file) : std::nullopt;
    if (!bytes || !isMidi(*bytes)) return false;
    // A track with an instrument the soundfont was not loaded with gets a synthesizer of its own.
    const std::set<int> programs = midiPrograms(*bytes);
    if (synth_ && !std::includes(fontPrograms_.begin(), fontPrograms_.end(), programs.begin(), programs.end()))
        release();
    midi_ = std::move(*bytes);
    midiFile_ = *file;
    open_ = true;
    return true;
}

void MusicPlayer::close() {
    ready();
    dropPlayer();
    midi_.clear();
    open_ = false;
    playing_ = false;
}

void MusicPlayer::play() {
    ready();
    if (!open_) return;
    playing_ = true;
    quietChecks_ = 0;
    if (synth_) {
        startPlaying();
        return;
    }
    if (silent_) return;
    // The soundfont takes a moment to read: the track starts on its own thread once it is there.
    starting_ = std::thread([this] {
        if (ensureSynth()) startPlaying();
    });
}

void MusicPlayer::stop() {
    ready();
    if (!open_) return;
    playing_ = false;
    if (!player_) return;
    fl().fluid_player_stop(player_);
    if (synth_) fl().fluid_synth_all_notes_off(synth_, -1);
}

void MusicPlayer::rewind() {
    ready();
    if (!open_) return;
    playing_ = false;
    if (player_) makePlayer();
}

std::optional<std::vector<float>> MusicPlayer::renderOffline(const fs::path& midi, const fs::path& soundFont,
                                                             Instruments instruments) {
    if (!fl().loaded) return std::nullopt;
    quietFluid();
    const auto bytes = readWholeFile(midi);
    if (!bytes || !isMidi(*bytes)) return std::nullopt;
    _fluid_hashtable_t* settings = newGameSettings();
    _fluid_synth_t* synth = settings ? fl().new_fluid_synth(settings) : nullptr;
    _fluid_player_t* player = nullptr;
    std::optional<std::vector<float>> out;
    std::string fontName;
    if (synth) {
        if (instruments == Instruments::OfTheTrack)
            fontName = loadFont(synth, settings, soundFont, midiPrograms(*bytes));
        else if (fl().fluid_synth_sfload(synth, soundFont.c_str(), 0) != FLUID_FAILED)
            fontName = soundFont.string();
    }
    if (!fontName.empty() &&
        (player = fl().new_fluid_player(synth)) &&
        fl().fluid_player_add_mem(player, bytes->data(), bytes->size()) == FLUID_OK &&
        fl().fluid_player_play(player) == FLUID_OK) {
        out.emplace();
        LevelStage level(kSampleRate);
        std::vector<float> left(kPeriodFrames), right(kPeriodFrames);
        // At most ten minutes: a track plays to its end, and its last notes fade out.
        for (long frames = 0; fl().fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < 600L * kSampleRate;
             frames += kPeriodFrames) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            float* bufs[2] = {left.data(), right.data()};
            fl().fluid_synth_process(synth, kPeriodFrames, 2, bufs, 2, bufs);
            level.apply(left.data(), right.data(), kPeriodFrames);
            for (int i = 0; i < kPeriodFrames; ++i) {
                out->push_back(left[size_t(i)]);
                out->push_back(right[size_t(i)]);
            }
        }
    }
    if (player) fl().delete_fluid_player(player);
    if (synth) fl().delete_fluid_synth(synth);
    if (settings) fl().delete_fluid_settings(settings);
    forgetFont(fontName);
    return out;
}

}  // namespace ui::qt
