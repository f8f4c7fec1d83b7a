// SPDX-License-Identifier: GPL-3.0-or-later
// druven-scriptc: the conversation scripts' compiler and linter.
//
//   druven-scriptc scripts [--catalogue] <out-dir> <name.txt>...  check and compile scripts into
//                                                   <out-dir>/<name>.dat; with --catalogue every
//                                                   conversation the game opens must be among them
//   druven-scriptc remarks <remarks.txt> <out.dat>  check and compile the closing remarks
//   druven-scriptc check <name.txt>...              check only
//   druven-scriptc paths <name.txt>...              list the reply paths to each ending
//
// A file is rewritten only when its content changes. Any problem fails the run and names the
// source line, compiler style.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scriptc.h"

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool writeIfChanged(const fs::path& p, const std::string& bytes) {
    std::string old;
    if (readFile(p, old) && old == bytes) return true;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    const fs::path tmp = p.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    fs::rename(tmp, p, ec);
    return !ec;
}

std::string nameOf(const fs::path& p) {
    std::string n = p.stem().string();
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

bool report(const fs::path& src, const std::vector<scriptc::Problem>& problems) {
    for (const auto& p : problems)
        std::cerr << src.string() << ":" << (p.line > 0 ? std::to_string(p.line) + ":" : std::string()) << " error: "
                  << p.message << "\n";
    return problems.empty();
}

int usage() {
    std::cerr << "usage: druven-scriptc scripts [--catalogue] <out-dir> <script.txt>...\n"
                 "       druven-scriptc remarks <remarks.txt> <out.dat>\n"
                 "       druven-scriptc check <script.txt>...\n"
                 "       druven-scriptc paths <script.txt>...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string mode = args[0];
    args.erase(args.begin());

    if (mode == "remarks") {
        if (args.size() != 2) return usage();
        std::string src;
        if (!readFile(args[0], src)) {
            std::cerr << args[0] << ": error: cannot read the file\n";
            return 1;
        }
        if (!report(args[0], scriptc::lintRemarks(src))) return 1;
        if (!writeIfChanged(args[1], scriptc::compileRemarks(src))) {
            std::cerr << args[1] << ": error: cannot write the file\n";
            return 1;
        }
        return 0;
    }

    if (mode != "scripts" && mode != "check" && mode != "paths") return usage();
    bool wantCatalogue = false;
    fs::path outDir;
    if (mode == "scripts") {
        if (!args.empty() && args[0] == "--catalogue") {
            wantCatalogue = true;
            args.erase(args.begin());
        }
        if (args.empty()) return usage();
        outDir = args[0];
        args.erase(args.begin());
    }

    bool ok = true;
    std::set<std::string> names;
    std::vector<std::pair<fs::path, std::string>> compiled;
    for (const std::string& a : args) {
        const fs::path src = a;
        const std::string name = nameOf(src);
        names.insert(name);
        std::string text;
        if (!readFile(src, text)) {
            std::cerr << src.string() << ": error: cannot read the file\n";
            ok = false;
            continue;
        }
        if (mode == "paths") {
            std::cout << scriptc::describePaths(name, text);
            continue;
        }
        if (!report(src, scriptc::lintScript(name, text))) {
            ok = false;
            continue;
        }
        if (mode == "scripts") compiled.push_back({outDir / (name + ".dat"), scriptc::compileScript(text)});
    }
    if (wantCatalogue)
        for (const std::string& n : scriptc::catalogue())
            if (!names.count(n)) {
                std::cerr << "druven-scriptc: error: the game opens the conversation " << n
                          << " but there is no script " << n << ".txt\n";
                ok = false;
            }
    if (!ok) return 1;
    for (const auto& [path, bytes] : compiled)
        if (!writeIfChanged(path, bytes)) {
            std::cerr << path.string() << ": error: cannot write the file\n";
            return 1;
        }
    return 0;
}
