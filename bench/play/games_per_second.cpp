// SPDX-License-Identifier: GPL-3.0-or-later
// druven-bench-games [--seconds S] [SCENARIO.scn]: plays a complete-game scenario on the headless
// backend again and again in one process, through the scenario runner, and prints complete games a
// second. Each game is a new runner (a new program, a new virtual clock) over the same parsed
// scenario; the transcript goes to a string that is emptied for the next game. Run it pinned to
// one core (taskset -c 0) for the one-core figure.
//
// The saved games the scenario writes go to --save-dir, by default a new folder in /dev/shm (in
// memory) where there is one: each save is flushed to its disk, and on a busy disk that flush alone
// can take longer than the rest of a game. Give --save-dir /tmp/... to count the disk as well.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay/runner.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    double seconds = 5;
    std::error_code shm;
    fs::path saveParent = fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path scenario = fs::path(DRUVEN_SOURCE_DIR) / "tests/scenarios/walkthrough_to_five.scn";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::max(0.1, std::atof(argv[++i]));
        else if (a == "--save-dir" && i + 1 < argc)
            saveParent = argv[++i];
        else
            scenario = a;
    }
    std::ifstream in(scenario, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", scenario.c_str());
        return 2;
    }
    const replay::Scenario parsed = replay::parseScenario(ss.str());
    if (parsed.error) {
        std::fprintf(stderr, "%s:%d: %s\n", scenario.c_str(), parsed.error->line, parsed.error->what.c_str());
        return 2;
    }

    std::string tmpl = (saveParent / "druven-bench-games-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 1;
    const fs::path saveDir = tmpl;

    // The transcript of each game is written to the same two strings, emptied before each game
    // (as a runner that plays many games keeps its output buffer), so that their growth to a
    // game's 40 KB is not counted again with every game.
    std::ostringstream out, err;
    auto playOne = [&](std::string* transcript) {
        // Each game starts without a saved game, as the scenario does under ctest.
        std::error_code ec;
        fs::remove(saveDir / "save.sav", ec);
        out.str(std::string());
        err.str(std::string());
        replay::Runner::Options options;
        options.root = DRUVEN_RUNTIME_DIR;
        options.saveDir = saveDir;
        options.out = &out;
        options.err = &err;
        options.scenarioName = scenario.filename().string();
        replay::Runner runner(options);
        const int status = runner.play(parsed);
        if (transcript) *transcript = out.str() + err.str();
        return status;
    };

    // One game first, not counted: it must pass, or the figure means nothing.
    std::string transcript;
    if (playOne(&transcript) != 0) {
        std::fprintf(stderr, "the scenario does not pass:\n%s", transcript.c_str());
        return 1;
    }
    size_t lines = 0;
    for (char c : transcript) lines += c == '\n';

    std::vector<double> perGame;
    const auto start = Clock::now();
    int games = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const auto t0 = Clock::now();
        if (playOne(nullptr) != 0) {
            std::fprintf(stderr, "game %d failed\n", games + 1);
            return 1;
        }
        perGame.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++games;
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(perGame.begin(), perGame.end());
    std::printf("%s on the headless backend, in one process: %d complete games in %.2f s\n",
                scenario.filename().c_str(), games, total);
    std::printf("  %zu scenario lines, %zu transcript lines a game; saved games in %s\n", parsed.lines.size(), lines,
                saveParent.c_str());
    std::printf("  per game: median %.3f ms, min %.3f ms, max %.3f ms\n", perGame[perGame.size() / 2], perGame.front(),
                perGame.back());
    std::printf("  games a second: %.1f (target >= 2000 on one core)\n", games / total);
    fs::remove_all(saveDir);
    return 0;
}
