// SPDX-License-Identifier: GPL-3.0-or-later
// druven-bench-scenes [ROUNDS]: each scene switch of the game on the Qt backend, timed from the
// handler that makes it to the repaint of the window, against decoding the picture files of the
// new scene alone. Every round is a new game with an empty picture cache, as a player meets each
// scene the first time; one round more is played first and not counted (fonts, plug-ins).
//
// The route: ground floor -> upper corridor -> classroom (the professor's table) -> desk ->
// corridor during the preparation -> back at the desk -> answering -> result picture -> epilogue.
// The clicks are the player's; where the game would wait for a conversation or a clock, the bench
// sets the flag that conversation or clock would set and lets the handler run. Music is off unless
// --music is given.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "play_backend.h"
#include "servers.h"
#include "shell/main_menu.h"
#include "ui/decode/pictures.h"
#include "ui/qt/images.h"
#include "ui/design.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Switch {
    const char* name;
    std::function<void(playbench::Game&)> before;  // untimed: what leads up to it
    std::function<void(playbench::Game&)> act;     // the handler that switches
    std::function<const ui::Form&(playbench::Game&)> window;  // the window whose repaint ends it
};

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * double(v.size() - 1);
    const size_t i = size_t(pos);
    const double frac = pos - double(i);
    return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The pictures that the window shows now: game files ("pict\\picta.jpg") and the pictures of the
// window's design that the program holds ("design:devka1").
std::vector<std::string> picturesShown(const ui::Form& form) {
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const auto& c : form.components()) {
        if (!c->shown() || c->picture.empty()) continue;
        const std::string name = c->picture == "design" ? "design:" + c->designPicture : c->picture;
        if (c->picture == "design" && c->designPicture.empty()) continue;
        if (seen.insert(lower(name)).second) out.push_back(name);
    }
    return out;
}

// Decodes one picture as the game's picture cache would and keeps it (as the cache does, so that
// both pay for fresh memory alike); false when it fails.
bool decodeOne(const std::string& name, const ui::GameFiles& files, std::vector<QImage>& kept) {
    std::optional<QImage> img;
    if (name.rfind("design:", 0) == 0) {
        if (const ui::DesignPicture* d = ui::findDesignPicture(name.substr(7))) {
            img = ui::qt::designImage(*d);
        }
    } else if (auto path = files.resolve(name)) {
        img = ui::qt::toImage(ui::decodePicture(*path));
    }
    if (!img) return false;
    kept.push_back(std::move(*img));
    return true;
}

std::vector<Switch> route() {
    using G = playbench::Game;
    auto main = [](G& g) -> const ui::Form& { return g.f1(); };
    return {
        {"ground floor -> upper corridor", [](G&) {}, [](G& g) { g.click(*g.f1().lestn); }, main},
        // "Good luck": the save offer (declined here) and the entry follow at once.
        {"upper corridor -> classroom", [](G&) {}, [](G& g) { g.click(*g.f1().dvercor); }, main},
        {"classroom -> desk", [](G& g) { g.f1().state.ticketAccepted = true; },
         [](G& g) { g.fire(*g.f1().Timer1); }, main},
        {"desk -> corridor trip", [](G& g) { g.f1().state.goOutAllowed = true; },
         [](G& g) { g.click(*g.f1().door); }, main},
        {"corridor trip -> desk", [](G&) {}, [](G& g) { g.click(*g.f1().dvercor2); }, main},
        {"desk -> answering", [](G& g) { g.f1().state.answerScenePending = true; },
         [](G& g) { g.fire(*g.f1().Timer1); }, main},
        {"answering -> result picture",
         [](G& g) {
             auto& s = g.f1().state;
             s.gradeMark = 5;
             s.announcedMark = 5;
             s.testOver = true;
         },
         [](G& g) { g.fire(*g.f1().Timer1); },
         [](G& g) -> const ui::Form& { return *g.program.windows.Form5; }},
        {"result picture -> epilogue", [](G&) {}, [](G& g) { g.fire(*g.program.windows.Form5->Timer1); }, main},
    };
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 30;
    bool music = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--music"))
            music = true;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // With --music the tracks change as in the game, FluidSynth playing; without a sound device,
    // to a sound server of the benchmark's own (servers.h), or where there is no pulseaudio into
    // ALSA's null device (see the memory benchmark).
    std::filesystem::path alsaConf;
    struct Stopped {
        playbench::Servers servers;
        bool started = false;
        ~Stopped() { servers.stop(); }
    } own;
    if (music && !std::filesystem::exists("/dev/snd") && (own.started = own.servers.start(false)))
        ::setenv("PULSE_SERVER", own.servers.soundAddress().c_str(), 1);
    else if (music && !std::filesystem::exists("/dev/snd") && !std::getenv("ALSA_CONFIG_PATH")) {
        alsaConf = std::filesystem::temp_directory_path() / ("druven-bench-alsa-" + std::to_string(::getpid()) + ".conf");
        std::ofstream(alsaConf) << "pcm.!default { type null }\n";
        ::setenv("ALSA_CONFIG_PATH", alsaConf.c_str(), 1);
    }
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const std::filesystem::path root = DRUVEN_RUNTIME_DIR;
    const auto saveDir = playbench::scratchDir("scenes");

    const std::vector<Switch> switches = route();
    std::vector<std::vector<double>> switchMs(switches.size()), decodeMs(switches.size());
    std::vector<std::vector<std::string>> shown(switches.size());

    for (int round = 0; round <= rounds; ++round) {
        auto game = std::make_unique<playbench::Game>(
            root, saveDir, music ? ui::qt::MusicPlayer::defaultSoundFonts() : std::vector<std::filesystem::path>{});
        TForm1& f1 = game->f1();
        f1.state.musicOn = music;
        game->press(*game->program.windows.Form5->Button1);  // NEW
        game->settle();

        for (size_t k = 0; k < switches.size(); ++k) {
            const Switch& sw = switches[k];
            sw.before(*game);
            game->settle();
            game->painted.clear();
            game->backend.loaded.clear();
            const ui::Form& target = sw.window(*game);
            const auto t0 = Clock::now();
            sw.act(*game);
            const double handlerMs = msSince(t0);
            if (!game->waitForPaint(target)) {
                std::fprintf(stderr, "%s: the window was not repainted\n", sw.name);
                return 1;
            }
            const double ms = msSince(t0);
            if (!game->backend.errors.empty()) {
                std::fprintf(stderr, "%s: the game reported %s\n", sw.name, game->backend.errors.front().c_str());
                return 1;
            }
            if (std::getenv("BENCH_VERBOSE")) {
                std::string l;
                for (auto& f : game->backend.loaded) l += f + " ";
                QWidget* w = game->backend.widget(target);
                const auto tp = Clock::now();
                for (int i = 0; i < 10; ++i) w->repaint();
                std::fprintf(stderr, "  repaint %.3f ms\n", msSince(tp) / 10);
                std::fprintf(stderr, "  handler %.3f ms\n", handlerMs);
                std::fprintf(stderr, "round %d %s %.2f ms stage %d main %s loaded: %s\n", round, sw.name, ms, int(f1.state.testStage), f1.mainscreen->picture.c_str(), l.c_str());
            }
            if (round == 0) {
                shown[k] = picturesShown(target);
                continue;
            }
            switchMs[k].push_back(ms);
        }
        if (music && (game->backend.music().silent() || f1.musicFile != "music\\mus1.mid")) {
            std::fprintf(stderr, "the music did not play through the route\n");
            return 1;
        }
        // The route must really have arrived in the epilogue.
        if (!f1.visible() || !f1.Image->shown() || !f1.dvoechnik2->shown()) {
            std::fprintf(stderr, "the route did not end in the epilogue\n");
            return 1;
        }
        if (round == 0) continue;
        // Decoding the same pictures alone, right after, in the same order.
        std::vector<QImage> kept;
        for (size_t k = 0; k < switches.size(); ++k) {
            const auto t0 = Clock::now();
            bool all = true;
            for (const std::string& name : shown[k]) all = decodeOne(name, game->backend.files(), kept) && all;
            decodeMs[k].push_back(msSince(t0));
            if (!all) {
                std::fprintf(stderr, "%s: the pictures do not decode\n", switches[k].name);
                return 1;
            }
        }
    }

    std::printf("scene switches on the Qt backend (%s platform), %d rounds, each a new game, music %s\n",
                qPrintable(QGuiApplication::platformName()), rounds,
                music ? (own.started ? "on (a sound server of its own)" : alsaConf.empty() ? "on" : "on (ALSA null device)")
                      : "off");
    std::printf("  %-32s %9s %9s %9s %7s  %s\n", "switch", "median ms", "p99 ms", "decode ms", "ratio", "pictures shown");
    std::vector<double> all;
    double sumSwitch = 0, sumDecode = 0, worstRatio = 0;
    for (size_t k = 0; k < switches.size(); ++k) {
        const double med = quantile(switchMs[k], 0.5), dec = quantile(decodeMs[k], 0.5);
        all.insert(all.end(), switchMs[k].begin(), switchMs[k].end());
        sumSwitch += med;
        sumDecode += dec;
        const double ratio = dec > 0 ? med / dec : 0;
        std::string files;
        for (const auto& f : shown[k]) files += (files.empty() ? "" : ", ") + f;
        std::printf("  %-32s %9.2f %9.2f %9.2f %7.2f  %s\n", switches[k].name, med, quantile(switchMs[k], 0.99), dec,
                    ratio, files.c_str());
        worstRatio = std::max(worstRatio, ratio);
    }
    std::printf("  all switches: p99 %.2f ms, max %.2f ms (target: p99 under 16.7 ms)\n", quantile(all, 0.99),
                *std::max_element(all.begin(), all.end()));
    std::printf("  whole route: switches %.2f ms, decoding alone %.2f ms, ratio %.2f; worst single switch ratio %.2f "
                "(target <= 1.50)\n",
                sumSwitch, sumDecode, sumSwitch / sumDecode, worstRatio);
    std::filesystem::remove_all(saveDir);
    if (!alsaConf.empty()) std::filesystem::remove(alsaConf);
    return 0;
}
