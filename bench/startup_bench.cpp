// SPDX-License-Identifier: GPL-3.0-or-later
// druven-startup-bench [REPETITIONS]: time from process start to the painted main menu of the game,
// against a Qt Widgets program showing one empty window, run in turn on the offscreen platform.
// Prints the medians, their ratio and the peak memory (max RSS) of both.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"

extern char** environ;

namespace {

// Starts the program and waits for its "painted" line and for its end.
benchrun::ChildRun runOnce(const char* program) { return benchrun::runChild({program}, environ, "painted\n", true); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* programs[2] = {GAME_START, EMPTY_WINDOW};
    const char* names[2] = {"game, main menu painted", "empty Qt Widgets window"};
    std::vector<double> times[2];
    long rss[2] = {0, 0};
    // One warm-up run each, so that both start from a warm file cache.
    for (const char* p : programs) runOnce(p);
    for (int i = 0; i < reps; ++i) {
        for (int k = 0; k < 2; ++k) {
            const benchrun::ChildRun r = runOnce(programs[k]);
            if (!r.said) {
                std::fprintf(stderr, "%s did not report its first paint\n", programs[k]);
                return 1;
            }
            times[k].push_back(r.msToLine);
            rss[k] = std::max(rss[k], r.maxRssKb);
        }
    }
    std::printf("start-up to first paint, %d runs each, offscreen platform\n", reps);
    for (int k = 0; k < 2; ++k)
        std::printf("  %-26s median %7.1f ms   min %7.1f ms   max RSS %6.1f MB\n", names[k], median(times[k]),
                    *std::min_element(times[k].begin(), times[k].end()), rss[k] / 1024.0);
    const double ratio = median(times[0]) / median(times[1]);
    std::printf("  ratio game / empty window: %.2f (target <= 1.30)\n", ratio);
    return 0;
}
