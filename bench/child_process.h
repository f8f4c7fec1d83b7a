// SPDX-License-Identifier: GPL-3.0-or-later
// A benchmark's run of another program: started with its standard output on a pipe, read until it
// says the line the benchmark waits for (or closes its output), then waited for, with the time it
// took to say that line and its peak memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace benchrun {

struct ChildRun {
    bool said = false;     // the awaited line came
    bool exitedOk = false;  // and the program ended with status 0
    double msToLine = 0;   // from the start of the process to that line
    long maxRssKb = 0;     // the largest resident set it had (wait4)
};

// A program started with its standard output on a pipe and read until it said the awaited line
// (or closed its output); it runs on. pid is 0 when it could not be started.
struct Started {
    pid_t pid = 0;
    bool said = false;
    double msToLine = 0;  // from the start of the process to that line
    int output = -1;      // the rest of its output (closed by waitChild)
};

// Starts args[0] with the rest as its arguments in that environment; its error output goes to
// /dev/null when quiet.
inline Started startChild(const std::vector<std::string>& args, char** env, const std::string& line, bool quiet) {
    Started s;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return s;
    }
    s.pid = pid;
    s.output = out[0];
    std::string got;
    char buf[256];
    ssize_t n;
    while (got.find(line) == std::string::npos && (n = ::read(out[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    s.msToLine = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    s.said = got.find(line) != std::string::npos;
    return s;
}

// Waits for a started program to end; its status and its usage (peak memory) through the pointers.
inline void waitChild(Started& s, int* status, struct rusage* usage) {
    if (s.output >= 0) ::close(s.output);
    s.output = -1;
    if (s.pid > 0) ::wait4(s.pid, status, 0, usage);
    s.pid = 0;
}

// Runs args[0] with the rest as its arguments in that environment; its error output goes to
// /dev/null when quiet.
inline ChildRun runChild(const std::vector<std::string>& args, char** env, const std::string& line, bool quiet) {
    ChildRun run;
    Started s = startChild(args, env, line, quiet);
    if (s.pid == 0) return run;
    run.msToLine = s.msToLine;
    run.said = s.said;
    int status = 0;
    struct rusage usage {};
    waitChild(s, &status, &usage);
    run.maxRssKb = usage.ru_maxrss;
    run.exitedOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace benchrun
