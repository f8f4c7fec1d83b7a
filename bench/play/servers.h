// SPDX-License-Identifier: GPL-3.0-or-later
// A benchmark's own servers: a PulseAudio sound server (a user daemon with a private runtime folder
// under /tmp, its only sink a null sink "bench", clients let in without a cookie) and, where asked
// for, an X server (Xvfb on a free display). Nothing of the machine's own display or sound server
// is used; stop() ends both and removes the folder. Also the benchmarks' runs of other programs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace playbench {

struct Process {
    pid_t pid = 0;
    int out = -1;  // its standard output, where asked for
};

inline Process spawn(const std::vector<std::string>& args, const std::vector<std::string>& envText, bool readOutput,
              bool quiet) {
    Process p;
    std::vector<char*> argv, env;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : envText) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readOutput && ::pipe(pipeFds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&p.pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) p.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    p.out = pipeFds[0];
    return p;
}

// Reads the process's output up to a line that starts with `word`; that line, or nothing.
inline std::optional<std::string> readLine(int fd, const std::string& word) {
    std::string got;
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c != '\n') {
            got += c;
            continue;
        }
        if (got.rfind(word, 0) == 0) return got;
        got.clear();
    }
    return std::nullopt;
}

inline void end(Process& p) {
    if (p.pid > 0) {
        ::kill(p.pid, SIGTERM);
        ::waitpid(p.pid, nullptr, 0);
    }
    if (p.out >= 0) ::close(p.out);
    p = {};
}

inline bool waitFor(const std::filesystem::path& f, int ms) {
    const auto t = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t < std::chrono::milliseconds(ms)) {
        std::error_code ec;
        if (std::filesystem::exists(f, ec)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct Servers {
    std::filesystem::path dir;
    Process x, sound;
    std::string display;
    std::vector<std::string> env;  // the games' environment

    // The sound server's address, for PULSE_SERVER.
    std::string soundAddress() const { return "unix:" + (dir / "pulse" / "native").string(); }

    bool start(bool withX) {
        char tmpl[] = "/tmp/druven-bench-servers-XXXXXX";
        if (!::mkdtemp(tmpl)) return false;
        dir = tmpl;
        std::vector<std::string> base;
        // The machine's own display, sound server and folders are left out.
        const char* const dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "HOME=", "TMPDIR=",
                                       "PULSE_SERVER=", "QT_QPA_PLATFORM=", "XDG_CONFIG_HOME="};
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (std::none_of(std::begin(dropped), std::end(dropped), [&](const char* d) { return v.rfind(d, 0) == 0; }))
                base.push_back(v);
        }
        base.push_back("XDG_RUNTIME_DIR=" + dir.string());
        base.push_back("HOME=" + dir.string());
        base.push_back("TMPDIR=" + dir.string());
        if (withX) {
            // Xvfb picks a free display and writes its number to the pipe.
            int fds[2];
            if (::pipe(fds) != 0) return false;
            x = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                      base, false, true);
            ::close(fds[1]);
            std::optional<std::string> number = x.pid ? readLine(fds[0], "") : std::nullopt;
            ::close(fds[0]);
            if (!number || number->empty()) return false;
            display = ":" + *number;
        }
        sound = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                       "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-null-sink sink_name=bench",
                       "--log-target=stderr", "--log-level=error"},
                      base, false, true);
        if (!sound.pid || !waitFor(dir / "pulse" / "native", 10000)) return false;
        env = base;
        env.push_back("PULSE_SERVER=" + soundAddress());
        if (withX) {
            env.push_back("DISPLAY=" + display);
            env.push_back("QT_QPA_PLATFORM=xcb");
        }
        return true;
    }
    void stop() {
        end(sound);
        end(x);
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace playbench
