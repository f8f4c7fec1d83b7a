// SPDX-License-Identifier: GPL-3.0-or-later
// druven-bench-memory [RUNS] [--font SOUNDFONT] [--music-off]: peak memory of the game playing with
// music on the Qt backend (or with music off, as after "Выкл" in OPTIONS), against a Qt Widgets
// program with one window plus the size of the soundfont the game is given (by default the first
// of its own list that is installed).
//
// The game run (this program with --play) starts the game on the offscreen platform with music on,
// FluidSynth started with the instruments of the tracks read from the soundfont, plays the
// corridor track and walks through the scenes (desk, corridor trip, answering, epilogue: three
// track changes), letting the synthesizer play for a while in each. Each run is a process of its
// own; the peak is the system's own account of it (the largest resident set, from wait4).
//
// Without a sound device (no /dev/snd) the game would go silent and never load the soundfont. The
// game runs then play to a sound server of the benchmark's own (PulseAudio with a null sink, see
// servers.h; --sound-server asks for it anywhere); where pulseaudio is missing, or with
// --null-sound, to ALSA's "null" device instead, which takes the sound and drops it as fast as it
// comes. --real-sound uses the system's sound device.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "play_backend.h"
#include "servers.h"
#include "shell/main_menu.h"
#include "ui/qt/music.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// With DRUVEN_BENCH_MEMORY_STEPS set, each step of the walk prints the resident set, its peak so far
// and the allocator's figures (in use, free in the heap, in blocks of their own); with
// DRUVEN_BENCH_MEMORY_MAPS=FOLDER it also copies /proc/self/smaps there, a file a step.
void step(const char* where) {
    if (!std::getenv("DRUVEN_BENCH_MEMORY_STEPS")) return;
    std::ifstream st("/proc/self/status");
    std::string line, rss, hwm;
    while (std::getline(st, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = line.substr(6);
        if (line.rfind("VmHWM:", 0) == 0) hwm = line.substr(6);
    }
    const struct mallinfo2 mi = mallinfo2();
    std::fprintf(stderr, "%-14s rss %s hwm %s heap in use %.2f MB, free %.2f MB, own blocks %.2f MB\n", where,
                 rss.c_str(), hwm.c_str(), mi.uordblks / 1048576.0, mi.fordblks / 1048576.0, mi.hblkhd / 1048576.0);
    if (const char* dir = std::getenv("DRUVEN_BENCH_MEMORY_MAPS")) {
        std::ifstream in("/proc/self/smaps");
        std::ofstream(fs::path(dir) / (std::string(where) + ".smaps")) << in.rdbuf();
    }
}

// Runs the event loop for a while (timers, the synthesizer's thread plays on meanwhile).
void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int play(int argc, char** argv, const std::string& font, bool musicOn) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    step("application");
    const auto saveDir = playbench::scratchDir("memory");
    std::vector<fs::path> fonts = ui::qt::MusicPlayer::defaultSoundFonts();
    if (!font.empty()) fonts = {font};
    playbench::Game game(DRUVEN_RUNTIME_DIR, saveDir, fonts);
    TForm1& f1 = game.f1();
    step("menu");
    f1.state.musicOn = musicOn;
    game.press(*game.program.windows.Form5->Button1);  // NEW: the corridor track starts
    game.settle();
    auto& music = game.backend.music();
    auto check = [&](const char* where, const char* track) {
        step(where);
        if (!musicOn) return;
        if (music.silent()) {
            std::fprintf(stderr, "%s: the music player is silent (no sound device or soundfont)\n", where);
            std::exit(1);
        }
        if (!music.playing() || f1.musicFile != track) {
            std::fprintf(stderr, "%s: %s is not playing (the game has \"%s\")\n", where, track, f1.musicFile.c_str());
            std::exit(1);
        }
    };
    check("corridor", "music\\mus1.mid");
    runFor(1500);
    game.click(*f1.lestn);
    runFor(300);
    step("upper corridor");
    game.click(*f1.dvercor);  // the save offer is declined; in to the professor's table
    runFor(300);
    step("classroom");
    f1.state.ticketAccepted = true;
    game.fire(*f1.Timer1);
    check("desk", "music\\mus2.mid");
    runFor(800);
    f1.state.goOutAllowed = true;
    game.click(*f1.door);
    runFor(300);
    step("corridor trip");
    game.click(*f1.dvercor2);
    runFor(300);
    step("back at desk");
    f1.state.answerScenePending = true;
    game.fire(*f1.Timer1);
    check("answering", "music\\mus3.mid");
    runFor(800);
    f1.state.gradeMark = 5;
    f1.state.announcedMark = 5;
    f1.state.testOver = true;
    game.fire(*f1.Timer1);
    runFor(300);
    step("result");
    game.fire(*game.program.windows.Form5->Timer1);
    check("epilogue", "music\\mus1.mid");
    runFor(800);
    if (!f1.visible() || !f1.dvoechnik2->shown()) {
        std::fprintf(stderr, "the walk did not end in the epilogue\n");
        return 1;
    }
    if (!game.backend.errors.empty()) {
        std::fprintf(stderr, "the game reported %s\n", game.backend.errors.front().c_str());
        return 1;
    }
    step("end");
    std::printf("played\n");
    std::fflush(stdout);
    fs::remove_all(saveDir);
    // The peak is what counts; tearing the windows and the synthesizer down adds nothing to it.
    ::_exit(0);
}

// Runs a program to its end; it succeeds when it says it played (or painted) and ends with status 0.
benchrun::ChildRun run(const std::vector<std::string>& args, char** env, const char* line) {
    return benchrun::runChild(args, env, line, false);
}

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int runs = 5;
    enum class Sound { Real, Null, Server } sound = fs::exists("/dev/snd") ? Sound::Real : Sound::Server;
    bool playing = false, musicOn = true;
    std::string fontGiven;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--play")
            playing = true;
        else if (a == "--music-off")
            musicOn = false;
        else if (a == "--font" && i + 1 < argc)
            fontGiven = argv[++i];
        else if (a == "--null-sound")
            sound = Sound::Null;
        else if (a == "--real-sound")
            sound = Sound::Real;
        else if (a == "--sound-server")
            sound = Sound::Server;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    if (playing) return play(1, argv, fontGiven, musicOn);

    // The soundfont the game takes: the one given, or the first one of its list that is there.
    fs::path font;
    std::vector<fs::path> candidates = ui::qt::MusicPlayer::defaultSoundFonts();
    if (!fontGiven.empty()) candidates = {fontGiven};
    for (const fs::path& f : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(f, ec)) {
            font = fs::canonical(f, ec);
            break;
        }
    }
    if (font.empty()) {
        std::fprintf(stderr, "no General MIDI soundfont is installed (fluid-soundfont-gm)\n");
        return 1;
    }
    const double fontMb = double(fs::file_size(font)) / (1024.0 * 1024.0);

    // The game run's environment: a private sound server, or the null sound device.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    struct Stopped {
        playbench::Servers servers;
        ~Stopped() { servers.stop(); }
    } own;
    if (sound == Sound::Server) {
        if (own.servers.start(false)) {
            envText.push_back("PULSE_SERVER=" + own.servers.soundAddress());
        } else {
            std::fprintf(stderr, "no sound server of its own (pulseaudio): ALSA's null device instead\n");
            sound = Sound::Null;
        }
    }
    fs::path alsaConf;
    if (sound == Sound::Null) {
        alsaConf = fs::temp_directory_path() / ("druven-bench-alsa-" + std::to_string(::getpid()) + ".conf");
        std::ofstream(alsaConf) << "pcm.!default { type null }\n";
        envText.push_back("ALSA_CONFIG_PATH=" + alsaConf.string());
        // The desktop sound servers are not there either; they are tried first and fail.
    }
    std::vector<char*> env;
    for (auto& e : envText) env.push_back(e.data());
    env.push_back(nullptr);

    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<long> game, minimal;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> args = {self, "--play"};
        if (!musicOn) args.push_back("--music-off");
        if (!fontGiven.empty()) args.insert(args.end(), {"--font", font.string()});
        const benchrun::ChildRun g = run(args, env.data(), "played");
        if (!g.said || !g.exitedOk) {
            std::fprintf(stderr, "the game run failed (see its report above)\n");
            if (!alsaConf.empty()) fs::remove(alsaConf);
            return 1;
        }
        const benchrun::ChildRun m = run({EMPTY_WINDOW}, environ, "painted");
        if (!m.said || !m.exitedOk) {
            std::fprintf(stderr, "the minimal Qt program failed\n");
            return 1;
        }
        game.push_back(g.maxRssKb);
        minimal.push_back(m.maxRssKb);
    }
    if (!alsaConf.empty()) fs::remove(alsaConf);

    const double gameMb = median(game) / 1024.0, minimalMb = median(minimal) / 1024.0;
    std::printf("peak memory (max RSS), %d runs each, offscreen platform, sound: %s\n", runs,
                sound == Sound::Null     ? "ALSA null device"
                : sound == Sound::Server ? "a sound server of its own (PulseAudio, null sink)"
                                         : "the system's sound device");
    std::printf("  game %s through the scenes   median %7.1f MB  (min %.1f, max %.1f)\n", musicOn ? "playing music" : "music off    ", gameMb,
                *std::min_element(game.begin(), game.end()) / 1024.0, *std::max_element(game.begin(), game.end()) / 1024.0);
    std::printf("  minimal Qt Widgets program, one window   median %7.1f MB\n", minimalMb);
    std::printf("  soundfont (%s)   %7.1f MB\n", font.c_str(), fontMb);
    if (musicOn)
        std::printf("  ratio game / (minimal + soundfont): %.2f (targets: at most 100 MB with FluidR3_GM, 50 MB "
                    "with TimGM6mb)\n",
                    gameMb / (minimalMb + fontMb));
    else
        std::printf("  ratio game / minimal: %.2f (target <= 1.40)\n", gameMb / minimalMb);
    return 0;
}
