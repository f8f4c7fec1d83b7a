// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a conversation script: the stored (scrambled) bytes of a script file, searched for the
// node with a given code. A node is four lines: the node line (the code in characters 1-2, the
// other party's words after it) and the three reply lines (the reply's words, an optional "~" for a
// wrong reply, the two-character target code at the end).
//
// The reader works on the whole stored file in memory and never reads outside it: a stored byte 26
// ends the file, a line feed ends a line and a carriage return is dropped wherever it stands. A node
// that is missing, cut off by the end of the file or holding a reply line too short for its code is
// reported back as a fault instead of being waited for.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace conv {

enum class ReadFault {
    None,
    NodeMissing,     // no line of the file begins with the code
    EndsInsideNode,  // the file ends before the node's third reply line begins
    ReplyTooShort,   // a reply line has fewer than the two characters of its code
};

// The plain bytes of one node, in the file's character set.
struct NodeLines {
    std::string nodeLine;                // the whole node line, code included
    std::array<std::string, 3> replies;  // the three reply lines as read
};

struct NodeRead {
    ReadFault fault = ReadFault::None;
    NodeLines node;
};

// Searches the stored file from its start for the first line whose first two characters equal
// `code` (reply lines take part in the search) and reads the node that begins there.
NodeRead readNode(std::string_view stored, std::string_view code);

// One reply line taken apart. The line must hold at least two characters.
struct ReplyLine {
    std::string text;         // the reply's words, without the mark and the code
    bool markedWrong = false; // the "~" stood just before the code
    std::string code;         // the last two characters
};
ReplyLine splitReply(const std::string& line);

// The value of a two-character code read as a decimal integer ("05", "-1", "+7"); false when the
// code is not one.
bool codeValue(std::string_view code, int& value);

// The plain text of a script, scrambled as the game stores it (the scripts' writer and the tests).
std::string scrambleText(std::string_view plain);

}  // namespace conv
