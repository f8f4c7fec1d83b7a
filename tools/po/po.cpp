// SPDX-License-Identifier: GPL-3.0-or-later
#include "po.h"

#include <sstream>

namespace po {

namespace {

// Reads a gettext catalogue line by line into a map keyed by context and msgid, writes the
// template of untranslated entries, and looks texts up for a translator that counts its misses.
// The reader gathers one entry in local strings and stores it only when the next entry begins or
// the text ends. Quoted strings are decoded on the way in and escaped on the way out. Unreadable
// lines are added to the caller's problem list and reading goes on.
bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::string trimmed(const std::string& s) {
    // The carriage return is in the set because getline leaves it at the end of a line in a file
    // with CRLF endings.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The text of one quoted string ("..." with C escapes); false when it is not one.
bool unquote(const std::string& s, std::string& out) {
    // The length is tested first: a lone quote character is both front and back of its string, yet
    // it is no quoted string.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // The character after a backslash must lie before the closing quote. In the four
        // characters "a\" the backslash is at 2, i becomes 3, and 3 + 1 reaches the size, so the
        // string is refused as unclosed.
        if (++i + 1 >= s.size()) return false;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> Catalogue::find(const std::string& context, const std::string& msgid) const {
    // Both parts must match exactly; a text known only under another context is not found.
    auto it = texts.find({context, msgid});
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

Catalogue read(const std::string& text, std::vector<Problem>& problems) {
    Catalogue cat;
    // The entry being read: which of its strings the continuation lines add to.
    std::string context, msgid, msgstr;
    bool hasContext = false, hasId = false, hasStr = false, fuzzy = false;
    std::string* current = nullptr;
    // Stores the gathered entry if it is complete and resets the state either way. The empty msgid
    // is the catalogue's header and is not kept. An entry without msgctxt goes under the empty
    // context, and a later duplicate replaces the earlier translation.
    auto finish = [&] {
        if (hasId && hasStr && !fuzzy && !msgid.empty() && !msgstr.empty())
            cat.texts.insert_or_assign({hasContext ? context : std::string(), msgid}, msgstr);
        context.clear(), msgid.clear(), msgstr.clear();
        hasContext = hasId = hasStr = fuzzy = false;
        current = nullptr;
    };
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        const std::string line = trimmed(raw);
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (startsWith(line, "#,") && line.find("fuzzy") != std::string::npos) {
                // The flag stands above the entry it marks, so an entry already begun is closed
                // first; otherwise the flag would drop that one instead.
                if (hasId) finish();
                fuzzy = true;
            }
            continue;  // comments, references, and entries kept only as history ("#~")
        }
        if (line[0] == '"') {
            std::string more;
            if (!current || !unquote(line, more)) {
                problems.push_back({lineNo, current ? "a string that is not properly quoted" : "a string outside an entry"});
                continue;
            }
            *current += more;
            continue;
        }
        const size_t space = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, space);
        std::string value;
        if (space == std::string::npos || !unquote(trimmed(line.substr(space)), value)) {
            problems.push_back({lineNo, "a line that is neither a keyword with its quoted string nor a comment"});
            current = nullptr;
            continue;
        }
        if (keyword == "msgctxt") {
            // Only a msgid shows that an entry has begun, so a flag read just above this line
            // survives for the entry now opening.
            if (hasId) finish();
            hasContext = true;
            context = value;
            current = &context;
        } else if (keyword == "msgid") {
            if (hasId) {
                // A flag whose entry never got its msgstr passes on to the msgid that takes its
                // place, since finish clears it.
                const bool keepFuzzy = fuzzy && !hasStr;
                finish();
                fuzzy = keepFuzzy;
            }
            hasId = true;
            msgid = value;
            current = &msgid;
        } else if (keyword == "msgid_plural") {
            current = nullptr;  // the asset texts have no plurals; msgstr[0] is taken
        } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
            if (!hasId) {
                problems.push_back({lineNo, "a msgstr without its msgid"});
                current = nullptr;
                continue;
            }
            hasStr = true;
            msgstr = value;
            current = &msgstr;
        } else if (startsWith(keyword, "msgstr[")) {
            current = nullptr;
        } else {
            problems.push_back({lineNo, "an unknown keyword " + keyword});
            current = nullptr;
        }
    }
    // No further keyword follows the last entry to close it.
    finish();
    return cat;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    // Only backslash and quote are escaped: a\b becomes "a\\b", and other characters pass
    // unchanged.
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string writePot(const std::vector<Entry>& entries) {
    std::string out =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: en\\n\"\n\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i) out += "\n";
        out += "#: " + e.reference + "\nmsgctxt " + quoted(e.context) + "\nmsgid " + quoted(e.msgid) +
               "\nmsgstr \"\"\n";
    }
    return out;
}

std::string Translator::operator()(const std::string& context, const std::string& msgid) {
    // Calls are counted, not distinct texts: one untranslated text asked for twice adds two to
    // both counters. The catalogue is held by reference and must outlive the translator.
    ++looked_;
    if (auto t = catalogue_.find(context, msgid)) return *t;
    ++missing_;
    return msgid;
}

}  // namespace po
