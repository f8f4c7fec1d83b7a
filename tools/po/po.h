// SPDX-License-Identifier: GPL-3.0-or-later
// The translation catalogues of the asset tools: reading a gettext .po (the English catalogue the
// build turns the Russian assets into English with) and writing the .pot of the asset texts.
//
// The Russian text is the msgid; each asset text has a context that names its place: a script
// node's words "data1 01", its reply 2 "data1 01.2", closing remark 3 "remarks 3", any walkthrough
// line "walkthrough". The game itself reads only compiled catalogues; this reader serves the build.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace po {

struct Catalogue {
    // By context and msgid: the translation; only entries with a translation that is not marked
    // fuzzy are kept, as gettext uses them.
    std::map<std::pair<std::string, std::string>, std::string> texts;
    std::optional<std::string> find(const std::string& context, const std::string& msgid) const;
};

struct Problem {
    int line = 0;
    std::string message;
};

// Reads the text of a .po file. What cannot be read is reported by line and skipped.
Catalogue read(const std::string& text, std::vector<Problem>& problems);

// One entry of the .pot, as the translators' fragments have it: "#: REF", msgctxt, msgid and an
// empty msgstr, each on one line.
struct Entry {
    std::string reference;  // "assets/dialogues/data1.txt:5"
    std::string context;
    std::string msgid;
};
// The whole .pot: the header, then the entries, a blank line between any two.
std::string writePot(const std::vector<Entry>& entries);
// A text in .po quotes, with its backslashes and quotes escaped.
std::string quoted(const std::string& text);

// Translating one source: every text looked up in the catalogue; a text without a translation
// stays Russian and is counted.
class Translator {
public:
    explicit Translator(const Catalogue& catalogue) : catalogue_(catalogue) {}
    std::string operator()(const std::string& context, const std::string& msgid);
    int missing() const { return missing_; }
    int looked() const { return looked_; }

private:
    const Catalogue& catalogue_;
    int missing_ = 0;
    int looked_ = 0;
};

}  // namespace po
