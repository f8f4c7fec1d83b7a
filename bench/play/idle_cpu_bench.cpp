// SPDX-License-Identifier: GPL-3.0-or-later
// druven-bench-idle [--seconds S] [--font SOUNDFONT]...: what the game costs while the player only
// looks: processor time of the game and of the sound server, per state (the main menu, the ground
// floor, the upper corridor, the desk), with music off and on, on a real X server (Xvfb) through
// Qt's xcb platform, with a PulseAudio sound server whose only sink is a null sink.
//
// The benchmark starts and stops its own Xvfb and sound server (a user daemon with a private
// runtime folder, nothing of the machine's own). Each measurement is a game process of its own
// (this program with --child): it walks to its state, waits three seconds for things to settle
// and says "ready"; then the processor time of the game and of the sound server (utime + stime
// from /proc) is taken over S seconds (10 when not given). Besides: the game's threads, its
// resident and peak memory (VmRSS, VmHWM), the streams the sound server plays (sink inputs), and
// with music on how long after the scene change its track played (the player's own account) and
// was first heard in what the sound server plays (NEW for the ground floor and the upper corridor,
// the desk's own track change). With music on, every
// soundfont given is measured (by default the game's own choice and TimGM6mb where installed).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pulse/simple.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "play_backend.h"
#include "servers.h"
#include "shell/main_menu.h"
#include "ui/qt/music.h"

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using playbench::end;
using playbench::Process;
using playbench::readLine;
using playbench::Servers;
using playbench::spawn;

namespace {

const char* const kStates[] = {"menu", "ground floor", "upper corridor", "desk"};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void runEvents(int ms) {
    const auto t = Clock::now();
    while (msSince(t) < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// ---- The game's side ----

// Listens to what the sound server's null sink plays (its monitor), in blocks of 10 ms, and
// tells when a track was first heard. An idle null sink hands its sound to the monitor in chunks
// of up to two seconds; a stream of silence played meanwhile keeps it at a short latency, so that
// each block arrives as it is played.
class Listener {
public:
    bool start() {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, 44100, 2};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = kBlockFrames * 8;
        attr.tlength = kBlockFrames * 8 * 2;
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        int error = 0;
        silence_ = pa_simple_new(nullptr, "druven-bench-idle", PA_STREAM_PLAYBACK, nullptr, "silence", &format, nullptr,
                                 &attr, &error);
        in_ = pa_simple_new(nullptr, "druven-bench-idle", PA_STREAM_RECORD, "bench.monitor", "listen", &format, nullptr,
                            &attr, &error);
        if (!silence_ || !in_) return false;
        threads_.emplace_back([this] {
            const std::vector<float> zeros(kBlockFrames * 2);
            while (running_ && pa_simple_write(silence_, zeros.data(), zeros.size() * sizeof(float), nullptr) >= 0) {
            }
        });
        threads_.emplace_back([this] {
            std::vector<float> block(kBlockFrames * 2);
            while (running_ && pa_simple_read(in_, block.data(), block.size() * sizeof(float), nullptr) >= 0) {
                float peak = 0;
                for (float v : block) peak = std::max(peak, std::fabs(v));
                std::lock_guard lock(mutex_);
                heard_.emplace_back(Clock::now(), peak);
            }
        });
        return true;
    }
    ~Listener() {
        running_ = false;
        for (auto& t : threads_) t.join();
        if (in_) pa_simple_free(in_);
        if (silence_) pa_simple_free(silence_);
    }
    // Milliseconds from `since` to the arrival of the first block louder than `floor` (and than
    // -60 dBFS), or -1 when none has come yet.
    double heardAfter(Clock::time_point since, float floor = 0) {
        std::lock_guard lock(mutex_);
        for (const auto& [when, peak] : heard_)
            if (when > since && peak > std::max(floor, 1e-3f))
                return std::chrono::duration<double, std::milli>(when - since).count();
        return -1;
    }
    // The loudest block that arrived in the last `ms` milliseconds.
    float loudest(double ms) {
        std::lock_guard lock(mutex_);
        float peak = 0;
        for (const auto& [when, p] : heard_)
            if (msSince(when) < ms) peak = std::max(peak, p);
        return peak;
    }

private:
    static constexpr uint32_t kBlockFrames = 441;
    pa_simple* silence_ = nullptr;
    pa_simple* in_ = nullptr;
    std::atomic<bool> running_{true};
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, float>> heard_;
};

int child(const std::string& state, bool music, const std::string& font) {
    int argc = 1;
    char name[] = "druven-bench-idle";
    char* argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto saveDir = playbench::scratchDir("idle");
    std::vector<fs::path> fonts = ui::qt::MusicPlayer::defaultSoundFonts();
    if (!font.empty()) fonts = {font};
    playbench::Game game(DRUVEN_RUNTIME_DIR, saveDir, fonts);
    TForm1& f1 = game.f1();
    f1.state.musicOn = music;  // as "Выкл" or "Вкл" in OPTIONS
    auto& player = game.backend.music();
    auto listening = std::make_unique<Listener>();
    Listener& listener = *listening;
    if (music && !listener.start()) {
        std::fprintf(stderr, "the sound server's monitor cannot be listened to\n");
        return 1;
    }
    double playingMs = -1, heardMs = -1;
    // From the scene change to the player playing its track (the synthesizer started where it was
    // not running), and to the first sound of the track coming out of the sound server.
    auto timeTrack = [&](Clock::time_point since, float floor) {
        if (!music) return;
        while (!player.sounding() && msSince(since) < 5000) QCoreApplication::processEvents();
        playingMs = player.sounding() ? msSince(since) : -1;
        while (listener.heardAfter(since, floor) < 0 && msSince(since) < 5000) runEvents(10);
        heardMs = listener.heardAfter(since, floor);
    };
    const int depth = int(std::find(std::begin(kStates), std::end(kStates), state) - std::begin(kStates));
    runEvents(1000);
    if (depth >= 1) {
        const auto t = Clock::now();
        game.press(*game.program.windows.Form5->Button1);  // NEW
        game.settle();
        timeTrack(t, 0);
    }
    if (depth >= 2) {
        runEvents(300);
        game.click(*f1.lestn);
    }
    if (depth >= 3) {
        runEvents(300);
        game.click(*f1.dvercor);  // the save offer is declined; in to the professor's table
        runEvents(300);
        f1.state.ticketAccepted = true;
        float tail = 0;
        if (music) {
            // So that the desk's track can be told from the corridor's, the corridor's is stopped
            // first and its last notes left to die away (the synthesizer goes on running, as
            // between two tracks); the desk's track is heard when the sound is four times
            // louder than what was left of them.
            game.backend.midiStop();
            runEvents(700);
            tail = listener.loudest(200) * 4;
        }
        const auto t = Clock::now();
        game.fire(*f1.Timer1);  // to the desk, with its track
        timeTrack(t, tail);
    }
    if (!game.backend.errors.empty()) {
        std::fprintf(stderr, "the game reported %s\n", game.backend.errors.front().c_str());
        return 1;
    }
    if (music && depth >= 1 && !player.sounding()) {
        std::fprintf(stderr, "%s: no music plays\n", state.c_str());
        return 1;
    }
    listening.reset();  // the listening is not part of what is measured
    runEvents(3000);
    std::printf("ready %.1f %.1f\n", playingMs, heardMs);
    std::fflush(stdout);
    return QApplication::exec();
}

// ---- The benchmark's side ----

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// A field of /proc/PID/status ("VmHWM", "Threads"), as its number.
long statusField(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// The streams the sound server plays now.
int sinkInputs(const std::vector<std::string>& env) {
    Process p = spawn({"pactl", "list", "short", "sink-inputs"}, env, true, true);
    if (!p.pid) return -1;
    int lines = 0;
    char c;
    while (::read(p.out, &c, 1) == 1)
        if (c == '\n') ++lines;
    ::close(p.out);
    ::waitpid(p.pid, nullptr, 0);
    return lines;
}

struct Row {
    double game = 0, server = 0;
    long threads = 0, rssKb = 0, hwmKb = 0;
    int streams = 0;
    double playingMs = -1, heardMs = -1;
    bool ok = false;
};

Row measure(Servers& s, const std::string& self, const std::string& state, bool music, const std::string& font,
            double seconds) {
    Row r;
    Process game = spawn({self, "--child", state, music ? "on" : "off", font}, s.env, true, false);
    if (!game.pid) return r;
    const std::optional<std::string> ready = readLine(game.out, "ready");
    if (!ready) {
        end(game);
        return r;
    }
    std::istringstream times(ready->substr(5));
    times >> r.playingMs >> r.heardMs;
    const double g0 = cpuSeconds(game.pid), s0 = cpuSeconds(s.sound.pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double g1 = cpuSeconds(game.pid), s1 = cpuSeconds(s.sound.pid);
    r.game = 100 * (g1 - g0) / seconds;
    r.server = 100 * (s1 - s0) / seconds;
    r.threads = statusField(game.pid, "Threads");
    r.rssKb = statusField(game.pid, "VmRSS");
    r.hwmKb = statusField(game.pid, "VmHWM");
    r.streams = sinkInputs(s.env);
    end(game);
    r.ok = true;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], std::strcmp(argv[3], "on") == 0, argv[4]);
    double seconds = 10;
    std::vector<std::string> fonts;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1.0, std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--font") == 0) fonts.push_back(argv[i + 1]);
    }
    if (fonts.empty()) {
        ui::qt::MusicPlayer defaults;
        if (auto f = defaults.soundFont()) fonts.push_back(fs::canonical(*f).string());
        const fs::path tim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
        if (fs::exists(tim) && std::find(fonts.begin(), fonts.end(), tim.string()) == fonts.end())
            fonts.push_back(tim.string());
    }
    if (fonts.empty()) {
        std::fprintf(stderr, "no General MIDI soundfont is installed\n");
        return 1;
    }
    Servers servers;
    if (!servers.start(true)) {
        std::fprintf(stderr, "Xvfb or the sound server (pulseaudio) did not start\n");
        servers.stop();
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::printf("idle processor time, %.0f s a state, Xvfb %s (xcb), PulseAudio with a null sink\n", seconds,
                servers.display.c_str());
    const double s0 = cpuSeconds(servers.sound.pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::printf("  sound server alone: %.2f %%\n", 100 * (cpuSeconds(servers.sound.pid) - s0) / seconds);
    std::printf("  %-15s %-24s %7s %7s %7s %7s %7s %7s %8s %8s\n", "state", "music", "game %", "server%", "threads",
                "streams", "RSS MB", "peak MB", "play ms", "heard ms");
    int failed = 0;
    auto row = [&](const char* state, const std::string& what, bool music, const std::string& font) {
        const Row r = measure(servers, self, state, music, font, seconds);
        if (!r.ok) {
            std::printf("  %-15s %-24s the game run failed\n", state, what.c_str());
            ++failed;
            return;
        }
        std::printf("  %-15s %-24s %7.2f %7.2f %7ld %7d %7.1f %7.1f", state, what.c_str(), r.game, r.server,
                    r.threads, r.streams, r.rssKb / 1024.0, r.hwmKb / 1024.0);
        if (r.playingMs >= 0)
            std::printf(" %8.0f %8.0f\n", r.playingMs, r.heardMs);
        else
            std::printf(" %8s %8s\n", "-", "-");
        std::fflush(stdout);
    };
    for (const char* state : kStates) row(state, "off", false, fonts.front());
    for (const std::string& font : fonts)
        for (const char* state : kStates) row(state, "on, " + fs::path(font).filename().string(), true, font);
    servers.stop();
    std::printf("targets: music off <= 0.5 %% for the game and nothing added to the server; music on,\n"
                "game + server <= 5 %% in the corridors and at the desk\n");
    return failed ? 1 : 0;
}
