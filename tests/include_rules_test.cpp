// SPDX-License-Identifier: GPL-3.0-or-later
// The house rules of src/ (docs/architecture.md): the engine and the component model include no
// toolkit and no backend, and no backend includes another. Every #include line of every source is
// read and held to the rule of its folder; a folder of sources without a rule is a fault too, so a
// new folder is given its place in the map when it is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string name;
    bool angle = false;  // <name>, else "name"
};

// The header a line includes, if it is an #include line ("#  include <x>" counts; a line that is
// commented out does not).
std::optional<Include> includeOf(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return std::nullopt;
    const char close = line[i] == '<' ? '>' : '"';
    const size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return std::nullopt;
    return Include{line.substr(i + 1, end - i - 1), close == '>'};
}

// Headers of a toolkit or of one platform: Qt, Emscripten, FluidSynth, fontconfig.
const std::vector<std::string> kQt = {"Q"};
const std::vector<std::string> kToolkits = {"Q", "emscripten", "fluidsynth", "fontconfig/"};
// The game's own folders that only a backend or a program may use.
const std::vector<std::string> kBackends = {"ui/qt/", "ui/web/", "ui/headless/", "ui/decode/", "app/", "replay/"};

struct Rule {
    std::string folder;  // under src/
    bool withSubfolders;
    std::vector<std::string> noSystem;  // angle includes that may not begin so
    std::vector<std::string> noOwn;     // quoted includes that may not begin so
};

std::vector<Rule> rules() {
    auto but = [](std::vector<std::string> all, const std::string& own) {
        all.erase(std::remove(all.begin(), all.end(), own), all.end());
        return all;
    };
    std::vector<Rule> r;
    for (const char* engine : {"core", "shell", "conversations", "actions", "items", "side"})
        r.push_back({engine, true, kToolkits, kBackends});
    // The component model and the backend interface: the game's windows are not known here either.
    std::vector<std::string> modelOwn = kBackends;
    for (const char* engine : {"core/", "shell/", "conversations/", "actions/", "items/", "side/"})
        modelOwn.push_back(engine);
    r.push_back({"ui", false, kToolkits, modelOwn});
    r.push_back({"ui/decode", true, kToolkits, but(kBackends, "ui/decode/")});
    r.push_back({"ui/headless", true, kToolkits, but(but(kBackends, "ui/headless/"), "ui/decode/")});
    r.push_back({"ui/qt", true, {}, {"ui/web/", "ui/headless/", "app/", "replay/"}});
    r.push_back({"ui/web", true, but(kToolkits, "emscripten"), {"ui/qt/", "ui/headless/", "app/", "replay/"}});
    r.push_back({"app", true, {}, {"ui/web/", "ui/headless/", "replay/"}});
    return r;
}

bool isSource(const fs::path& p) { return p.extension() == ".cpp" || p.extension() == ".h"; }

bool beginsWithAny(const std::string& s, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return s.rfind(p, 0) == 0; });
}

// The rule of a file's folder (given relative to src/): the deepest one that reaches it.
const Rule* ruleOf(const std::vector<Rule>& all, const fs::path& relative) {
    const fs::path dir = relative.parent_path();
    const Rule* best = nullptr;
    for (const Rule& r : all) {
        const fs::path folder(r.folder);
        const bool reaches = r.withSubfolders
                                 ? std::mismatch(folder.begin(), folder.end(), dir.begin(), dir.end()).first == folder.end()
                                 : dir == folder;
        if (reaches && (!best || r.folder.size() > best->folder.size())) best = &r;
    }
    return best;
}

std::vector<fs::path> sources() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(DRUVEN_SOURCE_DIR) / "src"))
        if (e.is_regular_file() && isSource(e.path())) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(IncludeRules, IncludeLinesAreReadAsTheCompilerReadsThem) {
    const struct {
        const char* line;
        const char* name;  // nullptr: no include
        bool angle;
    } cases[] = {
        {"#include <QImage>", "QImage", true},
        {"  #  include \"ui/qt/painter.h\"  // the painter", "ui/qt/painter.h", false},
        {"#include<emscripten.h>", "emscripten.h", true},
        {"// #include <QImage>", nullptr, false},
        {"#pragma once", nullptr, false},
        {"#define include <QImage>", nullptr, false},
    };
    for (const auto& c : cases) {
        const auto got = includeOf(c.line);
        if (!c.name) {
            EXPECT_FALSE(got) << c.line;
            continue;
        }
        ASSERT_TRUE(got) << c.line;
        EXPECT_EQ(got->name, c.name) << c.line;
        EXPECT_EQ(got->angle, c.angle) << c.line;
    }
}

TEST(IncludeRules, EveryFolderOfSourcesHasItsRule) {
    const auto all = rules();
    const fs::path src = fs::path(DRUVEN_SOURCE_DIR) / "src";
    for (const fs::path& file : sources())
        EXPECT_TRUE(ruleOf(all, fs::relative(file, src)))
            << fs::relative(file, src).parent_path().string() << " has no rule: give it its row here and its place in docs/architecture.md";
}

TEST(IncludeRules, NoSourceIncludesWhatItsFolderMayNot) {
    const auto all = rules();
    const fs::path src = fs::path(DRUVEN_SOURCE_DIR) / "src";
    int qtHeadersOfTheQtBackend = 0;
    for (const fs::path& file : sources()) {
        const fs::path relative = fs::relative(file, src);
        const Rule* rule = ruleOf(all, relative);
        if (!rule) continue;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const auto inc = includeOf(line);
            if (!inc) continue;
            if (rule->folder == "ui/qt" && inc->angle && beginsWithAny(inc->name, kQt)) ++qtHeadersOfTheQtBackend;
            const bool forbidden = inc->angle ? beginsWithAny(inc->name, rule->noSystem) : beginsWithAny(inc->name, rule->noOwn);
            EXPECT_FALSE(forbidden) << "src/" << relative.string() << ":" << number << ": " << line << " (src/"
                                    << rule->folder << " may not include it)";
        }
    }
    // The reader sees what is there: the Qt backend does include Qt.
    EXPECT_GT(qtHeadersOfTheQtBackend, 0);
}

}  // namespace
