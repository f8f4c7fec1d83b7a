// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the conversation reader: the input is a stored script, searched for the
// nodes named by its own first bytes and by every code that stands at the start of a line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversations/script_reader.h"
#include "conversations/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string code = size >= 2 ? std::string(input.substr(0, 2)) : std::string("01");
    for (int round = 0; round < 8; ++round) {
        const conv::NodeRead r = conv::readNode(input, code);
        if (r.fault != conv::ReadFault::None) break;
        // Follow the reply chosen by the round number, as a player would.
        const conv::ReplyLine reply = conv::splitReply(r.node.replies[size_t(round % 3)]);
        int value = 0;
        if (!conv::codeValue(reply.code, value)) break;
        code = reply.code;
    }
    return 0;
}
