// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversations/script_reader.h"

#include "conversations/scramble.h"

namespace conv {

namespace {

// Reads one line from `pos`: unscrambles each byte, drops carriage returns, stops after the line
// feed or at the end of the file (the end of the data or a stored byte 26). Returns true when the
// line ended with a line feed.
bool readLine(std::string_view stored, size_t& pos, std::string& line) {
    line.clear();
    const char storedLineFeed = static_cast<char>(scrambleByte('\n'));
    const char storedReturn = static_cast<char>(scrambleByte('\r'));
    const char storedEnd = static_cast<char>(kEndOfFile);
    size_t end = pos;
    while (end < stored.size() && stored[end] != storedLineFeed && stored[end] != storedEnd) ++end;
    line.reserve(end - pos);
    for (size_t i = pos; i < end; ++i)
        if (stored[i] != storedReturn)
            line.push_back(static_cast<char>(unscrambleByte(static_cast<unsigned char>(stored[i]))));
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

// Moves `pos` past the line that begins there (after its line feed, or to the end of the file).
void skipLine(std::string_view stored, size_t& pos) {
    const char storedLineFeed = static_cast<char>(scrambleByte('\n'));
    constexpr char storedEnd = static_cast<char>(kEndOfFile);
    while (pos < stored.size()) {
        const char raw = stored[pos];
        if (raw == storedEnd) return;
        ++pos;
        if (raw == storedLineFeed) return;
    }
}

}  // namespace

NodeRead readNode(std::string_view stored, std::string_view code) {
    NodeRead out;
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
