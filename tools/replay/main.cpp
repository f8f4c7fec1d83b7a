// SPDX-License-Identifier: GPL-3.0-or-later
// druven-replay [--root DIR] [--save-dir DIR] [--language ru|en] [--no-text-checks] SCENARIO.scn
// (or - for standard input)
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "replay/runner.h"

namespace fs = std::filesystem;

namespace {

// Returns 2, the exit status for a wrong call, so that main can return the result directly; --help
// drops it and returns 0.
int usage(const std::string& why) {
    std::cerr << "druven-replay: " << why << "\n"
              << "usage: druven-replay [--root DIR] [--save-dir DIR] [--language ru|en] [--no-text-checks] SCENARIO.scn\n"
                 "       (- reads standard input)\n";
    return 2;
}

// The run's own save folder, removed at exit.
struct ScratchDir {
    // Stays empty when --save-dir names a folder, and that folder is then left in place.
    fs::path path;
    ~ScratchDir() {
        if (path.empty()) return;
        // The error code form reports a failed removal without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    fs::path root = DRUVEN_RUNTIME_DIR;
    fs::path saveDir;
    std::string scenario;
    // Russian unless asked for: the scenarios are written in it, whatever the desktop speaks.
    ui::Language language = ui::Language::Russian;
    bool textChecks = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Without a value after it, the option falls through to the unknown option message.
        if ((a == "--root" || a == "--save-dir") && i + 1 < argc) {
            (a == "--root" ? root : saveDir) = argv[++i];
        } else if (a == "--language" && i + 1 < argc) {
            const auto named = ui::languageNamed(argv[++i]);
            if (!named) return usage("unknown language '" + std::string(argv[i]) + "': ru or en");
            language = *named;
        } else if (a == "--no-text-checks") {
            textChecks = false;
        } else if (a == "--help" || a == "-h") {
            usage("plays a scenario on the headless backend");
            return 0;
        } else if (a != "-" && a.rfind("--", 0) == 0) {
            // Only words beginning with two dashes are refused here; "-" alone goes on to be the
            // scenario name.
            return usage("unknown option " + a);
        } else if (scenario.empty()) {
            scenario = a;
        } else {
            return usage("one scenario at a time");
        }
    }
    if (scenario.empty()) return usage("no scenario given");

    std::string text;
    if (scenario == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        text = ss.str();
    } else {
        std::ifstream in(scenario, std::ios::binary);
        std::ostringstream ss;
        if (in) ss << in.rdbuf();
        // An empty file passes: copying nothing marks ss as failed, not in.
        if (!in || in.bad()) {
            std::cerr << scenario << ": cannot be read\n";
            return 2;
        }
        text = ss.str();
    }

    // Declared before the runner and so destroyed after it: the folder is removed only once the
    // runner has let go of it.
    ScratchDir scratch;
    if (saveDir.empty()) {
        // mkdtemp writes the name it chose over the X's in this string, so it needs a buffer of
        // its own that can be changed.
        std::string tmpl = (fs::temp_directory_path() / "druven-replay-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::cerr << "druven-replay: no scratch folder for the saved game\n";
            return 1;
        }
        // Set only after the folder exists, so a failed mkdtemp leaves nothing to remove.
        scratch.path = saveDir = tmpl;
    } else {
        std::error_code ec;
        // A folder named by the caller must already exist; it is not created here.
        if (!fs::is_directory(saveDir, ec)) {
            std::cerr << "druven-replay: the save folder " << saveDir << " does not exist\n";
            return 2;
        }
    }

    replay::Runner::Options options;
    options.root = root;
    options.saveDir = saveDir;
    options.scenarioName = scenario == "-" ? std::string("(standard input)") : scenario;
    options.language = language;
    options.textChecks = textChecks;
    replay::Runner runner(options);
    // The exit status is 0 when the scenario ran through, 1 when a line failed and 2 when it could
    // not be parsed.
    return runner.play(text);
}
