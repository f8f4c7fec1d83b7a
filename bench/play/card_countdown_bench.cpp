// SPDX-License-Identifier: GPL-3.0-or-later
// druven-bench-cards [RUNS] [--seconds S]: the processor time of the card game's countdown on the
// real Qt backend under an X server (Xvfb, the xcb platform), against a Qt Widgets program whose one
// label changes every 15 ms (druven-bench-label-ticks).
//
// The benchmark starts its own Xvfb on a free display and stops it at the end. Each run starts the
// yardstick and the game in turn (this program with --play: NEW, the top student's card challenge
// with its first deal, the memorising over and the first turn begun, no music), waits for each to
// say "counting", lets it run one second more, and then counts the process's own processor time
// (utime + stime from /proc/PID/stat) over S seconds (10 when not given; a turn lasts 15). The X
// server's time over the same window is shown beside it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "play_backend.h"
#include "side/card_game.h"
#include "shell/main_menu.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

int play(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto saveDir = playbench::scratchDir("cards");
    playbench::Game game(DRUVEN_RUNTIME_DIR, saveDir, {});
    TForm1& f1 = game.f1();
    f1.state.musicOn = false;
    game.press(*game.program.windows.Form5->Button1);  // NEW
    game.settle();
    TForm3& f3 = *game.program.windows.Form3;
    // The card challenge as the corridor conversation with the top student starts it.
    core::GameState& s = f1.state;
    s.otlichnikDealOpen = false;
    s.talkResult = 99;
    s.cardTriesLeft = 3;
    f1.setEnabled(false);
    f3.show();
    f3.new1Click();
    s.scriptName = "data\\data2.dat";
    s.cardChallengeOn = true;
    game.backend.refresh();
    game.settle();
    game.fire(*f3.Timer1);    // the memorising is over
    game.press(*f3.Button1);  // "begin": the countdown runs
    if (!f3.Timer2->enabled() || !f3.visible()) {
        std::fputs("the countdown did not start\n", stderr);
        return 1;
    }
    std::fputs("counting\n", stdout);
    std::fflush(stdout);
    return QApplication::exec();
}

long long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const auto close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

// An X server of our own on a free display; empty when none could be started.
struct Xvfb {
    pid_t pid = 0;
    std::string display;
    Xvfb() {
        int fd[2];
        if (::pipe(fd) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fd[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) ::dup2(quiet, 2);
            const std::string out = std::to_string(fd[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", out.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fd[1]);
        char buf[32];
        std::string got;
        ssize_t n;
        while (got.find('\n') == std::string::npos && (n = ::read(fd[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
        ::close(fd[0]);
        if (got.find('\n') != std::string::npos) display = ":" + got.substr(0, got.find('\n'));
    }
    ~Xvfb() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Window {
    double own = -1;     // per cent of one core
    double server = -1;  // the X server's, same window
};

Window measure(const std::vector<std::string>& args, char** env, pid_t server, double seconds) {
    Window w;
    benchrun::Started s = benchrun::startChild(args, env, "counting", true);
    if (s.pid == 0) return w;
    if (s.said) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double hz = double(::sysconf(_SC_CLK_TCK));
        const long long a = cpuTicks(s.pid), xa = cpuTicks(server);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const long long b = cpuTicks(s.pid), xb = cpuTicks(server);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (a >= 0 && b >= 0) w.own = 100.0 * double(b - a) / hz / wall;
        if (xa >= 0 && xb >= 0) w.server = 100.0 * double(xb - xa) / hz / wall;
    }
    ::kill(s.pid, SIGTERM);
    benchrun::waitChild(s, nullptr, nullptr);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double seconds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--play") return play(argc, argv);
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::clamp(std::atof(argv[++i]), 1.0, 13.0);
        else
            runs = std::max(1, std::atoi(a.c_str()));
    }
    Xvfb x;
    if (x.display.empty()) {
        std::fputs("Xvfb could not be started\n", stderr);
        return 1;
    }
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        envText.push_back(v);
    }
    envText.push_back("DISPLAY=" + x.display);
    envText.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> env;
    for (auto& v : envText) env.push_back(v.data());
    env.push_back(nullptr);

    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';

    std::printf("X server %s; %d runs of %.0f s each, the yardstick and the game in turn\n", x.display.c_str(), runs,
                seconds);
    std::vector<double> game, ref, gameX, refX, ratios;
    for (int r = 0; r < runs; ++r) {
        const Window a = measure({LABEL_TICKS}, env.data(), x.pid, seconds);
        const Window b = measure({self, "--play"}, env.data(), x.pid, seconds);
        if (a.own < 0 || b.own < 0) {
            std::fputs("a run did not start counting\n", stderr);
            return 1;
        }
        ref.push_back(a.own);
        refX.push_back(a.server);
        game.push_back(b.own);
        gameX.push_back(b.server);
        if (a.own > 0) ratios.push_back(b.own / a.own);
        std::printf("run %d: yardstick %5.2f %% (X server %5.2f %%), game %5.2f %% (X server %5.2f %%)\n", r + 1, a.own,
                    a.server, b.own, b.server);
        std::fflush(stdout);
    }
    const double ratio = median(ref) > 0 ? median(game) / median(ref) : 0;
    std::printf("median: yardstick %.2f %%, game %.2f %% of a core; X server %.2f %% against %.2f %%\n", median(ref),
                median(game), median(refX), median(gameX));
    std::printf("ratio of the medians %.2f (paired runs %.2f to %.2f); target at most 1.50\n", ratio,
                ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end()),
                ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
