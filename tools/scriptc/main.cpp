// SPDX-License-Identifier: GPL-3.0-or-later
// druven-scriptc: the conversation scripts' compiler and linter.
//
//   druven-scriptc scripts [--catalogue] <out-dir> <name.txt>...  check and compile scripts into
//                                                   <out-dir>/<name>.dat; with --catalogue every
//                                                   conversation the game opens must be among them
//   druven-scriptc remarks <remarks.txt> <out.dat>  check and compile the closing remarks
//   druven-scriptc check <name.txt>...              check only
//   druven-scriptc paths <name.txt>...              list the reply paths to each ending
//   druven-scriptc pot <out.pot> <remarks.txt> <name.txt>...
//                                                   write the texts to translate, each with its context
//   druven-scriptc translate <catalogue.po> <out-dir> <name.txt>...
//                                                   write each script's translation as <out-dir>/<name>.txt
//   druven-scriptc translate-remarks <catalogue.po> <remarks.txt> <out.txt>
//                                                   write the translated closing remarks
//
// A text the catalogue does not translate stays as it is, with a warning: the build of a
// translation never fails for a missing one (the test of the catalogue's completeness does).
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

// Declared ahead of its body because translate, translateRemarks and pot stand above it and return
// its result.
int usage();

// Opens in binary mode so that the bytes arrive unchanged on every platform, carriage returns
// included, and the linter can report them. Returns false and leaves out untouched when the file
// cannot be opened; an empty file gives true and an empty string.
bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Returns true when the file holds exactly these bytes at the end, whether or not it had to be
// written. An unchanged file keeps its modification time, so build steps that depend on it are not
// run again.
bool writeIfChanged(const fs::path& p, const std::string& bytes) {
    std::string old;
    // A missing or unreadable old file makes readFile return false, which leads on to the write
    // like changed content does.
    if (readFile(p, old) && old == bytes) return true;
    std::error_code ec;
    // The error code is not looked at here: a directory that could not be made shows up as a
    // failed open below. A bare file name has an empty parent, and then there is nothing to
    // create.
    fs::create_directories(p.parent_path(), ec);
    // The bytes go to a neighbour first and take the final name by a rename, so a write that stops
    // halfway does not leave a cut-off file under that name. Being in the same directory keeps the
    // rename within one file system.
    const fs::path tmp = p.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    // The block above has closed the stream by now, so its buffer is emptied before the name
    // changes. The call sets ec afresh, which drops what create_directories may have left in it.
    fs::rename(tmp, p, ec);
    return !ec;
}

// Gives the name by which the per-script rules, the catalogue and the output files go:
// "maps/Data8.TXT" becomes "data8". Lowering the case lets a source be spelled either way on disk.
std::string nameOf(const fs::path& p) {
    std::string n = p.stem().string();
    // The cast matters for bytes above 127: where char is signed they would reach tolower as
    // negative values, which is undefined.
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// Returns true when there is nothing to report, so callers use it directly as permission to go on.
bool report(const fs::path& src, const std::vector<scriptc::Problem>& problems) {
    for (const auto& p : problems)
        std::cerr << src.string() << ":" << (p.line > 0 ? std::to_string(p.line) + ":" : std::string()) << " error: "
                  << p.message << "\n";
    return problems.empty();
}

// One problem in the catalogue is enough to return false, although out has been filled by then.
// Callers stop on false, so a partly read catalogue is not used for translating.
bool readCatalogue(const fs::path& p, po::Catalogue& out) {
    std::string text;
    if (!readFile(p, text)) {
        std::cerr << p.string() << ": error: cannot read the catalogue\n";
        return false;
    }
    std::vector<po::Problem> problems;
    out = po::read(text, problems);
    for (const auto& pr : problems) std::cerr << p.string() << ":" << pr.line << ": error: " << pr.message << "\n";
    return problems.empty();
}

// Must follow the translation, since the counts come from the translator that did it. It returns
// nothing and so has no effect on the exit code.
void warnMissing(const fs::path& src, const po::Translator& tr) {
    if (tr.missing())
        std::cerr << src.string() << ": warning: " << tr.missing() << " of " << tr.looked()
                  << " texts have no translation; they stay as they are\n";
}

int translate(const std::vector<std::string>& args) {
    po::Catalogue cat;
    // The argument count is tested first, so args[0] is touched only when it exists. The second
    // test then tells the two failures apart: too few arguments give the usage and 2, an
    // unreadable catalogue gives 1.
    if (args.size() < 3 || !readCatalogue(args[0], cat)) return args.size() < 3 ? usage() : 1;
    const fs::path outDir = args[1];
    // A script that fails clears this flag and the loop goes on, so one run reports the problems
    // of all scripts.
    bool ok = true;
    for (size_t i = 2; i < args.size(); ++i) {
        const fs::path src = args[i];
        const std::string name = nameOf(src);
        std::string text;
        if (!readFile(src, text)) {
            std::cerr << src.string() << ": error: cannot read the file\n";
            ok = false;
            continue;
        }
        // A new translator for each script keeps the counts in warnMissing to that script alone.
        po::Translator tr(cat);
        const std::string translated = scriptc::translateScript(name, text, tr);
        warnMissing(src, tr);
        const fs::path out = outDir / (name + ".txt");
        // The structure is compared before the write, so a translation with a different shape
        // leaves the file already at that path as it was. The problems are reported under the
        // output path because their line numbers count lines of the translated text.
        if (!report(out, scriptc::structureProblems(name, text, translated)) || !writeIfChanged(out, translated)) {
            std::cerr << out.string() << ": error: the translation was not written\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

int translateRemarks(const std::vector<std::string>& args) {
    po::Catalogue cat;
    if (args.size() != 3) return usage();
    if (!readCatalogue(args[0], cat)) return 1;
    std::string text;
    if (!readFile(args[1], text)) {
        std::cerr << args[1] << ": error: cannot read the file\n";
        return 1;
    }
    po::Translator tr(cat);
    const std::string translated = scriptc::translateRemarks(text, tr);
    warnMissing(args[1], tr);
    if (!writeIfChanged(args[2], translated)) {
        std::cerr << args[2] << ": error: cannot write the file\n";
        return 1;
    }
    return 0;
}

// The template goes to args[0], the remarks come from args[1] and the scripts from args[2] on.
// Script entries are put first and the remarks last, whatever the order on the command line. An
// unreadable source ends the run before anything is written, so the template is not left with
// entries missing.
int pot(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    std::vector<po::Entry> entries;
    for (size_t i = 2; i < args.size(); ++i) {
        std::string text;
        if (!readFile(args[i], text)) {
            std::cerr << args[i] << ": error: cannot read the file\n";
            return 1;
        }
        for (auto& e : scriptc::potOfScript(nameOf(args[i]), text)) entries.push_back(std::move(e));
    }
    std::string remarks;
    if (!readFile(args[1], remarks)) {
        std::cerr << args[1] << ": error: cannot read the file\n";
        return 1;
    }
    for (auto& e : scriptc::potOfRemarks(remarks)) entries.push_back(std::move(e));
    if (!writeIfChanged(args[0], po::writePot(entries))) {
        std::cerr << args[0] << ": error: cannot write the file\n";
        return 1;
    }
    return 0;
}

// Returns 2, while a run that fails on its files returns 1, so a calling build can tell a wrong
// command line from a wrong script.
int usage() {
    std::cerr << "usage: druven-scriptc scripts [--catalogue] <out-dir> <script.txt>...\n"
                 "       druven-scriptc remarks <remarks.txt> <out.dat>\n"
                 "       druven-scriptc check <script.txt>...\n"
                 "       druven-scriptc paths <script.txt>...\n"
                 "       druven-scriptc pot <out.pot> <remarks.txt> <script.txt>...\n"
                 "       druven-scriptc translate <catalogue.po> <out-dir> <script.txt>...\n"
                 "       druven-scriptc translate-remarks <catalogue.po> <remarks.txt> <out.txt>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string mode = args[0];
    // With the mode removed, args[0] is the first operand in each mode's code.
    args.erase(args.begin());

    if (mode == "pot") return pot(args);
    if (mode == "translate") return translate(args);
    if (mode == "translate-remarks") return translateRemarks(args);
    if (mode == "remarks") {
        if (args.size() != 2) return usage();
        std::string src;
        if (!readFile(args[0], src)) {
            std::cerr << args[0] << ": error: cannot read the file\n";
            return 1;
        }
        // Linting comes first: remarks with a problem leave the old output file in place.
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
        // The flag is recognised in first place only; anywhere later it would be taken for the
        // output directory or a script.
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
    // Compiled scripts wait here until all of them have passed. Nothing is written from inside the
    // loop, so a single bad script leaves the whole output directory unchanged.
    std::vector<std::pair<fs::path, std::string>> compiled;
    for (const std::string& a : args) {
        const fs::path src = a;
        const std::string name = nameOf(src);
        // Recorded before the file is read, so that a script which is unreadable or fails the lint
        // is not also reported as absent from the catalogue.
        names.insert(name);
        std::string text;
        if (!readFile(src, text)) {
            std::cerr << src.string() << ": error: cannot read the file\n";
            ok = false;
            continue;
        }
        // The paths are listed without linting, which lets an unfinished script be looked at.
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
    // Reached after all scripts and the catalogue have been checked, so the user sees every
    // problem at once and the writes below start from a complete set.
    if (!ok) return 1;
    // Stops at the first failed write; files written before it keep their new content. In the
    // check and paths modes the list is empty and the loop does nothing.
    for (const auto& [path, bytes] : compiled)
        if (!writeIfChanged(path, bytes)) {
            std::cerr << path.string() << ": error: cannot write the file\n";
            return 1;
        }
    return 0;
}
