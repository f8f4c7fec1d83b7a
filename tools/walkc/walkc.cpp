// SPDX-License-Identifier: GPL-3.0-or-later
// walkc: compiles the walkthrough source (UTF-8 text, pages separated by lines holding only "~")
// into the scrambled Windows-1251 "data\datas.dat" the hidden options window pages through.
// It is also the walkthrough's linter: it refuses a text the game could not page as written.
//
//     walkc SOURCE.txt OUTPUT.dat
//     walkc pot SOURCE.txt OUTPUT.pot                  the lines to translate, context "walkthrough"
//     walkc translate CATALOGUE.po SOURCE.txt OUTPUT.txt  the walkthrough with every line translated
//
// Each distinct line but the page marks is one text to translate; a line the catalogue does not
// translate stays as it is, with a warning.
#include <fstream>
#include <set>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "po.h"
#include "side/walk_scramble.h"
#include "ui/text.h"

namespace {

constexpr int kPages = 5;

int fail(const std::string& source, size_t line, const std::string& what) {
    std::cerr << source << ":" << line << ": " << what << "\n";
    return 1;
}

bool readLines(const std::string& source, std::vector<std::string>& lines) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << source << ": cannot be read\n";
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

bool translatable(const std::string& line) { return !line.empty() && line != "~"; }

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) std::cerr << path << ": cannot be written\n";
    return bool(file);
}

int pot(const std::string& source, const std::string& output) {
    std::vector<std::string> lines;
    if (!readLines(source, lines)) return 1;
    std::vector<po::Entry> entries;
    std::set<std::string> seen;
    for (size_t i = 0; i < lines.size(); ++i)
        if (translatable(lines[i]) && seen.insert(lines[i]).second)
            entries.push_back({"assets/walkthrough/walkthrough.txt:" + std::to_string(i + 1), "walkthrough", lines[i]});
    return writeFile(output, po::writePot(entries)) ? 0 : 1;
}

int translate(const std::string& catalogue, const std::string& source, const std::string& output) {
    std::ifstream in(catalogue, std::ios::binary);
    if (!in) {
        std::cerr << catalogue << ": cannot be read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<po::Problem> problems;
    const po::Catalogue cat = po::read(text.str(), problems);
    for (const auto& p : problems) std::cerr << catalogue << ":" << p.line << ": " << p.message << "\n";
    std::vector<std::string> lines;
    if (!problems.empty() || !readLines(source, lines)) return 1;
    po::Translator tr(cat);
    std::string out;
    for (const std::string& l : lines) out += (translatable(l) ? tr("walkthrough", l) : l) + "\n";
    if (tr.missing())
        std::cerr << source << ": warning: " << tr.missing() << " of " << tr.looked()
                  << " lines have no translation; they stay as they are\n";
    return writeFile(output, out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "pot") return pot(args[1], args[2]);
    if (args.size() == 4 && args[0] == "translate") return translate(args[1], args[2], args[3]);
    if (args.size() != 2) {
        std::cerr << "usage: walkc SOURCE.txt OUTPUT.dat\n"
                     "       walkc pot SOURCE.txt OUTPUT.pot\n"
                     "       walkc translate CATALOGUE.po SOURCE.txt OUTPUT.txt\n";
        return 2;
    }
    const std::string source = args[0];
    std::vector<std::string> lines;
    if (!readLines(source, lines)) return 1;

    int separators = 0;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        const size_t n = i + 1;
        if (text == "~") {
            ++separators;
        } else if (separators > 0) {
            // Inside a page a line of one character would end the page early, and a line that is
            // only a page number would be taken for that page's start.
            if (ui::utf8Length(text) == 1) return fail(source, n, "a line of one character ends its page early");
            for (int p = 1; p <= kPages; ++p)
                if (text == std::to_string(p)) return fail(source, n, "a line holding only a page number");
        }
        const std::string plain = ui::toCp1251(text);
        if (ui::fromCp1251(plain) != text) return fail(source, n, "a character Windows-1251 cannot hold");
        for (unsigned char c : plain) {
            auto stored = walk::scrambleByte(c);
            if (!stored) return fail(source, n, "the character " + ui::fromCp1251(std::string(1, char(c))) +
                                                    " cannot be stored in the walkthrough");
            out += static_cast<char>(*stored);
        }
        out += "\r\n";
    }
    if (separators != kPages) return fail(source, lines.size(), "the walkthrough needs exactly 5 pages, each after a line \"~\"");

    return writeFile(args[1], out) ? 0 : 1;
}
