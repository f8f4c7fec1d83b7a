#include "ui/qt/music.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "ui/files.h"

namespace fs = std::filesystem;

namespace ui::qt {

namespace {

// FluidSynth reports every failed sound device on its own; the game says it once, in its words.
void quietLog(int, const char*, void*) {}

void collectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->push_back(option);
}

bool isMidi(const std::string& bytes) { return bytes.size() >= 14 && bytes.compare(0, 4, "MThd") == 0; }

}  // namespace

std::vector<fs::path> MusicPlayer::defaultSoundFonts() {
    const fs::path dirs[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts", "/usr/share/sounds/sf3"};
    const char* names[] = {"default-GM.sf2", "default-GM.sf3", "FluidR3_GM.sf2", "FluidR3_GM.sf3",
                           "TimGM6mb.sf2",   "GeneralUser.sf2", "MuseScore_General.sf3", "default.sf2"};
    std::vector<fs::path> out;
    for (const char* name : names)
        for (const fs::path& dir : dirs) out.push_back(dir / name);
    return out;
}

MusicPlayer::MusicPlayer(std::vector<fs::path> soundFonts) : soundFonts_(std::move(soundFonts)) {}

MusicPlayer::~MusicPlayer() {
    dropPlayer();
    if (driver_) delete_fluid_audio_driver(driver_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool MusicPlayer::ensureSynth() {
    if (tried_) return !silent_;
    tried_ = true;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, quietLog, nullptr);

    const char* why = nullptr;
    fs::path font;
    for (const fs::path& f : soundFonts_) {
        std::error_code ec;
        if (fs::is_regular_file(f, ec) && fluid_is_soundfont(f.c_str())) {
            font = f;
            break;
        }
    }
    if (font.empty()) why = "no General MIDI soundfont was found";

    if (!why) {
        settings_ = new_fluid_settings();
        fluid_settings_setint(settings_, "synth.reverb.active", 1);
        synth_ = settings_ ? new_fluid_synth(settings_) : nullptr;
        if (!synth_ || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) why = "the soundfont does not load";
    }
    if (!why) {
        // The sound systems of a desktop, in the order they are tried; a sound server that is not
        // running is never started for us.
        std::vector<std::string> offered;
        fluid_settings_foreach_option(settings_, "audio.driver", &offered, collectOption);
        for (const char* name : {"pipewire", "pulseaudio", "alsa", "sdl2", "oss"}) {
            if (std::find(offered.begin(), offered.end(), name) == offered.end()) continue;
            fluid_settings_setstr(settings_, "audio.driver", name);
            if (std::string(name) == "pulseaudio") fluid_settings_setint(settings_, "audio.pulseaudio.adjust-latency", 0);
            driver_ = new_fluid_audio_driver(settings_, synth_);
            if (driver_) break;
        }
        if (!driver_) why = "no sound device is available";
    }
    if (why) {
        silent_ = true;
        std::fprintf(stderr, "DRUVEN2002: %s; the game goes on without music.\n", why);
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
        synth_ = nullptr;
        settings_ = nullptr;
        return false;
    }
    return true;
}

void MusicPlayer::dropPlayer() {
    if (!player_) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
    if (synth_) fluid_synth_all_notes_off(synth_, -1);
}

bool MusicPlayer::makePlayer() {
    dropPlayer();
    if (!ensureSynth()) return false;
    player_ = new_fluid_player(synth_);
    if (!player_) return false;
    if (fluid_player_add_mem(player_, midi_.data(), midi_.size()) != FLUID_OK) {
        delete_fluid_player(player_);
        player_ = nullptr;
        return false;
    }
    return true;
}

bool MusicPlayer::open(const std::optional<fs::path>& file) {
    close();
    auto bytes = file ? readWholeFile(*file) : std::nullopt;
    if (!bytes || !isMidi(*bytes)) return false;
    midi_ = std::move(*bytes);
    open_ = true;
    makePlayer();
    return true;
}

void MusicPlayer::close() {
    dropPlayer();
    midi_.clear();
    open_ = false;
    playing_ = false;
}

void MusicPlayer::play() {
    if (!open_) return;
    playing_ = true;
    if (!player_ && !makePlayer()) return;
    // A file played to its end starts again from the beginning.
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE && !makePlayer()) return;
    fluid_player_play(player_);
}

void MusicPlayer::stop() {
    if (!open_) return;
    playing_ = false;
    if (!player_) return;
    fluid_player_stop(player_);
    if (synth_) fluid_synth_all_notes_off(synth_, -1);
}

void MusicPlayer::rewind() {
    if (!open_) return;
    playing_ = false;
    if (player_) makePlayer();
}

}  // namespace ui::qt
