// SPDX-License-Identifier: GPL-3.0-or-later
// druven-faults: every file of the runtime tree (pict, cards, music, data) removed, emptied and cut
// to half its size in turn, each time under the scenarios that use it, each run in a process of its
// own over a damaged copy of the tree. A run passes when it neither crashes nor hangs, the game
// reports the damaged file where it asks for it, and the game can still be played afterwards.
//
//   druven-faults [--tree DIR] [--scenarios DIR] [--jobs N] [--per-file N] [--timeout SECONDS]
//                 [--only TEXT] [--verbose]
//
// First every scenario is played once over the intact tree, to learn which files it asks for;
// then, for each file and each damage, up to --per-file of the quickest scenarios that ask for it
// are played over the damaged tree (a file no scenario asks for is still damaged and played under
// the quickest scenario, which must then not mention it, and the test fails: every file of the
// tree wants a scenario that uses it). A scenario's own checks may fail once a
// file is missing: that is expected, and only a crash, a hang, a missing report or a game that
// cannot go on fails the test. Each damaged tree is also given to the monkey (druven-monkey --root)
// for a short round of random play, which must neither crash nor hang (a rule of a whole game that
// it finds broken is listed: see brokenRule).
//
// One run, as the test starts it:
//   druven-faults --play SCENARIO|monkey --pristine DIR --case DIR [--damage FILE --mode removed|empty|half]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/runner.h"

namespace fs = std::filesystem;

namespace {

const char* const kTreeDirs[] = {"pict", "cards", "music", "data"};
// Protocol lines of a run start with this, so that they stand apart from anything a sanitizer prints.
const std::string kMark = "@@ ";

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a transcript's quoted word ("pict\\ico7.ico" -> pict\ico7.ico).
std::string unquote(const std::string& quoted) {
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size()) {
            ++i;
            out += quoted[i] == 'n' ? '\n' : quoted[i];
        } else {
            out += quoted[i];
        }
    }
    return out;
}

// The files of the tree, as paths relative to it ("pict/ico7.ico"), in order.
std::vector<std::string> treeFiles(const fs::path& tree) {
    std::vector<std::string> out;
    for (const char* dir : kTreeDirs) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(tree / dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) out.push_back(it->path().lexically_relative(tree).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// One run (the child)

enum class Damage { None, Removed, Empty, Half };

const char* damageName(Damage d) {
    switch (d) {
    case Damage::Removed: return "removed";
    case Damage::Empty: return "empty";
    case Damage::Half: return "half";
    case Damage::None: break;
    }
    return "intact";
}

// The damaged tree: every file a link to the intact one, but the damaged file, which is missing or
// a shortened copy.
fs::path buildTree(const fs::path& pristine, const fs::path& caseDir, const std::string& damaged, Damage damage) {
    const fs::path root = caseDir / "game";
    for (const std::string& rel : treeFiles(pristine)) {
        const fs::path to = root / rel;
        fs::create_directories(to.parent_path());
        if (rel != damaged || damage == Damage::None) {
            fs::create_symlink(pristine / rel, to);
            continue;
        }
        if (damage == Damage::Removed) continue;
        std::string bytes = readText(pristine / rel);
        bytes.resize(damage == Damage::Empty ? 0 : bytes.size() / 2);
        std::ofstream(to, std::ios::binary) << bytes;
    }
    for (const char* dir : kTreeDirs) fs::create_directories(root / dir);
    return root;
}

std::string whyStuck(Program& p) {
    ui::App& app = p.app;
    if (app.handlerDepth() != 0) return "a handler is still running";
    if (app.ended()) return {};
    TForm1& f1 = p.form1();
    bool held = false, shown = f1.visible();
    for (ui::Form* w : app.forms())
        if (w != &f1 && w->visible()) held = shown = true;
    if (!shown) return "no window of the game is shown";
    if (!held && !f1.enabled()) return "the main window is left disabled with no other window open";
    return {};
}

// Random play over the damaged tree: the monkey takes the place of this process.
int monkeyOver(const fs::path& pristine, const fs::path& caseDir, const std::string& damaged, Damage damage,
               unsigned seed) {
    const fs::path root = buildTree(pristine, caseDir, damaged, damage);
    std::vector<std::string> args = {DRUVEN_MONKEY, "--root", root.string(), "--seed", std::to_string(seed),
                                     "--games", "12", "--events", "1500", "--quiet"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(DRUVEN_MONKEY, argv.data());
    std::perror(DRUVEN_MONKEY);
    return 127;
}

int playOne(const fs::path& scenario, const fs::path& pristine, const fs::path& caseDir, const std::string& damaged,
            Damage damage) {
    const fs::path root = buildTree(pristine, caseDir, damaged, damage);
    const fs::path saveDir = caseDir / "save";
    fs::create_directories(saveDir);

    std::ostringstream transcript, failure;
    replay::Runner::Options options;
    options.root = root;
    options.saveDir = saveDir;
    options.out = &transcript;
    options.err = &failure;
    options.scenarioName = scenario.filename().string();
    replay::Runner runner(options);
    ui::HeadlessBackend& backend = runner.backend();

    auto relative = [&](const std::string& gameFile) -> std::string {
        auto p = backend.files().resolve(gameFile);
        if (!p) return {};
        return lower(p->lexically_relative(root).generic_string());
    };
    std::set<std::string> asked;
    backend.onFileAsked = [&](const std::string& gameFile) {
        if (std::string rel = relative(gameFile); !rel.empty() && rel.rfind("..", 0) != 0) asked.insert(rel);
    };

    const int status = runner.play(readText(scenario));
    // The game goes on: whatever the scenario left, the program is in a state a player can go on
    // from, and its clocks run on over the damaged tree.
    std::string stuck;
    if (runner.started()) {
        stuck = whyStuck(runner.program());
        if (stuck.empty() && !runner.app().ended()) {
            backend.advance(20000);
            stuck = whyStuck(runner.program());
            if (!stuck.empty()) stuck += " (after twenty more seconds)";
        }
    }

    std::string out;
    for (const std::string& rel : asked) out += kMark + "asked " + rel + "\n";
    const std::string damagedLower = lower(damaged);
    const std::string damagedGameName = [&] {
        std::string n = damaged;
        std::replace(n.begin(), n.end(), '/', '\\');
        return lower(n);
    }();
    for (const std::string& line : backend.transcript) {
        if (line.rfind("error \"", 0) == 0) {
            out += kMark + "reported " + relative(unquote(line.substr(6))) + "\n";
        } else if (line.rfind("message \"", 0) == 0 && !damaged.empty() &&
                   lower(unquote(line.substr(8))).find(damagedGameName) != std::string::npos) {
            out += kMark + "named " + damagedLower + "\n";
        } else if (line == "ended") {
            out += kMark + "ended\n";
        }
    }
    out += kMark + "status " + std::to_string(status) + "\n";
    if (!stuck.empty()) out += kMark + "stuck " + stuck + "\n";
    if (status == 2) out += kMark + "unreadable " + failure.str() + "\n";
    out += kMark + "done\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The test (the parent)

struct Job {
    fs::path scenario;  // or "monkey"
    std::string file;  // empty: the intact tree
    Damage damage = Damage::None;
    // Filled in by the run.
    bool finished = false;
    bool timedOut = false;
    int status = -1;
    int waitStatus = 0;
    bool ended = false;
    std::string stuck, unreadable;
    std::set<std::string> asked, reported, named;
    double seconds = 0;
    std::string output;
};

struct Running {
    pid_t pid;
    size_t job;
    fs::path outFile;
    std::chrono::steady_clock::time_point start;
};

void parse(Job& j) {
    std::istringstream in(j.output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(kMark, 0) != 0) continue;
        const std::string rest = line.substr(kMark.size());
        const size_t sp = rest.find(' ');
        const std::string word = rest.substr(0, sp);
        const std::string arg = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
        if (word == "asked") j.asked.insert(arg);
        else if (word == "reported") j.reported.insert(arg);
        else if (word == "named") j.named.insert(arg);
        else if (word == "ended") j.ended = true;
        else if (word == "status") j.status = std::atoi(arg.c_str());
        else if (word == "stuck") j.stuck = arg;
        else if (word == "unreadable") j.unreadable = arg;
        else if (word == "done") j.finished = true;
    }
}

// Runs every job, up to `jobs` at a time, each in a process of its own.
void runAll(std::vector<Job>& all, const std::string& self, const fs::path& pristine, const fs::path& base, int jobs,
            int timeoutSeconds) {
    std::vector<Running> running;
    size_t next = 0;
    int caseNumber = 0;
    while (next < all.size() || !running.empty()) {
        while (next < all.size() && int(running.size()) < jobs) {
            Job& j = all[next];
            const fs::path caseDir = base / ("case-" + std::to_string(++caseNumber));
            fs::create_directories(caseDir);
            const fs::path outFile = caseDir / "output.txt";
            std::vector<std::string> args = {self, "--play", j.scenario.string(), "--pristine", pristine.string(),
                                             "--case", caseDir.string()};
            if (!j.file.empty()) {
                args.insert(args.end(), {"--damage", j.file, "--mode", damageName(j.damage)});
            }
            // Random play draws its own games for every damaged tree, the same ones in every run.
            args.insert(args.end(), {"--seed", std::to_string(next + 1)});
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                // In its own folder: whatever a scenario writes beside it (its shots) stays there.
                if (::chdir(caseDir.c_str()) != 0) std::_Exit(126);
                const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(fd, 1);
                ::dup2(fd, 2);
                std::vector<char*> argv;
                for (auto& a : args) argv.push_back(a.data());
                argv.push_back(nullptr);
                ::execv(self.c_str(), argv.data());
                std::_Exit(127);
            }
            running.push_back({pid, next, outFile, std::chrono::steady_clock::now()});
            ++next;
        }
        bool reaped = false;
        for (auto it = running.begin(); it != running.end();) {
            int st = 0;
            const pid_t r = ::waitpid(it->pid, &st, WNOHANG);
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - it->start).count();
            Job& j = all[it->job];
            if (r == 0 && elapsed > timeoutSeconds) {
                ::kill(it->pid, SIGKILL);
                ::waitpid(it->pid, &st, 0);
                j.timedOut = true;
            } else if (r == 0) {
                ++it;
                continue;
            }
            j.waitStatus = st;
            j.seconds = elapsed;
            j.output = readText(it->outFile);
            parse(j);
            std::error_code ec;
            fs::remove_all(it->outFile.parent_path(), ec);
            it = running.erase(it);
            reaped = true;
        }
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Text files the game reads as far as they go: a shortened one is no fault of the game's.
bool readAsFarAsItGoes(const std::string& rel) { return rel.rfind("data/", 0) == 0; }
// The two data files that are not conversation scripts: fewer lines simply show fewer remarks or
// pages, and an empty file shows none.
bool toleratesEmpty(const std::string& rel) { return rel == "data/datax.dat" || rel == "data/datas.dat"; }

bool isMonkey(const Job& j) { return j.scenario == "monkey"; }

std::string describe(const Job& j) {
    if (isMonkey(j)) return std::string(damageName(j.damage)) + " " + j.file + " under random play";
    return std::string(damageName(j.damage)) + " " + j.file + " under " + j.scenario.filename().string();
}

// The rule of a whole game that random play over a damaged tree broke, or empty. A handler whose
// picture cannot be read stops where it is, as it must, and what it left undone can leave the game
// in a state a whole game never reaches (a clock still running that should have stopped); that is
// worth knowing but is no crash of the game, so it is listed, not failed.
std::string brokenRule(const Job& j) {
    if (!isMonkey(j) || j.timedOut || !WIFEXITED(j.waitStatus) || WEXITSTATUS(j.waitStatus) != 1) return {};
    std::istringstream in(j.output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("seed ", 0) == 0) return line;
    return "a rule broken";
}

// What is wrong with a run over a damaged tree, or empty.
std::string judge(const Job& j, bool intactAsked) {
    if (j.timedOut) return "hangs (killed after the time limit)";
    if (!WIFEXITED(j.waitStatus))
        return std::string("crashes with signal ") + std::to_string(WTERMSIG(j.waitStatus)) + " (" +
               strsignal(WTERMSIG(j.waitStatus)) + ")";
    if (isMonkey(j)) {
        // Exit 1 is a rule of a whole game broken (see brokenRule); anything else is a crash.
        if (WEXITSTATUS(j.waitStatus) == 0 || WEXITSTATUS(j.waitStatus) == 1) return {};
        return "random play crashed:\n" + (j.output.size() > 600 ? j.output.substr(j.output.size() - 600) : j.output);
    }
    if (WEXITSTATUS(j.waitStatus) != 0 || !j.finished) return "crashes (no complete report of the run)";
    if (j.status == 2) return "the scenario could not be read: " + j.unreadable;
    if (!j.stuck.empty()) return "cannot go on: " + j.stuck;
    const std::string rel = lower(j.file);
    const bool reported = j.reported.count(rel) > 0;
    const bool named = j.named.count(rel) > 0;
    // The saved game lies outside the game folder, and some scenarios damage it on purpose.
    for (const std::string& other : j.reported)
        if (other != rel && other.rfind("..", 0) != 0) return "reports " + other + ", which is intact";
    if (!intactAsked) {
        if (reported || named) return "reports the file, which the intact run never asked for";
        return {};
    }
    if (j.asked.count(rel) == 0) return {};  // the run went another way before the file was due
    const bool mustReport = j.damage == Damage::Removed ||
                            (!readAsFarAsItGoes(rel)) ||
                            (j.damage == Damage::Empty && !toleratesEmpty(rel));
    if (mustReport && !reported && !(named && readAsFarAsItGoes(rel)))
        return "asks for the file and does not report it";
    return {};
}

int usage() {
    std::cerr << "usage: druven-faults [--tree DIR] [--scenarios DIR] [--jobs N] [--per-file N] [--timeout S] "
                 "[--only TEXT] [--verbose]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path tree = DRUVEN_RUNTIME_DIR;
    fs::path scenarios = DRUVEN_SCENARIO_DIR;
    int jobs = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    int perFile = 2;
    int timeoutSeconds = 120;
    std::string only;
    bool verbose = false;
    fs::path play, pristine, caseDir;
    std::string damaged;
    Damage damage = Damage::None;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::exit(usage());
            }
            return argv[++i];
        };
        if (a == "--tree") tree = value();
        else if (a == "--scenarios") scenarios = value();
        else if (a == "--jobs") jobs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--per-file") perFile = std::max(1, std::atoi(value().c_str()));
        else if (a == "--timeout") timeoutSeconds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--only") only = value();
        else if (a == "--verbose") verbose = true;
        else if (a == "--play") play = value();
        else if (a == "--pristine") pristine = value();
        else if (a == "--case") caseDir = value();
        else if (a == "--damage") damaged = value();
        else if (a == "--seed") seed = unsigned(std::atoi(value().c_str()));
        else if (a == "--mode") {
            const std::string m = value();
            damage = m == "removed" ? Damage::Removed : m == "empty" ? Damage::Empty : m == "half" ? Damage::Half : Damage::None;
        } else return usage();
    }
    if (play == "monkey") return monkeyOver(pristine, caseDir, damaged, damage, seed);
    if (!play.empty()) return playOne(play, pristine, caseDir, damaged, damage);

    // The scratch folder: an intact copy of the tree, and a folder for each run.
    std::string tmpl = (fs::temp_directory_path() / "druven-faults-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::cerr << "druven-faults: no scratch folder\n";
        return 1;
    }
    const fs::path base = tmpl;
    const fs::path intact = base / "tree";
    for (const char* dir : kTreeDirs) {
        fs::create_directories(intact / dir);
        if (fs::exists(tree / dir)) fs::copy(tree / dir, intact / dir, fs::copy_options::recursive);
    }
    const std::vector<std::string> files = treeFiles(intact);
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<fs::path> scenarioFiles;
    for (const auto& e : fs::directory_iterator(scenarios))
        if (e.path().extension() == ".scn") scenarioFiles.push_back(e.path());
    std::sort(scenarioFiles.begin(), scenarioFiles.end());
    if (files.empty() || scenarioFiles.empty()) {
        std::cerr << "druven-faults: no files in " << tree << " or no scenarios in " << scenarios << "\n";
        return 1;
    }

    const auto t0 = std::chrono::steady_clock::now();
    // 1. Every scenario over the intact tree: which files does it ask for?
    std::vector<Job> probes;
    for (const fs::path& s : scenarioFiles) {
        Job j;
        j.scenario = s;
        probes.push_back(j);
    }
    runAll(probes, self, intact, base, jobs, timeoutSeconds);
    int failures = 0;
    std::map<std::string, std::vector<const Job*>> users;  // file -> the runs that ask for it, quickest first
    for (const Job& p : probes) {
        if (p.timedOut || !WIFEXITED(p.waitStatus) || !p.finished || !p.stuck.empty()) {
            std::cout << "FAIL intact tree under " << p.scenario.filename().string() << ": "
                      << (p.stuck.empty() ? "crashes or hangs" : p.stuck) << "\n"
                      << p.output << "\n";
            ++failures;
            continue;
        }
        for (const std::string& rel : p.asked) users[rel].push_back(&p);
    }
    for (auto& [rel, list] : users)
        std::sort(list.begin(), list.end(), [](const Job* a, const Job* b) { return a->seconds < b->seconds; });
    const Job* quickest = &*std::min_element(probes.begin(), probes.end(),
                                             [](const Job& a, const Job& b) { return a.seconds < b.seconds; });

    // 2. Each file damaged in each way, under the quickest runs that ask for it.
    std::vector<Job> runs;
    std::vector<std::string> unused;
    for (const std::string& rel : files) {
        if (!only.empty() && rel.find(only) == std::string::npos) continue;
        const auto it = users.find(lower(rel));
        std::vector<const Job*> chosen;
        if (it == users.end()) {
            unused.push_back(rel);
            chosen.push_back(quickest);
        } else {
            for (size_t k = 0; k < it->second.size() && int(k) < perFile; ++k) chosen.push_back(it->second[k]);
        }
        for (Damage d : {Damage::Removed, Damage::Empty, Damage::Half})
        {
            for (const Job* p : chosen) {
                Job j;
                j.scenario = p->scenario;
                j.file = rel;
                j.damage = d;
                runs.push_back(j);
            }
            Job m;
            m.scenario = "monkey";
            m.file = rel;
            m.damage = d;
            runs.push_back(m);
        }
    }
    runAll(runs, self, intact, base, jobs, timeoutSeconds);

    int reportedRuns = 0;
    for (const Job& j : runs) {
        const bool intactAsked = users.count(lower(j.file)) > 0;
        const std::string why = judge(j, intactAsked);
        if (j.reported.count(lower(j.file))) ++reportedRuns;
        if (!why.empty()) {
            ++failures;
            std::cout << "FAIL " << describe(j) << ": " << why << "\n";
            if (verbose) std::cout << j.output << "\n";
        } else if (verbose) {
            std::cout << "ok   " << describe(j) << (j.reported.count(lower(j.file)) ? " (reported)" : "") << "\n";
        }
    }
    for (const Job& j : runs)
        if (const std::string rule = brokenRule(j); !rule.empty())
            std::cout << "note " << describe(j) << ": a rule of a whole game broken: " << rule << "\n";
    if (!unused.empty()) {
        // Damaged, they were played (under the quickest scenario and at random), but no scenario
        // shows that the game reports them where it needs them: a scenario that uses each is due.
        std::cout << "FAIL " << unused.size() << " files that no scenario asks for (damaged under "
                  << quickest->scenario.filename().string() << " only):";
        for (const std::string& u : unused) std::cout << " " << u;
        std::cout << "\n";
        ++failures;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << files.size() << " files, " << scenarioFiles.size() << " scenarios: " << runs.size()
              << " damaged runs (" << reportedRuns << " with the file reported), " << failures << " failures, "
              << int(seconds) << " s\n";
    std::error_code ec;
    fs::remove_all(base, ec);
    return failures == 0 ? 0 : 1;
}
