// SPDX-License-Identifier: GPL-3.0-or-later
// walkplay: turns the walkthrough the hidden options window pages through ("data\datas.dat") into a
// scenario for druven-replay, so that the walkthrough is played exactly as a player reads it.
//
//     walkplay [--catalogue CATALOGUE.po] DATAS.dat PLAY.walk OUT.scn
//
// With a catalogue (the English one, for the English walkthrough), the texts in quotes that the
// play file itself checks (in its `expect` lines and its `@named` directives) are the game's texts
// in that language: each is taken from the catalogue, where it has it. The directives take theirs
// from the pages, which are already in the walkthrough's language.
//
// The pages are read with the game's own walkthrough reader. From each page two lists are taken:
//   - the replies: every line that is nothing but one text in double quotes, in order, grouped in
//     blocks of consecutive such lines;
//   - the named texts: every other text in double quotes on the page, in order (what the player
//     hears, the verbs the page names, the answers it tells the player to give).
// PLAY.walk holds what prose cannot tell a machine: the clicks, waits and rigged draws, as scenario
// lines copied as they are, and between them directives that take the next item of the page:
//   @page N        page N begins (pages come in order 1..5; every item of the page before must be used)
//   @replies       the next block of replies: `reply "TEXT"` for each, chosen by its text on screen
//   @says          the next named text: `expect logged "TEXT"` (a status line, a box, a line said)
//   @verb NAME     the next named text is the hint of the verb button NAME: checked, then pressed
//   @named "TEXT"  the next named text must read TEXT; nothing is played for it (a word this road
//                  does not show, such as the answer to a box or a ticket the draws avoid)
// Any mismatch (an item missing, left over, or a different text) is an error: the walkthrough and
// the play file have drifted apart.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "po.h"
#include "side/hidden_options.h"
#include "ui/text.h"

namespace {

constexpr int kPages = 5;

struct Page {
    std::vector<std::vector<std::string>> replies;  // blocks
    std::vector<std::string> named;
    size_t nextBlock = 0, nextNamed = 0;
};

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> quotes(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = line.find('"', at)) != std::string::npos) {
        const size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        out.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return out;
}

Page readPage(const std::vector<std::string>& lines) {
    Page p;
    bool inBlock = false;
    for (const std::string& raw : lines) {
        const std::string line = trim(raw);
        const auto q = quotes(line);
        if (q.size() == 1 && line == "\"" + q[0] + "\"") {
            if (!inBlock) p.replies.emplace_back();
            p.replies.back().push_back(q[0]);
            inBlock = true;
            continue;
        }
        inBlock = false;
        for (const std::string& t : q) p.named.push_back(t);
    }
    return p;
}

// A text the game shows, in the catalogue's language: the game's texts have no context; one the
// game fills in ("Сдал на %s" and the mark) is translated by the text it was filled in from, with
// the same filling. Without a translation, the text as it is.
std::string gameText(const std::string& text, const po::Catalogue& cat) {
    if (auto t = cat.find("", text)) return *t;
    for (const auto& [key, value] : cat.texts) {
        const std::string& id = key.second;
        const size_t at = id.find("%s");
        if (!key.first.empty() || at == std::string::npos || id.find("%s", at + 2) != std::string::npos) continue;
        const std::string before = id.substr(0, at), after = id.substr(at + 2);
        if (text.size() < before.size() + after.size() || text.compare(0, before.size(), before) != 0 ||
            text.compare(text.size() - after.size(), after.size(), after) != 0)
            continue;
        const std::string filling = text.substr(before.size(), text.size() - before.size() - after.size());
        std::string out = value;
        if (const size_t to = out.find("%s"); to != std::string::npos) out.replace(to, 2, filling);
        return out;
    }
    return text;
}

// The line with each text in quotes replaced by the game's text in the catalogue's language.
std::string translated(const std::string& line, const po::Catalogue& cat) {
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t open = line.find('"', at);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) return out + line.substr(at);
        const std::string text = line.substr(open + 1, close - open - 1);
        out += line.substr(at, open + 1 - at) + gameText(text, cat) + "\"";
        at = close + 1;
    }
}

std::string scnText(const std::string& t) {
    std::string out = "\"";
    for (char c : t) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    po::Catalogue catalogue;
    if (argc == 6 && std::string(argv[1]) == "--catalogue") {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<po::Problem> problems;
        catalogue = po::read(text.str(), problems);
        if (!in || !problems.empty()) {
            std::cerr << argv[2] << ": cannot be read as a catalogue\n";
            return 1;
        }
        argv += 2;
        argc -= 2;
    }
    if (argc != 4) {
        std::cerr << "usage: walkplay [--catalogue CATALOGUE.po] DATAS.dat PLAY.walk OUT.scn\n";
        return 2;
    }
    std::ifstream data(argv[1], std::ios::binary);
    if (!data) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::stringstream stored;
    stored << data.rdbuf();

    int mark = 1;
    std::string converted;
    for (const std::string& line : TForm4::convertWalkthrough(stored.str(), mark)) converted += line + "\r\n";
    std::vector<Page> pages;
    for (int n = 1; n <= kPages; ++n) {
        std::vector<std::string> lines;
        for (const std::string& l : TForm4::pageLines(converted, std::to_string(n))) lines.push_back(ui::fromCp1251(l));
        if (lines.empty()) {
            std::cerr << argv[1] << ": page " << n << " is missing\n";
            return 1;
        }
        pages.push_back(readPage(lines));
    }

    std::ifstream play(argv[2]);
    if (!play) {
        std::cerr << argv[2] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream out;
    out << "# Made by walkplay from " << argv[1] << " and " << argv[2] << ": do not edit.\n";
    int page = 0, lineNo = 0;
    auto fail = [&](const std::string& what) {
        std::cerr << argv[2] << ":" << lineNo << ": " << what << "\n";
        return 1;
    };
    auto finished = [&](int n) -> std::string {
        if (n < 1) return {};
        const Page& p = pages[size_t(n - 1)];
        if (p.nextBlock < p.replies.size())
            return "page " + std::to_string(n) + " has replies the play does not choose: \"" + p.replies[p.nextBlock][0] + "\"";
        if (p.nextNamed < p.named.size())
            return "page " + std::to_string(n) + " names \"" + p.named[p.nextNamed] + "\", which the play does not use";
        return {};
    };
    for (std::string line; std::getline(play, line);) {
        ++lineNo;
        if (trim(line).rfind("expect ", 0) == 0 || trim(line).rfind("@named", 0) == 0) line = translated(line, catalogue);
        const std::string t = trim(line);
        if (t.empty() || t[0] != '@') {
            out << line << "\n";
            continue;
        }
        std::istringstream words(t);
        std::string directive;
        words >> directive;
        if (directive == "@page") {
            int n = 0;
            words >> n;
            if (n != page + 1) return fail("pages come in order: expected page " + std::to_string(page + 1));
            if (std::string e = finished(page); !e.empty()) return fail(e);
            page = n;
            if (page > kPages) return fail("the walkthrough has only " + std::to_string(kPages) + " pages");
            out << "# ---- page " << page << " of the walkthrough ----\n";
            continue;
        }
        if (page == 0) return fail("a directive before @page 1");
        Page& p = pages[size_t(page - 1)];
        if (directive == "@replies") {
            if (p.nextBlock >= p.replies.size()) return fail("page " + std::to_string(page) + " has no more replies");
            for (const std::string& r : p.replies[p.nextBlock++]) out << "reply " << scnText(r) << "\n";
            continue;
        }
        if (directive != "@says" && directive != "@verb" && directive != "@named") return fail("unknown directive " + directive);
        if (p.nextNamed >= p.named.size()) return fail("page " + std::to_string(page) + " names nothing more");
        const std::string& named = p.named[p.nextNamed++];
        if (directive == "@says") {
            out << "expect logged " << scnText(named) << "\n";
        } else if (directive == "@verb") {
            std::string button;
            words >> button;
            if (button.empty()) return fail("@verb needs the verb button's name");
            out << "expect hint " << button << " " << scnText(named) << "\npress " << button << "\n";
        } else {
            const auto q = quotes(t);
            if (q.size() != 1) return fail("@named needs the text in quotes");
            if (q[0] != named) return fail("the page names \"" + named + "\" here, not \"" + q[0] + "\"");
        }
    }
    if (page != kPages) return fail("the play ends before page " + std::to_string(kPages));
    if (std::string e = finished(page); !e.empty()) return fail(e);

    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
