// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/web/web_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "ui/component.h"
#include "ui/decode/complete.h"
#include "ui/design.h"
#include "ui/fit.h"
#include "ui/files.h"
#include "ui/web/page_calls.h"
#include "ui/web/pixels.h"

namespace ui::web {

namespace {

constexpr std::uint32_t kFace = colors::btnFace;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kDarkShadow = 0x404040;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kGrayText = 0x808080;
constexpr std::uint32_t kTrough = 0xE0E0E0;

// A rectangle with the desktop toolkit's conventions: right() and bottom() are the last pixel inside.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w - 1; }
    int bottom() const { return y + h - 1; }
    // Moves each edge by its own amount, so negative values for the last two pull the right and
    // bottom edges in: {0, 0, 100, 20} adjusted by (2, 2, -2, -2) is {2, 2, 96, 16}.
    Rect adjusted(int dx1, int dy1, int dx2, int dy2) const { return {x + dx1, y + dy1, w - dx1 + dx2, h - dy1 + dy2}; }
    Rect translated(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
};

// ---- Fonts ----

struct FontSpec {
    int px = 12;
    bool bold = false;
    bool italic = false;
    bool mono = false;  // the fixed-width face
    bool condensed = false;
    // Both setFont and its table of metrics tell fonts apart by this key. A field added to
    // FontSpec must be added here too, or two different fonts would pass for one.
    auto key() const { return std::tie(px, bold, italic, mono, condensed); }
    bool operator<(const FontSpec& o) const { return key() < o.key(); }
};

struct Metrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};

// The font last handed to the page. Setting it elsewhere than in setFont would leave this record
// stale, and the next setFont could skip a change that is needed.
FontSpec current;
bool fontSet = false;

// Makes f the page's font, calling the page only on a change, and returns its metrics. Equality is
// tested as neither being less than the other. The reference stays good while other fonts are
// added, since a std::map does not move its entries.
const Metrics& setFont(const FontSpec& f) {
    static std::map<FontSpec, Metrics> metrics;
    if (!fontSet || f < current || current < f) {
        page::font(f.px, f.bold, f.italic, f.mono, f.condensed);
        current = f;
        fontSet = true;
    }
    auto it = metrics.find(f);
    if (it == metrics.end()) {
        // Every face of the page (DejaVu Sans, its condensed and fixed-width faces) rises 1901 and
        // falls 483 of its 2048 units; each is rounded to whole pixels, as the desktop's font engine
        // does (12 px: 11 and 3), so that lines stand as far apart as on the desktop. The browser's
        // own figures for the face are the smaller ones of its typographic table.
        const int ascent = (f.px * 1901 + 1024) / 2048;
        // Adding 1024, half the divisor, rounds to the nearest pixel. At 16 px the ascent is 31440
        // / 2048 = 15 and the descent 8752 / 2048 = 4, so lines stand 19 pixels apart.
        const int descent = (f.px * 483 + 1024) / 2048;
        it = metrics.emplace(f, Metrics{ascent, descent}).first;
    }
    return it->second;
}

// The game names its faces as a desktop does ("Sans", "Monospace"); the page has the game's own,
// DejaVu Sans and DejaVu Sans Mono, and a face it does not hold is drawn in DejaVu Sans.
FontSpec specOf(const Font& f) {
    // A size of zero or less is raised to one pixel, so the page is not asked for an empty or
    // negative font.
    return {std::max(1, f.pixelSize), f.bold, f.italic, f.family == "Monospace" || f.family == "monospace", f.condensed};
}

// The page measures in its current font, so f is set first and is still set afterwards; the
// drawing code counts on that.
double widthOf(const FontSpec& f, const std::string& s) {
    setFont(f);
    return page::textWidth(s);
}

// Gives at least one line: an empty text is one empty line, and "a\n" is "a" and an empty line.
// Carriage returns are dropped, so both kinds of line ending give the same result.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == '\n') {
            out.push_back(cur);
            cur.clear();
        } else if (ch == '\t') {
            cur += "        ";
        } else if (ch != '\r') {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

// The lines of a text set in a width: at its line breaks and, when wrapping, between words
// (a word wider than the width keeps a line of its own).
std::vector<std::string> layoutLines(const FontSpec& f, const std::string& s, int width, bool wrap) {
    std::vector<std::string> out;
    for (const std::string& para : splitLines(s)) {
        if (!wrap || widthOf(f, para) <= width) {
            out.push_back(para);
            continue;
        }
        // Words are gathered for as long as the line with the next word still fits. Leading spaces
        // are lost in a wrapped paragraph, because an empty line takes the next word without a
        // space; double spaces inside a line are kept, as an empty word between them.
        std::string line;
        std::size_t i = 0;
        while (i < para.size()) {
            std::size_t sp = para.find(' ', i);
            if (sp == std::string::npos) sp = para.size();
            const std::string word = para.substr(i, sp - i);
            const std::string tryLine = line.empty() ? word : line + " " + word;
            if (!line.empty() && widthOf(f, tryLine) > width) {
                out.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
            // Steps over the space. After the last word sp is the paragraph's size, so i passes
            // the end and the loop stops; the line still being gathered is pushed below.
            i = sp + 1;
        }
        out.push_back(line);
    }
    return out;
}

int widest(const FontSpec& f, const std::vector<std::string>& lines) {
    double w = 0;
    for (const std::string& l : lines) w = std::max(w, widthOf(f, l));
    // Rounded up, so that a text 40.2 pixels wide is not said to fit in 40. No lines at all give
    // 0.
    return int(std::ceil(w));
}

// The window design was laid out for the narrow fonts of its time: a text that does not fit its box
// in the font asked for is set narrower, then a little smaller, rather than cut off (the rule every
// backend follows).
FontSpec fitted(FontSpec f, const std::vector<std::string>& lines, int width) {
    // fitToRoom works on a Font, so the two properties it may change are carried over and back.
    // Each font it tries is measured with the bold, italic and fixed-width settings of f, which
    // stay as they were.
    Font font;
    font.pixelSize = f.px;
    font.condensed = f.condensed;
    const Font fit = fitToRoom(font, width, [&](const Font& tried) {
        FontSpec t = f;
        t.px = tried.pixelSize;
        t.condensed = tried.condensed;
        return widest(t, lines);
    });
    f.px = fit.pixelSize;
    f.condensed = fit.condensed;
    return f;
}

// The edge drawn around outlined letters, on every side.
constexpr int kOutline = 2;

// Left and top are zero and cannot be tested for: they are what remains when no other alignment
// bit is set. If both are given, right wins over centre and bottom over middle.
enum Flags {
    AlignLeft = 0,
    AlignHCenter = 1,
    AlignRight = 2,
    AlignTop = 0,
    AlignVCenter = 4,
    AlignBottom = 8,
    WordWrap = 16,
    Mnemonic = 32,
};
constexpr int AlignCenter = AlignHCenter | AlignVCenter;

// A caption's mnemonic: "&Да" shows "Да" with the first letter underlined; "&&" is a plain "&".
std::string withoutMnemonic(const std::string& s, std::size_t& underlined) {
    // The position is a byte offset into the returned text, or npos if no letter is marked. "A&&B"
    // gives "A&B" with npos; an "&" at the very end has nothing to mark and is kept. With several
    // marks the first one counts.
    underlined = std::string::npos;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && underlined == std::string::npos) underlined = out.size();
        }
        out += s[i];
    }
    return out;
}

// Reads the length from the character's first byte, so at must point to one: "Д" starts with 0xD0
// and takes 2 bytes.
std::size_t utf8CharLength(const std::string& s, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(s[at]);
    return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

void drawTextLines(const FontSpec& f, const Rect& r, int flags, const std::string& s, std::uint32_t color) {
    const Metrics& m = setFont(f);
    std::size_t underlined = std::string::npos;
    const std::string shown = flags & Mnemonic ? withoutMnemonic(s, underlined) : s;
    const std::vector<std::string> lines = layoutLines(f, shown, r.w, flags & WordWrap);
    // The block of lines is placed as a whole: one 14-pixel line centred in a box 20 high starts 3
    // pixels down. A block taller than its box sticks out at the top when set to the bottom, and
    // at both ends when centred; clipping is left to the caller.
    const int total = int(lines.size()) * m.height();
    double y = r.y;
    if (flags & AlignBottom) y = r.y + r.h - total;
    else if (flags & AlignVCenter) y = r.y + (r.h - total) / 2.0;
    for (const std::string& l : lines) {
        const double w = widthOf(f, l);
        double x = r.x;
        if (flags & AlignRight) x = r.x + r.w - w;
        else if (flags & AlignHCenter) x = r.x + (r.w - w) / 2.0;
        // y is the top of the line, while the page sets text on its baseline, hence the ascent.
        page::fillText(l, x, y + m.ascent, color);
        if (underlined != std::string::npos && underlined < l.size()) {
            // Measuring the text before the letter, then up to and including it, gives the
            // underline's two ends. Its full UTF-8 length is taken, as cutting a Cyrillic letter
            // in half would measure a broken character.
            const double from = widthOf(f, l.substr(0, underlined));
            const double to = widthOf(f, l.substr(0, underlined + utf8CharLength(l, underlined)));
            page::shape(false, x + from, y + m.ascent + 1, to - from, 1, true, color, false, 0, 0, false);
            // Cleared once drawn, so that later lines get no underline.
            underlined = std::string::npos;
        }
        y += m.height();
    }
}

void text(const FontSpec& f, const Rect& r, int flags, const std::string& s, std::uint32_t color, bool enabled,
          const std::optional<std::uint32_t>& edge = std::nullopt) {
    // The edge is drawn before the letters, so that they lie on top of it. The four far corners
    // are left out, which rounds the edge and makes 20 copies. Disabled text gets no edge.
    if (edge && enabled) {
        // The letters drawn over and over, shifted up to two pixels every way, make their edge.
        for (int dy = -kOutline; dy <= kOutline; ++dy)
            for (int dx = -kOutline; dx <= kOutline; ++dx)
                if ((dx || dy) && std::abs(dx) + std::abs(dy) < 2 * kOutline)
                    drawTextLines(f, r.translated(dx, dy), flags, s, *edge);
    }
    if (!enabled) {
        // Disabled text looks engraved: a light copy one pixel down and right, then the grey one
        // over it.
        drawTextLines(f, r.translated(1, 1), flags, s, kHighlight);
        drawTextLines(f, r, flags, s, kGrayText);
    } else {
        drawTextLines(f, r, flags, s, color);
    }
}

int alignFlags(TextAlign a) {
    switch (a) {
    case TextAlign::Center: return AlignHCenter;
    case TextAlign::Right: return AlignRight;
    default: return AlignLeft;
    }
}

// ---- Lines and edges ----

std::uint32_t groundOf(const Component& c) { return c.parent ? c.parent->color : c.form.color; }

// A line one game pixel wide along a row or a column, both ends included.
void line(int x1, int y1, int x2, int y2, std::uint32_t c) {
    // The ends may come in either order. (3, 5) to (7, 5) fills 5 by 1 pixels; a slanting line
    // would fill the whole rectangle between its ends.
    const int l = std::min(x1, x2), t = std::min(y1, y2);
    page::fillRect(l, t, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, c);
}

// The right and bottom lines run at x + w and y + h, one pixel beyond right() and bottom(), so the
// frame covers w + 1 by h + 1 pixels. Callers shrink the rectangle by one to stay inside it.
void outline(const Rect& r, std::uint32_t c) {
    const int l = r.x, t = r.y, rt = r.x + r.w, b = r.y + r.h;
    line(l, t, rt, t, c);
    line(l, b, rt, b, c);
    line(l, t, l, b, c);
    line(rt, t, rt, b, c);
}

// Two rings, each a pixel wide, lit from the top left when raised and with light and shadow
// exchanged when sunken. They take two pixels off every side.
void edge3d(const Rect& r, bool raised) {
    const std::uint32_t outerTL = raised ? kHighlight : kShadow;
    const std::uint32_t outerBR = raised ? kDarkShadow : kHighlight;
    const std::uint32_t innerTL = raised ? kFace : kDarkShadow;
    const std::uint32_t innerBR = raised ? kShadow : kFace;
    auto box = [](const Rect& b, std::uint32_t tl, std::uint32_t br) {
        // The top and left lines stop one pixel short, so the top right and bottom left corners
        // belong to the bottom and right colour.
        line(b.x, b.y, b.right() - 1, b.y, tl);
        line(b.x, b.y, b.x, b.bottom() - 1, tl);
        line(b.x, b.bottom(), b.right(), b.bottom(), br);
        line(b.right(), b.y, b.right(), b.bottom(), br);
    };
    box(r, outerTL, outerBR);
    box(r.adjusted(1, 1, -1, -1), innerTL, innerBR);
}

// One ring only. The bottom and right lines are drawn last and so take the corners they share with
// the others.
void edge1(const Rect& r, bool raised) {
    const std::uint32_t tl = raised ? kHighlight : kShadow;
    const std::uint32_t br = raised ? kShadow : kHighlight;
    line(r.x, r.y, r.right(), r.y, tl);
    line(r.x, r.y, r.x, r.bottom(), tl);
    line(r.x, r.bottom(), r.right(), r.bottom(), br);
    line(r.right(), r.y, r.right(), r.bottom(), br);
}

// ---- Components ----

void drawPicture(const Component& c, const PagePicture& img, int dx = 0, int dy = 0, double opacity = 1.0) {
    int x = 0, y = 0;
    // A picture larger than its box gets a negative offset, so its middle shows: 140 pixels in a
    // box of 100 start at -20, and the component's clip cuts off the rest.
    if (c.center) {
        x = (c.width - img.width) / 2;
        y = (c.height - img.height) / 2;
    }
    page::drawPicture(img.number, x + dx, y + dy, opacity);
}

void missingDesign(const Component& c) {
    // The half pixel puts a one-pixel pen in the middle of a pixel row, so the line is sharp; the
    // size is one less so that the far sides stay in the box.
    page::shape(false, 0.5, 0.5, std::max(0, c.width - 1), std::max(0, c.height - 1), false, 0, true, kShadow, 1, true);
}

void paintImage(const Component& c, PagePictures& pics) {
    // A game file that cannot be had leaves the place empty; a design picture that cannot be had
    // is marked with a dashed frame.
    if (!c.hasPicture()) return;
    if (auto img = pics.of(c))
        drawPicture(c, *img);
    else if (c.picture == "design")
        missingDesign(c);
}

}  // namespace

int lineHeight(const Component& c) { return setFont(specOf(c.font)).height(); }

namespace {

// The font a label is drawn in: a label that sizes itself to its text keeps to its room.
FontSpec labelFont(const Component& label) {
    const FontSpec f = specOf(label.font);
    // Without a room to keep to, or without text, the label's own font stands; otherwise it is
    // narrowed until the longest line fits textRoom.
    if (!label.autoSizeText || label.textRoom <= 0 || label.caption().empty()) return f;
    return fitted(f, splitLines(label.caption()), label.textRoom);
}

std::pair<int, int> labelTextSize(const Component& label) {
    // As high as in its own font, as wide as in the font it is drawn in.
    const Metrics& own = setFont(specOf(label.font));
    // The height stays that of the label's own font, so a label does not jump when its text is set
    // smaller. A 16 px label is 19 high; if it is drawn at 12 px, 14 high, and centred, 2.5 pixels
    // stay free above.
    const int lineHeight = own.height();
    if (label.caption().empty()) return {0, lineHeight};
    const FontSpec f = labelFont(label);
    const Metrics& m = setFont(f);
    const std::vector<std::string> lines = splitLines(label.caption());
    // Slanted letters lean out past their measured width, so italics get a sixth of the line
    // height more: 2 pixels at 12 px.
    return {widest(f, lines) + (label.font.italic ? m.height() / 6 : 0), int(lines.size()) * lineHeight};
}

void paintLabel(const Component& c) {
    Rect r{0, 0, c.width, c.height};
    if (c.autoSizeText) {
        // A label that sizes itself is measured afresh here, and its ground is filled to that size
        // instead of its stored box.
        const auto [w, h] = labelTextSize(c);
        r = {0, 0, w, h};
    }
    // The standard face colour counts as no colour of the label's own: the parent's shows instead,
    // or the window's where there is no parent.
    if (!c.transparent) page::fillRect(r.x, r.y, r.w, r.h, c.color == colors::btnFace ? groundOf(c) : c.color);
    if (c.caption().empty()) return;
    FontSpec f = labelFont(c);
    std::optional<std::uint32_t> edge;
    if (c.font.outlined) {
        edge = c.font.outlineColor;
        // Keeps room for the edge inside the box, which is clipped. A label sized to its text is
        // not clipped, so its edge may reach past it.
        if (!c.autoSizeText) r = r.adjusted(kOutline, kOutline, -kOutline, -kOutline);
    }
    int flags = 0;
    if (!c.autoSizeText) {
        flags |= alignFlags(c.textAlign) | (c.alignBottom ? AlignBottom : AlignTop);
        // Wrapped text keeps its font and breaks between words; a single line is narrowed to the
        // width left after any edge.
        if (c.wordWrap)
            flags |= WordWrap;
        else
            f = fitted(f, splitLines(c.caption()), r.w);
    } else if (c.textRoom > 0) {
        // A line set smaller to fit keeps its place on the line it was given.
        flags |= c.alignBottom ? AlignBottom : AlignVCenter;
    }
    text(f, r, flags, c.caption(), c.font.color, c.enabled, edge);
}

void paintButton(const Component& c, bool down) {
    const Rect r{0, 0, c.width, c.height};
    page::fillRect(0, 0, c.width, c.height, kFace);
    // A pressed button is flat, with two plain rings. At 100 by 24 the outer one ends at 99 and
    // 23, the inner one at 98 and 22.
    if (down) {
        outline(r.adjusted(0, 0, -1, -1), kDarkShadow);
        outline(r.adjusted(1, 1, -2, -2), kShadow);
    } else {
        edge3d(r, true);
    }
    // The caption moves one pixel right and down with the press.
    const Rect inner = r.adjusted(2, 2, -2, -2).translated(down ? 1 : 0, down ? 1 : 0);
    std::size_t underlined;
    // Measured without the "&", which takes no room on screen; text() gets the caption as it is
    // and strips the mark itself.
    const FontSpec f = fitted(specOf(c.font), {withoutMnemonic(c.caption(), underlined)}, inner.w);
    text(f, inner, AlignCenter | Mnemonic, c.caption(), c.font.color, c.enabled);
}

void paintSpeedButton(const Component& c, PagePictures& pics, bool down) {
    const Rect r{0, 0, c.width, c.height};
    page::fillRect(0, 0, c.width, c.height, kFace);
    edge3d(r, !down);
    // A picture comes first, then the caption, then the dashed frame for a design picture that
    // could not be had. A disabled button's picture is drawn at 0.4 opacity.
    const auto img = c.hasPicture() ? pics.of(c) : std::nullopt;
    if (img) {
        page::drawPicture(img->number, (c.width - img->width) / 2 + (down ? 1 : 0),
                          (c.height - img->height) / 2 + (down ? 1 : 0), c.enabled ? 1.0 : 0.4);
    } else if (!c.caption().empty()) {
        text(specOf(c.font), r, AlignCenter, c.caption(), c.font.color, c.enabled);
    } else if (c.picture == "design") {
        missingDesign(c);
    }
}

void paintRadio(const Component& c) {
    page::fillRect(0, 0, c.width, c.height, c.color == colors::btnFace ? groundOf(c) : c.color);
    const int d = 12;
    // The ring is 12 pixels across and centred in the height: in a box 17 high it starts at 2. The
    // dot, 4 pixels wide and 4 in from the ring's edge, sits in its middle.
    const int y = (c.height - d) / 2;
    page::shape(true, 0.5, y + 0.5, d - 1, d - 1, true, c.enabled ? kHighlight : kFace, true, kShadow, 1, false);
    page::arc(1.5, y + 1.5, d - 3, d - 3, 45, 180, kDarkShadow);
    if (c.checked) page::shape(true, 4, y + 4, 4, 4, true, c.enabled ? 0x000000 : kGrayText, false, 0, 0, false);
    // The caption starts at 17, the ring and a gap of 5, and is narrowed to the width that
    // remains.
    const Rect tr{d + 5, 0, c.width - d - 5, c.height};
    const FontSpec f = fitted(specOf(c.font), {c.caption()}, tr.w);
    text(f, tr, AlignLeft | AlignVCenter, c.caption(), c.font.color, c.enabled);
}

void paintGroupBox(const Component& c) {
    const Rect r{0, 0, c.width, c.height};
    page::fillRect(0, 0, c.width, c.height, c.color);
    const FontSpec f = specOf(c.font);
    const Metrics& m = setFont(f);
    // The frame's top line runs through the middle of the caption: with 12 px text, 14 high, it
    // lies at 7.
    const int top = m.height() / 2;
    const Rect frame{0, top, c.width - 1, c.height - top - 1};
    // A dark frame and a light one, shifted by one pixel, look like a groove cut into the ground.
    outline(frame.adjusted(0, 0, -1, -1), kShadow);
    outline(frame.adjusted(1, 1, 0, 0), kHighlight);
    if (!c.caption().empty()) {
        const Rect tr{8, 0, int(std::ceil(widthOf(f, c.caption()))) + 4, m.height()};
        // Wipes the frame's line behind the caption, so it must come after the frames and before
        // the text. The strip is 4 pixels wider than the text.
        page::fillRect(tr.x, tr.y, tr.w, tr.h, c.color);
        text(f, tr, AlignCenter, c.caption(), c.font.color, c.enabled);
    }
    (void)r;
}

Rect memoInner(const Component& c) {
    // The area the text may use. The bar is drawn 2 pixels from the right side and this leaves 4
    // besides the bar, so 2 pixels stay free between text and bar.
    return Rect{0, 0, c.width, c.height}.adjusted(4, 3, c.scrollBar ? -4 - kMemoScrollBarWidth : -4, -3);
}

}  // namespace

namespace {

int memoTextHeight(const Component& c) {
    const FontSpec f = specOf(c.font);
    const Metrics& m = setFont(f);
    // Counts the lines as they wrap in the inner width, which the scroll bar makes narrower. An
    // empty text still counts as one line.
    return int(layoutLines(f, c.text(), memoInner(c).w, true).size()) * m.height();
}

}  // namespace

// How many pixels the text can move up: a text 300 high in a view of 94 gives 206, and a text that
// fits gives 0.
int memoScrollRange(const Component& memo) { return std::max(0, memoTextHeight(memo) - memoInner(memo).h); }

std::pair<int, int> memoScrollThumb(const Component& memo) {
    const int trough = memo.height - 4;
    const int range = memoScrollRange(memo);
    const int view = memoInner(memo).h;
    // The thumb is to the trough as the view is to the whole text, but at least 12 pixels. For a
    // memo 100 high with a range of 206, the trough is 96, the view 94 and the thumb 96 * 94 / 300
    // = 30. Range 0 is taken apart, which also keeps the next line from dividing by it.
    const int height = range == 0 ? trough : std::max(12, trough * view / (view + range));
    // Spreads the scroll position over the trough left free by the thumb. In the same memo,
    // scrolled to 103, it is 66 * 103 / 206 = 33, returned as 35 for the 2-pixel edge; at the end
    // the thumb stops at 98, just above the lower edge.
    const int top = range == 0 ? 0 : (trough - height) * std::clamp(memo.scrollTop, 0, range) / range;
    return {2 + top, height};
}

namespace {

void paintScrollBar(const Component& c) {
    const Rect trough{c.width - 2 - kMemoScrollBarWidth, 2, kMemoScrollBarWidth, c.height - 4};
    page::fillRect(trough.x, trough.y, trough.w, trough.h, kTrough);
    // top is already counted from the memo's own upper side, edge included, so it is used as it
    // is.
    const auto [top, height] = memoScrollThumb(c);
    const Rect thumb{trough.x, top, trough.w, height};
    page::fillRect(thumb.x, thumb.y, thumb.w, thumb.h, kFace);
    edge3d(thumb, true);
}

void paintMemo(const Component& c) {
    page::fillRect(0, 0, c.width, c.height, c.color);
    edge3d(Rect{0, 0, c.width, c.height}, false);
    Rect inner = memoInner(c);
    FontSpec f = specOf(c.font);
    if (!c.wordWrap) f = fitted(f, c.lines, inner.w);
    page::save();
    // The clip is set from the inner area before scrolling moves it; set afterwards, it would
    // travel with the text and let it run over the edge.
    page::clip(inner.x, inner.y, inner.w, inner.h);
    if (c.scrollBar) {
        // scrollTop may lie past the end, for instance after the text has become shorter, so it is
        // held to the range here without changing the memo.
        const int scrolled = std::clamp(c.scrollTop, 0, memoScrollRange(c));
        inner = Rect{inner.x, inner.y - scrolled, inner.w, std::max(inner.h, memoTextHeight(c))};
    }
    drawTextLines(f, inner, AlignLeft | AlignTop | (c.wordWrap ? WordWrap : 0), c.text(), c.font.color);
    page::restore();
    // Drawn after restore(), because the bar lies outside the text's clip.
    if (c.scrollBar) paintScrollBar(c);
}

void paintPanel(const Component& c) {
    const Rect r{0, 0, c.width, c.height};
    page::fillRect(0, 0, c.width, c.height, c.color);
    // The edge ends one pixel short, so the last row and column keep the panel's own colour.
    edge1(r.adjusted(0, 0, -1, -1), true);
    if (!c.caption().empty()) text(specOf(c.font), r, AlignCenter, c.caption(), c.font.color, c.enabled);
}

// As on a panel, the last row and column are left out; with no fill, whatever lies beneath shows
// through.
void paintBevel(const Component& c) { edge1(Rect{0, 0, c.width - 1, c.height - 1}, false); }

void paintShape(const Component& c) {
    const double pen = std::max(1, c.penWidth);
    const double half = pen / 2.0;
    double x = 0, y = 0, w = c.width, h = c.height;
    if (c.circle) {
        // The largest circle that fits, in the middle of the box: 60 by 40 gives a circle 40
        // across starting at x = 10.
        const double d = std::min(c.width, c.height);
        x = (c.width - d) / 2;
        y = (c.height - d) / 2;
        w = h = d;
    }
    // The pen runs along the middle of the outline, so the shape is drawn in by half its width: 50
    // wide with a pen of 4 becomes 46 wide starting at 2, and the stroke fills the box to its
    // sides.
    page::shape(c.circle, x + half, y + half, w - pen, h - pen, true, c.color, true, c.penColor, pen, c.penDashed);
}

// Declared ahead because the two call each other: a component paints its children, and each child
// is painted as a component.
void paintSiblings(const std::vector<Component*>& siblings, PagePictures& pics, const PaintState& st);

void paintComponent(const Component& c, PagePictures& pics, const PaintState& st) {
    // An invisible component takes its children with it.
    if (!c.visible) return;
    page::save();
    // From here on, 0, 0 is the component's own corner, and the children's positions count from it
    // too.
    page::translate(c.left, c.top);
    // A label that sizes itself to its text is as large as its text; everything else keeps to its box.
    if (!(c.kind == Kind::Label && c.autoSizeText)) page::clip(0, 0, c.width, c.height);
    const bool down = st.pressed == &c;
    switch (c.kind) {
    case Kind::Image: paintImage(c, pics); break;
    case Kind::Label: paintLabel(c); break;
    case Kind::Button: paintButton(c, down); break;
    case Kind::SpeedButton: paintSpeedButton(c, pics, down); break;
    case Kind::RadioButton: paintRadio(c); break;
    case Kind::Memo: paintMemo(c); break;
    case Kind::Panel: paintPanel(c); break;
    case Kind::Shape: paintShape(c); break;
    case Kind::Bevel: paintBevel(c); break;
    case Kind::GroupBox: paintGroupBox(c); break;
    }
    // Children come after their parent's own picture, so they lie on it, and before restore(), so
    // they share its origin and clip.
    paintSiblings(c.children, pics, st);
    page::restore();
}

// True when a picture higher in the stack hides the whole of what order[i] would draw.
bool hiddenAbove(const std::vector<Component*>& order, std::size_t i, PagePictures& pics) {
    const Component& c = *order[i];
    // Such a label is drawn as large as its text, so its stored box does not tell what would have
    // to be covered.
    if (c.kind == Kind::Label && c.autoSizeText) return false;
    if (c.width <= 0 || c.height <= 0) return false;
    for (std::size_t j = i + 1; j < order.size(); ++j) {
        const Component& s = *order[j];
        if (!s.visible || s.kind != Kind::Image || !s.hasPicture()) continue;
        const auto img = pics.of(s);
        // A picture with see-through pixels, or one that could not be decoded, hides nothing.
        if (!img || !img->opaque) continue;
        int x = s.left, y = s.top;
        if (s.center) {
            x += (s.width - img->width) / 2;
            y += (s.height - img->height) / 2;
        }
        // What the picture really covers is the part of it inside its component's box. A picture
        // 180 wide centred in a box 200 wide covers 10 to 190, so something starting at 5 is still
        // drawn.
        const int l = std::max(x, s.left), t = std::max(y, s.top);
        const int r = std::min(x + img->width, s.left + s.width), b = std::min(y + img->height, s.top + s.height);
        // One picture must cover everything; two that do so together are not added up, and the
        // component is then painted needlessly but correctly. Its children are skipped with it,
        // which is right because they are clipped to this same box.
        if (l <= c.left && t <= c.top && r >= c.left + c.width && b >= c.top + c.height) return true;
    }
    return false;
}

void paintSiblings(const std::vector<Component*>& siblings, PagePictures& pics, const PaintState& st) {
    // Runs from the bottom of the stack to the top: later ones paint over earlier ones, and
    // hiddenAbove looks for covers at the higher indices.
    const std::vector<Component*> order = Form::paintOrder(siblings);
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->visible && !hiddenAbove(order, i, pics)) paintComponent(*order[i], pics, st);
}

std::optional<PagePicture> handOver(std::optional<RgbaPicture> px, int& next) {
    // A picture that failed to decode uses up no number. For a good one the page gets the pixels,
    // and what stays here is the number, size and opacity; the pixels are freed when px goes out
    // of scope.
    if (!px) return std::nullopt;
    PagePicture p{next++, px->width, px->height, px->opaque()};
    page::picture(p.number, p.width, p.height, px->rgba.data());
    return p;
}

}  // namespace

std::optional<PagePicture> PagePictures::file(const std::string& gameFile) {
    // The name as the game spells it finds the picture at once; the first time, the file is found
    // in the game folder (a search of its folders, each name matched without regard to case).
    if (auto named = byName_.find(gameFile); named != byName_.end()) return named->second;
    auto path = files_.resolve(gameFile);
    // The miss is remembered too, so a file added later under this name would not be noticed.
    if (!path) return byName_[gameFile] = std::nullopt;
    // Decoded pictures are kept by resolved path, so two spellings that lead to the same file
    // share one picture and one number.
    const std::string key = path->string();
    auto it = files_decoded_.find(key);
    if (it == files_decoded_.end()) {
        const auto bytes = files_.read(gameFile);
        // A file cut short is no picture, as on the desktop.
        const bool whole = bytes && pictureComplete(*bytes);
        // A failure is stored like a success, so a damaged file is read and decoded once, not at
        // every repaint.
        it = files_decoded_.emplace(key, handOver(whole ? decodePixels(*bytes) : std::nullopt, next_)).first;
    }
    return byName_[gameFile] = it->second;
}

std::optional<PagePicture> PagePictures::design(const std::string& name) {
    auto it = design_.find(name);
    if (it == design_.end()) {
        // The language folder is looked at on the first request and the result is kept under the
        // name alone, so the language has to be chosen before any design picture is asked for.
        const DesignPicture* d = findDesignPicture(name, languageFolder());
        it = design_.emplace(name, handOver(d ? designPixels(*d) : std::nullopt, next_)).first;
    }
    return it->second;
}

std::optional<PagePicture> PagePictures::of(const Component& c) {
    if (c.picture.empty()) return std::nullopt;
    // The word "design" stands in place of a file name and sends the search to the pictures built
    // into the window design.
    if (c.picture == "design") return c.designPicture.empty() ? std::nullopt : design(c.designPicture);
    return file(c.picture);
}

void paintForm(const Form& form, PagePictures& pictures, const PaintState& state) {
    page::save();
    // Clips to the client area first, since components may reach beyond it; then the ground is
    // filled and the stack painted over it.
    page::clip(0, 0, form.clientWidth, form.clientHeight);
    page::fillRect(0, 0, form.clientWidth, form.clientHeight, form.color);
    paintSiblings(form.stack, pictures, state);
    page::restore();
}

}  // namespace ui::web
