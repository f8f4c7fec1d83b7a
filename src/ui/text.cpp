// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace ui {

namespace {

// A converter opened once per thread and direction, set back to its first state before each use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)), fromUtf8_(std::string(from) == "UTF-8") {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string operator()(const std::string& in) {
        if (!ok()) return in;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        std::vector<char> buf(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buf.data();
            size_t dstLeft = buf.size();
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf.data(), size_t(dst - buf.data()));
            if (r == size_t(-1)) {
                if (errno == E2BIG) continue;
                // A byte or character the other side cannot hold: skip one input character.
                out += '?';
                size_t skip = 1;
                if (fromUtf8_)
                    while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
                src += skip;
                srcLeft -= skip;
            }
        }
        return out;
    }

private:
    iconv_t cd_;
    bool fromUtf8_;
};

// Windows-1251 holds one character in each byte: the UTF-8 of all 256, worked out once by the
// system's converter ("?" for a byte that stands for no character).
struct Cp1251Table {
    struct Char {
        char bytes[4];
        unsigned char length;
        char unused[3];  // eight bytes to a character, so that each is found with one shift
    };
    std::array<Char, 256> utf8{};
    bool ok = false;
    size_t longest = 1;  // bytes of the longest character
    Cp1251Table() {
        Converter from("UTF-8", "CP1251");
        ok = from.ok();
        for (int b = 0; b < 256; ++b) {
            const char byte[1] = {char(b)};
            const std::string s = from(std::string(byte, 1));
            Char& c = utf8[size_t(b)];
            if (s.empty() || s.size() > sizeof c.bytes) {
                c.bytes[0] = '?';
                c.length = 1;
                continue;
            }
            c.length = static_cast<unsigned char>(s.size());
            std::copy(s.begin(), s.end(), c.bytes);
            longest = std::max(longest, size_t(c.length));
        }
    }
};

}  // namespace

std::string fromCp1251(const std::string& bytes) {
    static const Cp1251Table table;
    if (!table.ok) return bytes;
    // Each character's four bytes are copied whole and only its own length is kept: room for the
    // longest character, and for the unused bytes of the last one.
    std::string out(bytes.size() * table.longest + sizeof(Cp1251Table::Char::bytes), '\0');
    char* at = out.data();
    for (unsigned char b : bytes) {
        const Cp1251Table::Char& c = table.utf8[b];
        std::memcpy(at, c.bytes, sizeof c.bytes);
        at += c.length;
    }
    out.resize(size_t(at - out.data()));
    return out;
}

std::string toCp1251(const std::string& utf8) {
    thread_local Converter to("CP1251", "UTF-8");
    return to(utf8);
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string utf8Left(const std::string& s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

}  // namespace ui
