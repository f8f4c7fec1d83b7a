// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversations/script_reader.h"

#include <algorithm>

#include "conversations/scramble.h"

namespace conv {

namespace {

// Reads one line from `pos`: unscrambles each byte, drops carriage returns, stops after the line
// feed or at the end of the data (readNode cuts them where the file ends, before a stored byte
// 26). Returns true when the line ended with a line feed.
bool readLine(std::string_view stored, size_t& pos, std::string& line) {
    const char storedLineFeed = static_cast<char>(scrambleByte('\n'));
    const char storedReturn = static_cast<char>(scrambleByte('\r'));
    const size_t end = std::min(stored.find(storedLineFeed, pos), stored.size());
    // Written in place, each byte in turn, a carriage return written and then written over.
    line.resize(end - pos);
    char* out = line.data();
    for (size_t i = pos; i < end; ++i) {
        *out = static_cast<char>(unscrambleByte(static_cast<unsigned char>(stored[i])));
        out += stored[i] != storedReturn;
    }
    line.resize(size_t(out - line.data()));
    const bool ended = end < stored.size() && stored[end] == storedLineFeed;
    pos = ended ? end + 1 : end;
    return ended;
}

bool atEnd(std::string_view stored, size_t pos) {
    return pos >= stored.size() || static_cast<unsigned char>(stored[pos]) == kEndOfFile;
}

// Whether the line that begins at `pos` begins with the two plain characters of `code` (a carriage
// return, dropped wherever it stands, is skipped); only the bytes needed are looked at.
bool lineStartsWith(std::string_view stored, size_t pos, std::string_view code) {
    size_t matched = 0;
    while (matched < 2 && pos < stored.size()) {
        const unsigned char raw = static_cast<unsigned char>(stored[pos++]);
        if (raw == kEndOfFile) return false;
        const unsigned char plain = unscrambleByte(raw);
        if (plain == '\n') return false;
        if (plain == '\r') continue;
        if (static_cast<char>(plain) != code[matched]) return false;
        ++matched;
    }
    return matched == 2;
}

// Moves `pos` past the line that begins there (after its line feed, or to the end of the data).
// The data end where the file does: readNode cuts them before a stored byte 26.
void skipLine(std::string_view stored, size_t& pos) {
    const size_t lineFeed = stored.find(static_cast<char>(scrambleByte('\n')), pos);
    pos = lineFeed == std::string_view::npos ? stored.size() : lineFeed + 1;
}

}  // namespace

NodeRead readNode(std::string_view stored, std::string_view code) {
    NodeRead out;
    // A stored byte 26 ends the file: nothing after it is looked at.
    stored = stored.substr(0, stored.find(static_cast<char>(kEndOfFile)));
    size_t pos = 0;
    while (true) {
        if (atEnd(stored, pos)) {
            out.fault = ReadFault::NodeMissing;
            return out;
        }
        if (code.size() == 2 && lineStartsWith(stored, pos, code)) {
            const bool ended = readLine(stored, pos, out.node.nodeLine);
            if (!ended) {
                out.fault = ReadFault::EndsInsideNode;
                return out;
            }
            break;
        }
        skipLine(stored, pos);
    }
    for (int i = 0; i < 3; ++i) {
        // The first two reply lines must end with a line feed; the third may end with the file.
        if (atEnd(stored, pos)) {
            out.fault = ReadFault::EndsInsideNode;
            return out;
        }
        const bool ended = readLine(stored, pos, out.node.replies[i]);
        if (!ended && i < 2) {
            out.fault = ReadFault::EndsInsideNode;
            return out;
        }
    }
    for (const std::string& reply : out.node.replies)
        if (reply.size() < 2) {
            out.fault = ReadFault::ReplyTooShort;
            return out;
        }
    return out;
}

ReplyLine splitReply(const std::string& line) {
    ReplyLine r;
    if (line.size() < 2) return r;
    r.code = line.substr(line.size() - 2);
    size_t textLength = line.size() - 2;
    if (textLength >= 1 && line[textLength - 1] == '~') {
        r.markedWrong = true;
        --textLength;
    }
    r.text = line.substr(0, textLength);
    return r;
}

bool codeValue(std::string_view code, int& value) {
    if (code.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (code[0] == '-' || code[0] == '+') {
        negative = code[0] == '-';
        i = 1;
    }
    if (i >= code.size()) return false;
    int v = 0;
    for (; i < code.size(); ++i) {
        if (code[i] < '0' || code[i] > '9') return false;
        v = v * 10 + (code[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

std::string scrambleText(std::string_view plain) {
    std::string out;
    out.reserve(plain.size());
    for (char c : plain) out.push_back(static_cast<char>(scrambleByte(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace conv
