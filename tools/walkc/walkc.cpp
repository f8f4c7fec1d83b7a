// SPDX-License-Identifier: GPL-3.0-or-later
// walkc: compiles the walkthrough source (UTF-8 text, pages separated by lines holding only "~")
// into the scrambled Windows-1251 "data\datas.dat" the hidden options window pages through.
// It is also the walkthrough's linter: it refuses a text the game could not page as written.
//
//     walkc SOURCE.txt OUTPUT.dat
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "side/walk_scramble.h"
#include "ui/text.h"

namespace {

constexpr int kPages = 5;

int fail(const std::string& source, size_t line, const std::string& what) {
    std::cerr << source << ":" << line << ": " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: walkc SOURCE.txt OUTPUT.dat\n";
        return 2;
    }
    const std::string source = argv[1];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << source << ": cannot be read\n";
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }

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

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
