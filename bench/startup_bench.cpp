// druven-startup-bench [REPETITIONS]: time from process start to the painted main menu of the game,
// against a Qt Widgets program showing one empty window, run in turn on the offscreen platform.
// Prints the medians, their ratio and the peak memory (max RSS) of both.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    long maxRssKb = 0;
    bool ok = false;
};

// Starts the program, waits for its "painted" line and for its end.
Run runOnce(const char* program) {
    Run run;
    int out[2];
    if (::pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return run;
    }
    std::string got;
    char buf[64];
    ssize_t n;
    while (got.find("painted\n") == std::string::npos && (n = ::read(out[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    const auto painted = std::chrono::steady_clock::now();
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(painted - start).count();
    run.maxRssKb = usage.ru_maxrss;
    run.ok = got.find("painted\n") != std::string::npos;
    return run;
}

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
            const Run r = runOnce(programs[k]);
            if (!r.ok) {
                std::fprintf(stderr, "%s did not report its first paint\n", programs[k]);
                return 1;
            }
            times[k].push_back(r.ms);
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
