// SPDX-License-Identifier: GPL-3.0-or-later
// musicc: writes a General MIDI file from a score in the game's music notation.
//
//   musicc input.score output.mid
//
// The notation (see assets/music/README.md for the full description):
//
//   title Corridors            name written into the file
//   length 57800               the track lasts exactly this many milliseconds; the tempo is
//                              worked out from it (the game restarts the track at that period)
//   meter 4/4                  bar length; every "|" is checked against it
//   unit 1/8                   default note length of melodic lines
//   step 1/16                  length of one character in a drum row
//   swing 0.58                 share of each quarter given to its first eighth (0.5 = straight)
//   key _B _E                  pitches flattened/sharpened unless a note says otherwise
//
//   voice lead program=clarinet channel=1 volume=100 pan=64 reverb=40 chorus=0
//              gate=0.9 level=mf humanize=3 transpose=0
//   kit drums channel=10 volume=90 ...
//
//   section A tempo=1.0 swing=0.5 unit=1/8 step=1/16 meter=4/4
//   key _B                     (key of this section only)
//   lead: !mf c2 A c f2 e d | ...        melodic line (ABC-like pitches and lengths)
//   lead 1/16: ...                       the same with another unit for this line
//   hat:  x.x.x.x.x.x.x.x. |             drum row: X accent, x hit, o soft, . nothing
//
//   form intro A A B A         the order the sections are played in
//
// Errors name the score file and line and make the tool fail, so a broken score never becomes a
// file the game would play.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times in the score and in the output are counted in these ticks from the first parse to the
// written deltas. 480 divides evenly by powers of two up to 32 and by 3, so an eighth is 240
// ticks, a sixteenth 120 and a triplet eighth 160, with no rounding.
constexpr long kPpq = 480;          // ticks per quarter note
constexpr long kWhole = 4 * kPpq;   // ticks per whole note

struct ScoreError : std::runtime_error {
    int line;
    ScoreError(int l, const std::string& m) : std::runtime_error(m), line(l) {}
};

// Being noreturn, it lets a function such as programNumber end in a call to fail without a return
// value after it.
[[noreturn]] void fail(int line, const std::string& msg) { throw ScoreError(line, msg); }

// ---- General MIDI names ----

const char* const kPrograms[128] = {
    "acoustic-grand-piano", "bright-acoustic-piano", "electric-grand-piano", "honky-tonk-piano",
    "electric-piano-1", "electric-piano-2", "harpsichord", "clavinet",
    "celesta", "glockenspiel", "music-box", "vibraphone",
    "marimba", "xylophone", "tubular-bells", "dulcimer",
    "drawbar-organ", "percussive-organ", "rock-organ", "church-organ",
    "reed-organ", "accordion", "harmonica", "tango-accordion",
    "nylon-guitar", "steel-guitar", "jazz-guitar", "clean-guitar",
    "muted-guitar", "overdriven-guitar", "distortion-guitar", "guitar-harmonics",
    "acoustic-bass", "finger-bass", "pick-bass", "fretless-bass",
    "slap-bass-1", "slap-bass-2", "synth-bass-1", "synth-bass-2",
    "violin", "viola", "cello", "contrabass",
    "tremolo-strings", "pizzicato-strings", "orchestral-harp", "timpani",
    "string-ensemble-1", "string-ensemble-2", "synth-strings-1", "synth-strings-2",
    "choir-aahs", "voice-oohs", "synth-voice", "orchestra-hit",
    "trumpet", "trombone", "tuba", "muted-trumpet",
    "french-horn", "brass-section", "synth-brass-1", "synth-brass-2",
    "soprano-sax", "alto-sax", "tenor-sax", "baritone-sax",
    "oboe", "english-horn", "bassoon", "clarinet",
    "piccolo", "flute", "recorder", "pan-flute",
    "blown-bottle", "shakuhachi", "whistle", "ocarina",
    "square-lead", "sawtooth-lead", "calliope-lead", "chiff-lead",
    "charang-lead", "voice-lead", "fifths-lead", "bass-lead",
    "new-age-pad", "warm-pad", "polysynth-pad", "choir-pad",
    "bowed-pad", "metallic-pad", "halo-pad", "sweep-pad",
    "rain", "soundtrack", "crystal", "atmosphere",
    "brightness", "goblins", "echoes", "sci-fi",
    "sitar", "banjo", "shamisen", "koto",
    "kalimba", "bagpipe", "fiddle", "shanai",
    "tinkle-bell", "agogo", "steel-drums", "woodblock",
    "taiko-drum", "melodic-tom", "synth-drum", "reverse-cymbal",
    "guitar-fret-noise", "breath-noise", "seashore", "bird-tweet",
    "telephone-ring", "helicopter", "applause", "gunshot",
};

// Maps a drum's name to its General MIDI percussion key. The names double as row labels in a
// section, which is why parseVoice refuses to let a voice take one of them.
const std::map<std::string, int> kDrums = {
    {"kick2", 35}, {"kick", 36}, {"rim", 37}, {"snare", 38}, {"clap", 39}, {"snare2", 40},
    {"floortom", 41}, {"hat", 42}, {"floortom2", 43}, {"pedalhat", 44}, {"lowtom", 45},
    {"openhat", 46}, {"midtom", 47}, {"midtom2", 48}, {"crash", 49}, {"hightom", 50},
    {"ride", 51}, {"china", 52}, {"ridebell", 53}, {"tambourine", 54}, {"splash", 55},
    {"cowbell", 56}, {"crash2", 57}, {"vibraslap", 58}, {"ride2", 59}, {"hibongo", 60},
    {"lobongo", 61}, {"mutecongo", 62}, {"hiconga", 63}, {"loconga", 64}, {"hitimbale", 65},
    {"lotimbale", 66}, {"hiagogo", 67}, {"loagogo", 68}, {"cabasa", 69}, {"maracas", 70},
    {"shortwhistle", 71}, {"longwhistle", 72}, {"shortguiro", 73}, {"longguiro", 74},
    {"claves", 75}, {"hiwood", 76}, {"lowood", 77}, {"mutecuica", 78}, {"opencuica", 79},
    {"mutetriangle", 80}, {"triangle", 81},
};

// Note-on velocities for the dynamics. They leave room on both sides for the accent, beat and
// jitter amounts that build adds later; the result is clamped there.
const std::map<std::string, int> kLevels = {
    {"ppp", 24}, {"pp", 38}, {"p", 52}, {"mp", 66}, {"mf", 80}, {"f", 96}, {"ff", 110}, {"fff", 122},
};

// ---- Small parsing helpers ----

std::string trim(const std::string& s) {
    // The carriage return is stripped too, so scores saved with CRLF line ends read the same. A
    // blank string gives npos here and must return early, because substr would throw on that
    // position.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Accepts the string only if the whole of it is one number within lo..hi, both included. "12x"
// stops stol after two characters and is refused because used differs from the size.
long parseInt(int line, const std::string& s, long lo, long hi, const std::string& what) {
    size_t used = 0;
    long v = 0;
    try {
        v = std::stol(s, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != s.size()) fail(line, what + " must be a whole number, not \"" + s + "\"");
    if (v < lo || v > hi)
        fail(line, what + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return v;
}

double parseReal(int line, const std::string& s, double lo, double hi, const std::string& what) {
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(s, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != s.size()) fail(line, what + " must be a number, not \"" + s + "\"");
    // Written as a negated "inside" test because stod accepts "nan": each comparison with NaN is
    // false, so this form rejects it, while v < lo || v > hi would let it pass.
    if (!(v >= lo && v <= hi)) fail(line, what + " is out of range: " + s);
    return v;
}

// "1/8" -> ticks
long parseFraction(int line, const std::string& s, const std::string& what) {
    size_t slash = s.find('/');
    if (slash == std::string::npos) fail(line, what + " must be a fraction such as 1/8");
    long n = parseInt(line, s.substr(0, slash), 1, 64, what);
    long d = parseInt(line, s.substr(slash + 1), 1, 128, what);
    // Only fractions that give whole ticks are allowed, so lengths stay exact and bars can be
    // compared with ==. 1/8 gives 1920 / 8 = 240; 1/7 is refused because 1920 is not divisible by
    // 7.
    if ((kWhole * n) % d != 0) fail(line, what + " " + s + " is finer than the file's resolution");
    return kWhole * n / d;
}

// bar() divides without a remainder because parseMeter limits den to powers of two up to 32, which
// divide 1920. 7/8 gives 1920 * 7 / 8 = 1680 ticks.
struct Meter {
    int num = 4, den = 4;
    long bar() const { return kWhole * num / den; }
};

Meter parseMeter(int line, const std::string& s) {
    size_t slash = s.find('/');
    if (slash == std::string::npos) fail(line, "meter must look like 4/4");
    Meter m;
    m.num = static_cast<int>(parseInt(line, s.substr(0, slash), 1, 32, "meter"));
    m.den = static_cast<int>(parseInt(line, s.substr(slash + 1), 1, 32, "meter"));
    if (m.den != 1 && m.den != 2 && m.den != 4 && m.den != 8 && m.den != 16 && m.den != 32)
        fail(line, "the meter's lower number must be a power of two");
    return m;
}

// Key: semitone offset for each letter C..B.
using Key = std::array<int, 7>;

// Gives the scale position that indexes both Key and the semitone table in readPitch, so the three
// must keep the order C to B. Lower case is not matched; readPitch converts before asking.
int letterIndex(char c) {
    static const char* letters = "CDEFGAB";
    for (int i = 0; i < 7; ++i)
        if (letters[i] == c) return i;
    return -1;
}

// Starts from all naturals and sets one entry per argument, the last one winning if a letter comes
// twice. With no arguments it returns a key without accidentals, which inside a section still
// replaces the score's key.
Key parseKey(int line, const std::vector<std::string>& args) {
    Key k{};
    for (const auto& a : args) {
        if (a.size() != 2 || (a[0] != '^' && a[0] != '_') || letterIndex(a[1]) < 0)
            fail(line, "key takes accidentals such as _B or ^F, not \"" + a + "\"");
        k[letterIndex(a[1])] = a[0] == '^' ? 1 : -1;
    }
    return k;
}

// ---- The score ----

struct Voice {
    std::string name;
    bool drums = false;
    int program = 0;
    int channel = 0;  // 0-based
    int volume = 100, pan = 64, reverb = 40, chorus = 0;
    // Share of the written length that a melodic note sounds. Drum hits do not use it; build caps
    // their length instead.
    double gate = 0.9;
    // Velocity that a section starts from for this voice until a dynamic mark changes it.
    int level = 80;
    int humanize = 3;
    int transpose = 0;
    // Where the voice was declared, reported by build when transposing pushes a note out of range.
    int line = 0;
};

// One music line as written. The text stays unread until build, because the section's key may
// still change on a later line and the voice's earlier lines decide where this one begins.
struct Line {
    std::string voice;
    std::optional<long> unit;  // a line's own unit or step
    std::string text;
    int line;
};

// The optional members are empty when the section doesn't set them, and build then falls back to
// the score's value. Keeping "not set" apart from a value lets a section choose a plain key or
// straight swing inside a score that has another.
struct Section {
    std::string name;
    int line = 0;
    double tempo = 1.0;
    std::optional<double> swing;
    std::optional<long> unit, step;
    std::optional<Meter> meter;
    // Holds for the whole section, including music lines written above the key line, since build
    // reads it only once parsing is finished.
    std::optional<Key> key;
    std::vector<Line> lines;
};

// What parseScore hands to build: voices with distinct names and channels, section texts whose
// labels are known, and a form naming only existing sections. Notes, bar lengths and the tempo are
// still unchecked at that point.
struct Score {
    std::string title;
    long lengthMs = 0;
    Meter meter;
    long unit = kWhole / 8, step = kWhole / 16;
    double swing = 0.5;
    Key key{};
    std::vector<Voice> voices;
    std::map<std::string, Section> sections;
    std::vector<std::pair<std::string, int>> form;  // section name, line
};

// Declared ahead of its definition because parseVoice needs it to refuse names that are words of
// the notation.
bool isStatement(const std::string& w);

// The pointer leads into score.voices, so it holds only until the next voice is added. Callers use
// it at once, or in build, where the score no longer changes.
const Voice* findVoice(const Score& s, const std::string& name) {
    for (const auto& v : s.voices)
        if (v.name == name) return &v;
    return nullptr;
}

// The first match is enough, since parseVoice refuses a second kit.
const Voice* kitOf(const Score& s) {
    for (const auto& v : s.voices)
        if (v.drums) return &v;
    return nullptr;
}

// The drum kits of the General MIDI sound sets, chosen by the kit's program.
const std::map<std::string, int> kKits = {
    {"standard", 0}, {"room", 8}, {"power", 16}, {"electronic", 24}, {"jazz", 32}, {"brush", 40}, {"orchestra", 48},
};

// Returns the 0-based number that goes into the program change. A kit accepts only the names in
// kKits; a melodic voice takes an instrument name or a number from 1 to 128, so both program=72
// and program=clarinet give 71.
int programNumber(int line, const std::string& s, bool drums) {
    if (drums) {
        auto it = kKits.find(s);
        if (it == kKits.end()) fail(line, "unknown drum kit \"" + s + "\"");
        return it->second;
    }
    for (int i = 0; i < 128; ++i)
        if (s == kPrograms[i]) return i;
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])))
        return static_cast<int>(parseInt(line, s, 1, 128, "program")) - 1;  // GM's own numbering
    fail(line, "unknown General MIDI instrument \"" + s + "\"");
}

// Reads the name, then the name=value settings in any order, and checks the channel last, once all
// settings are known. The voice is added to the score only after the checks have passed.
void parseVoice(Score& score, int line, const std::vector<std::string>& w, bool drums) {
    if (w.size() < 2) fail(line, "a voice needs a name");
    Voice v;
    v.name = w[1];
    v.drums = drums;
    v.line = line;
    if (drums) v.channel = 9;
    if (findVoice(score, v.name)) fail(line, "voice \"" + v.name + "\" is declared twice");
    // parseScore tests for a statement word first, so a line such as "key 1/16: ..." would be
    // taken as a key statement and a voice called "key" could not be played.
    if (isStatement(v.name)) fail(line, "\"" + v.name + "\" is a word of the notation, not a voice name");
    // build looks a label up among the drums before the voices, so the lines of a voice named
    // "snare" would be read as a drum row.
    if (kDrums.count(v.name)) fail(line, "\"" + v.name + "\" is the name of a drum");
    if (drums && kitOf(score)) fail(line, "only one drum kit can be declared");
    bool haveChannel = false;
    for (size_t i = 2; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) fail(line, "voice settings look like name=value, not \"" + w[i] + "\"");
        std::string k = w[i].substr(0, eq), val = w[i].substr(eq + 1);
        if (k == "program") v.program = programNumber(line, val, drums);
        else if (k == "channel") {
            v.channel = static_cast<int>(parseInt(line, val, 1, 16, "channel")) - 1;
            haveChannel = true;
        } else if (k == "volume") v.volume = static_cast<int>(parseInt(line, val, 0, 127, "volume"));
        else if (k == "pan") v.pan = static_cast<int>(parseInt(line, val, 0, 127, "pan"));
        else if (k == "reverb") v.reverb = static_cast<int>(parseInt(line, val, 0, 127, "reverb"));
        else if (k == "chorus") v.chorus = static_cast<int>(parseInt(line, val, 0, 127, "chorus"));
        else if (k == "gate") v.gate = parseReal(line, val, 0.05, 1.0, "gate");
        else if (k == "humanize") v.humanize = static_cast<int>(parseInt(line, val, 0, 20, "humanize"));
        else if (k == "transpose") v.transpose = static_cast<int>(parseInt(line, val, -48, 48, "transpose"));
        else if (k == "level") {
            auto it = kLevels.find(val);
            if (it == kLevels.end()) fail(line, "level must be a dynamic such as mf");
            v.level = it->second;
        } else fail(line, "unknown voice setting \"" + k + "\"");
    }
    if (!haveChannel && !drums) fail(line, "voice \"" + v.name + "\" needs a channel");
    // One comparison covers both directions: a kit moved off channel 10 and a melodic voice put on
    // it. General MIDI plays that channel as percussion, so a melody there would come out as drum
    // sounds.
    if (drums != (v.channel == 9)) fail(line, "drums play on channel 10 and only drums do");
    // Each voice sends its own program, volume and pan at tick 0, and these apply to a whole
    // channel. Two voices on one channel would overwrite each other's sound.
    for (const auto& o : score.voices)
        if (o.channel == v.channel) fail(line, "channel " + std::to_string(v.channel + 1) + " is taken by " + o.name);
    score.voices.push_back(v);
}

// Fills a fresh Section that parseScore stores afterwards. Settings left out stay empty, apart
// from tempo, which is a factor relative to the other sections and defaults to 1.
void parseSectionHeader(Score& score, Section& sec, int line, const std::vector<std::string>& w) {
    if (w.size() < 2) fail(line, "a section needs a name");
    sec.name = w[1];
    sec.line = line;
    if (score.sections.count(sec.name)) fail(line, "section \"" + sec.name + "\" is written twice");
    for (size_t i = 2; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) fail(line, "section settings look like name=value");
        std::string k = w[i].substr(0, eq), val = w[i].substr(eq + 1);
        if (k == "tempo") sec.tempo = parseReal(line, val, 0.25, 4.0, "tempo");
        else if (k == "swing") sec.swing = parseReal(line, val, 0.5, 0.75, "swing");
        else if (k == "unit") sec.unit = parseFraction(line, val, "unit");
        else if (k == "step") sec.step = parseFraction(line, val, "step");
        else if (k == "meter") sec.meter = parseMeter(line, val);
        else fail(line, "unknown section setting \"" + k + "\"");
    }
}

bool isStatement(const std::string& w) {
    static const char* const kStatements[] = {"title", "length", "meter", "unit", "step", "swing",
                                              "key", "voice", "kit", "section", "form"};
    for (const char* k : kStatements)
        if (w == k) return true;
    return false;
}

// Reads line by line, with `open` as its only state: the section that music and key lines go to,
// or null outside one. Settings at the top of the score must therefore come before the first
// section, or after a form line, which closes the open one.
Score parseScore(std::istream& in) {
    Score score;
    bool haveLength = false;
    Section* open = nullptr;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A "#" starts a comment wherever it stands, also within a title. Sharps are written "^",
        // so music lines don't need the character.
        std::string text = trim(raw.substr(0, raw.find('#')));
        if (text.empty()) continue;
        size_t colon = text.find(':');
        auto w = words(text);
        const std::string& kw = w[0];
        // The statement test comes first so that a title containing a colon is not mistaken for
        // music. In "lead: c2" the first word is "lead:", which is no statement, and the line goes
        // down this path.
        if (!isStatement(kw) && colon != std::string::npos) {
            // "voice: notes" or "voice unit: notes"
            if (!open) fail(lineNo, "music lines belong inside a section");
            auto label = words(text.substr(0, colon));
            if (label.empty() || label.size() > 2) fail(lineNo, "a music line starts with \"voice:\" or \"voice 1/16:\"");
            Line l;
            l.voice = label[0];
            l.line = lineNo;
            if (label.size() == 2) l.unit = parseFraction(lineNo, label[1], "unit");
            l.text = text.substr(colon + 1);
            // Labels are checked against what has been declared so far, so a voice must stand
            // above the first line that plays it.
            if (!findVoice(score, l.voice) && !kDrums.count(l.voice))
                fail(lineNo, "\"" + l.voice + "\" is neither a declared voice nor a drum");
            if (kDrums.count(l.voice) && !kitOf(score)) fail(lineNo, "drum rows need a kit");
            open->lines.push_back(l);
            continue;
        }
        if (kw == "section") {
            Section sec;
            parseSectionHeader(score, sec, lineNo, w);
            // The pointer survives later insertions because std::map does not move its elements.
            // In a vector it would dangle once the storage grew.
            open = &(score.sections[sec.name] = sec);
        } else if (kw == "key") {
            Key k = parseKey(lineNo, {w.begin() + 1, w.end()});
            // A key inside a section stays with it and leaves the score's key for the other
            // sections untouched.
            if (open) open->key = k;
            else score.key = k;
        } else if (open && kw != "form") {
            fail(lineNo, "\"" + kw + "\" cannot stand inside a section (sections end with \"form\")");
        } else if (kw == "title") {
            score.title = trim(text.substr(5));
        } else if (kw == "length") {
            if (w.size() != 2) fail(lineNo, "length takes the track's length in milliseconds");
            score.lengthMs = parseInt(lineNo, w[1], 1000, 600000, "length");
            haveLength = true;
        } else if (kw == "meter") {
            if (w.size() != 2) fail(lineNo, "meter takes one value such as 4/4");
            score.meter = parseMeter(lineNo, w[1]);
        } else if (kw == "unit") {
            if (w.size() != 2) fail(lineNo, "unit takes one value such as 1/8");
            score.unit = parseFraction(lineNo, w[1], "unit");
        } else if (kw == "step") {
            if (w.size() != 2) fail(lineNo, "step takes one value such as 1/16");
            score.step = parseFraction(lineNo, w[1], "step");
        } else if (kw == "swing") {
            if (w.size() != 2) fail(lineNo, "swing takes one value such as 0.6");
            score.swing = parseReal(lineNo, w[1], 0.5, 0.75, "swing");
        } else if (kw == "voice" || kw == "kit") {
            parseVoice(score, lineNo, w, kw == "kit");
        } else if (kw == "form") {
            open = nullptr;
            // Names are appended, so a long form may be spread over several form lines. Each keeps
            // its line number for the check at the end.
            for (size_t i = 1; i < w.size(); ++i) score.form.emplace_back(w[i], lineNo);
        } else {
            fail(lineNo, "unknown statement \"" + kw + "\"");
        }
    }
    if (!haveLength) fail(lineNo, "the score has no length");
    if (score.form.empty()) fail(lineNo, "the score has no form");
    if (score.voices.empty()) fail(lineNo, "the score has no voices");
    // Checked once everything has been read, so a form may name a section that is written further
    // down. build relies on this when it looks the sections up with at().
    for (const auto& [name, line] : score.form)
        if (!score.sections.count(name)) fail(line, "the form names an unknown section \"" + name + "\"");
    return score;
}

// ---- Music lines ----

struct Note {
    long start, end;  // ticks from the section's start
    int pitch;
    double level;     // dynamic level before accents
    bool accent = false, staccato = false;
};

// The running dynamic of one voice or drum within a section. While hairpin is set, the start
// fields remember where the change began and which note is the first to be rescaled.
struct Dynamics {
    double level;
    bool hairpin = false;
    int direction = 0;
    long startTick = 0;
    double startLevel = 0;
    size_t firstNote = 0;
};

// A dynamic mark "!mf" or a hairpin "!<" / "!>" at tick `now`.
void applyMark(int line, const std::string& mark, long now, Dynamics& d, std::vector<Note>& notes) {
    if (mark == "<" || mark == ">") {
        // Only one start is remembered, so a second hairpin before the closing dynamic would lose
        // the first.
        if (d.hairpin) fail(line, "a hairpin starts before the last one has reached its dynamic");
        d.hairpin = true;
        d.direction = mark == "<" ? 1 : -1;
        d.startTick = now;
        d.startLevel = d.level;
        d.firstNote = notes.size();
        return;
    }
    auto it = kLevels.find(mark);
    if (it == kLevels.end()) fail(line, "unknown dynamic \"!" + mark + "\"");
    double target = it->second;
    if (d.hairpin) {
        // The product is positive only if the level moves the way the hairpin points. From mf
        // (80), "!<" followed by "!mf" gives 0 and fails, as does "!<" followed by "!p".
        if ((target - d.startLevel) * d.direction <= 0)
            fail(line, std::string(d.direction > 0 ? "a crescendo" : "a diminuendo") + " must end louder" +
                           (d.direction > 0 ? "" : " (softer)") + " than it began");
        long span = std::max(1L, now - d.startTick);
        // The notes were stored at the starting level, because the target was not yet known; now
        // they are interpolated by start time. From mf (80) to ff (110) over 1920 ticks, quarters
        // at 0, 480, 960 and 1440 get 80, 87.5, 95 and 102.5, and the next note gets the full 110.
        for (size_t i = d.firstNote; i < notes.size(); ++i) {
            double frac = static_cast<double>(notes[i].start - d.startTick) / span;
            notes[i].level = d.startLevel + frac * (target - d.startLevel);
        }
        d.hairpin = false;
    }
    d.level = target;
}

// Takes i at the "!" and leaves it on the space or bar line that ends the mark. A mark must
// therefore be set off from the next note: "!mfc2" is read as one dynamic named "mfc2" and fails.
std::string readMark(const std::string& t, size_t& i) {
    size_t j = i + 1;
    while (j < t.size() && !std::isspace(static_cast<unsigned char>(t[j])) && t[j] != '|') ++j;
    std::string mark = t.substr(i + 1, j - i - 1);
    i = j;
    return mark;
}

// The music of one voice or drum in one section, built up over its lines. length counts rests too,
// so it is where the next line begins and not the end of the last note.
struct LineResult {
    std::vector<Note> notes;
    long length = 0;
};

// Reduces a tick count to a fraction of a whole note for error messages: 1560 ticks share a
// divisor of 120 with 1920 and give "13/16".
std::string wholeNotes(long ticks) {
    long g = std::gcd(ticks, kWhole);
    return std::to_string(ticks / g) + "/" + std::to_string(kWhole / g);
}

// A bar line closes the bar that began at `lastBar`; it must hold exactly one bar of the meter.
void checkBar(int line, long now, long& lastBar, const Meter& meter) {
    long held = now - lastBar, bar = meter.bar(), beat = kWhole / meter.den;
    // The comparison is exact because each length is a whole number of ticks. An empty bar holds 0
    // and fails too, so neither "||" nor a bar line at the start of a line is accepted.
    if (held == bar) {
        lastBar = now;
        return;
    }
    std::string holds = held % beat == 0 ? std::to_string(held / beat) + "/" + std::to_string(meter.den)
                                         : wholeNotes(held) + " of a whole note";
    // The bar number follows from the position, since the bars of a section are equally long:
    // lastBar 3840 in 4/4 is bar 3.
    fail(line, "bar " + std::to_string(lastBar / bar + 1) + " of the section holds " + holds + " where the meter is " +
                   std::to_string(meter.num) + "/" + std::to_string(meter.den));
}

// Length multiplier after a note: "2", "3/2", "/2", "/", "//".
long readLength(int line, const std::string& t, size_t& i, long unit) {
    long num = 0, den = 1;
    bool haveNum = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        num = num * 10 + (t[i++] - '0');
        haveNum = true;
        // Checked at each digit, so a long run of digits is stopped before it can overflow.
        if (num > 64) fail(line, "note too long");
    }
    if (!haveNum) num = 1;
    while (i < t.size() && t[i] == '/') {
        ++i;
        long d = 0;
        bool haveDen = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            d = d * 10 + (t[i++] - '0');
            haveDen = true;
            if (d > 64) fail(line, "note too short");
        }
        den *= haveDen ? d : 2;
    }
    // The zero tests must come before the modulo: "c/0" makes den 0, and the remainder of a
    // division by zero is undefined.
    if (num == 0 || den == 0 || (unit * num) % den != 0) fail(line, "note length finer than the file's resolution");
    return unit * num / den;
}

// One pitch: accidentals, letter, octave marks. ABC pitches: C is middle C, c the octave above.
int readPitch(int line, const std::string& t, size_t& i, const Key& key) {
    int acc = 0;
    // Needed beside acc because "=" adds nothing: it must still override the key, so with key _B
    // the note "=B" gives 71 and plain "B" gives 70.
    bool explicitAcc = false;
    while (i < t.size() && (t[i] == '^' || t[i] == '_' || t[i] == '=')) {
        explicitAcc = true;
        if (t[i] == '^') ++acc;
        else if (t[i] == '_') --acc;
        ++i;
    }
    if (i >= t.size()) fail(line, "accidental without a note");
    char c = t[i];
    int idx = letterIndex(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (idx < 0) fail(line, std::string("expected a note, found \"") + c + "\"");
    ++i;
    static const int semis[7] = {0, 2, 4, 5, 7, 9, 11};
    int pitch = 60 + semis[idx] + (std::islower(static_cast<unsigned char>(c)) ? 12 : 0);
    pitch += explicitAcc ? acc : key[idx];
    while (i < t.size() && (t[i] == '\'' || t[i] == ',')) pitch += t[i++] == '\'' ? 12 : -12;
    return pitch;
}

// What a melodic line and a drum row both hold between their notes: spaces, bar lines (checked
// against the meter) and dynamics marks. True when the character at i was one of them; i is then
// past it.
bool betweenNotes(const Line& l, size_t& i, long now, long& lastBar, const Meter& meter, Dynamics& dyn, LineResult& r) {
    const std::string& t = l.text;
    const char c = t[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        return true;
    }
    if (c == '|') {
        checkBar(l.line, now, lastBar, meter);
        ++i;
        return true;
    }
    if (c == '!') {
        // readMark moves i itself, so this branch doesn't step past the mark again. The character
        // left at i is handled on the next turn.
        applyMark(l.line, readMark(t, i), now, dyn, r.notes);
        return true;
    }
    return false;
}

// Appends one line of a melodic voice to the music `r` it continues.
void parseMelody(const Line& l, long unit, const Meter& meter, const Key& key, Dynamics& dyn, LineResult& r) {
    const std::string& t = l.text;
    long now = r.length;
    // The line starts on a bar line because build refuses a preceding line that ends inside a bar.
    long lastBar = now;
    int tupletLeft = 0;
    long tupletNum = 1, tupletDen = 1;
    // Holds indices into r.notes and not pointers, which would break when push_back moves the
    // vector.
    std::map<int, size_t> tied;  // pitch -> note waiting for its continuation
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (betweenNotes(l, i, now, lastBar, meter, dyn, r)) continue;
        if (c == '(') {
            ++i;
            if (i >= t.size()) fail(l.line, "tuplet without a number");
            int n = t[i++] - '0';
            // A tuplet scales the next n lengths by num/den: two in the time of three, three in
            // the time of two, four in the time of three. In "(3ABc" with a unit of 240, each note
            // gets 240 * 2 / 3 = 160 ticks, 480 together.
            if (n == 2) tupletNum = 3, tupletDen = 2;
            else if (n == 3) tupletNum = 2, tupletDen = 3;
            else if (n == 4) tupletNum = 3, tupletDen = 4;
            else fail(l.line, "tuplets are (2, (3 or (4");
            tupletLeft = n;
            continue;
        }
        bool accent = false, staccato = false;
        while (i < t.size() && (t[i] == '>' || t[i] == '.')) {
            if (t[i] == '>') accent = true;
            else staccato = true;
            ++i;
        }
        if (i >= t.size()) fail(l.line, "accent or staccato mark without a note");
        std::vector<int> pitches;
        bool rest = false;
        if (t[i] == 'z') {
            rest = true;
            ++i;
        } else if (t[i] == '[') {
            ++i;
            while (i < t.size() && t[i] != ']') {
                if (std::isspace(static_cast<unsigned char>(t[i]))) {
                    ++i;
                    continue;
                }
                pitches.push_back(readPitch(l.line, t, i, key));
            }
            if (i >= t.size()) fail(l.line, "chord without its closing ]");
            ++i;
            if (pitches.empty()) fail(l.line, "empty chord");
        } else {
            pitches.push_back(readPitch(l.line, t, i, key));
        }
        long len = readLength(l.line, t, i, unit);
        if (tupletLeft > 0) {
            if ((len * tupletNum) % tupletDen != 0) fail(l.line, "tuplet note finer than the file's resolution");
            len = len * tupletNum / tupletDen;
            // Rests count as members of the tuplet, and a chord counts as one.
            --tupletLeft;
        }
        bool tie = i < t.size() && t[i] == '-';
        if (tie) ++i;
        if (rest && tie) fail(l.line, "a rest cannot be tied");
        // Tested apart from the check after the loop, so that a rest gets its own message.
        if (rest && !tied.empty()) fail(l.line, "a tie leads into a rest");
        // The ties going out of this note are gathered in a new map, while the old one is emptied
        // pitch by pitch. What remains in the old map is a tied pitch that this note failed to
        // continue.
        std::map<int, size_t> nextTied;
        for (int p : pitches) {
            auto it = tied.find(p);
            if (it != tied.end()) {
                // A tied pitch lengthens the first note and adds no new one, and the same index is
                // passed on, so a chain collapses into one note. With a unit of 240, "c2-c4" is
                // one note from 0 to 1440 that keeps the level and accent it began with.
                r.notes[it->second].end = now + len;
                if (tie) nextTied[p] = it->second;
                tied.erase(it);
                continue;
            }
            if (p < 0 || p > 127) fail(l.line, "note out of the MIDI range");
            Note n{now, now + len, p, dyn.level, accent, staccato};
            r.notes.push_back(n);
            if (tie) nextTied[p] = r.notes.size() - 1;
        }
        // A chord may gain pitches over a tie but not lose them: "[CE]-[CEG]" holds C and E and
        // strikes G, while "[CE]-C" fails because E is left over.
        if (!tied.empty()) fail(l.line, "a tie leads to a note of another pitch");
        tied = nextTied;
        now += len;
    }
    if (!tied.empty()) fail(l.line, "a tie at the end of the line leads nowhere");
    if (tupletLeft) fail(l.line, "a tuplet is left unfinished");
    r.length = now;
}

// Appends one drum row to the music `r` of that drum.
void parseDrumRow(const Line& l, long step, const Meter& meter, Dynamics& dyn, LineResult& r) {
    const std::string& t = l.text;
    long now = r.length;
    long lastBar = now;
    int key = kDrums.at(l.voice);
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (betweenNotes(l, i, now, lastBar, meter, dyn, r)) continue;
        if (c == 'X' || c == 'x' || c == 'o') {
            Note n{now, now + step, key, dyn.level, c == 'X', false};
            if (c == 'o') n.level *= 0.55;
            r.notes.push_back(n);
        } else if (c != '.') {
            fail(l.line, std::string("drum rows use X x o . and |, not \"") + c + "\"");
        }
        now += step;
        ++i;
    }
    r.length = now;
}

// ---- Building the file ----

struct Event {
    long tick;
    int order;  // 0 set-up and meta, 1 note off, 2 note on: an off never cuts the note starting with it
    // Keeps events of the same tick and order in the sequence they were added. The set-up at tick
    // 0 depends on it: the controller reset must come before the volume and pan it might otherwise
    // undo.
    long seq;
    std::vector<uint8_t> bytes;
};

// Collects events in whatever order build produces them. The sections' voices and drums are added
// one after another, so ticks jump back and forth until trackBody sorts them.
struct TrackOut {
    std::string name;
    std::vector<Event> events;
    long seq = 0;
    void add(long tick, int order, std::vector<uint8_t> b) { events.push_back({tick, order, seq++, std::move(b)}); }
};

// Swing moves each quarter's middle to `swing` of the quarter, stretching what lies around it.
long swingTick(long tick, double swing) {
    if (swing == 0.5) return tick;
    long q = tick / kPpq * kPpq, in = tick - q;
    double half = kPpq / 2.0, pos;
    if (in <= half) pos = in * (swing * kPpq / half);
    else pos = swing * kPpq + (in - half) * ((1 - swing) * kPpq / half);
    return q + std::lround(pos);
}

// A small fixed generator instead of the library's random engines. It is seeded from the channel
// alone, so the same score gives the same file byte for byte.
struct Rng {
    uint32_t s;
    int jitter(int range) {
        // The unsigned product is meant to wrap. The draw uses the upper 16 bits because the low
        // bits of such a generator repeat after short periods.
        s = s * 1664525u + 1013904223u;
        if (range == 0) return 0;
        // Maps the draw to -range..range: a range of 3 gives a remainder of 0 to 6, less 3.
        return static_cast<int>((s >> 16) % (2 * range + 1)) - range;
    }
};

// MIDI's variable-length number: seven bits to a byte, highest group first, with the top bit set
// on each byte but the last. The groups come out lowest first, so they are buffered and written
// backwards; 480 becomes 0x83 0x60. Five bytes hold any 32-bit value.
void putVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
    while (n) out.push_back(buf[--n]);
}

// MIDI files store numbers with the highest byte first, whatever the machine's own order.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((v >> s) & 0xFF);
}

std::vector<uint8_t> metaText(uint8_t type, const std::string& s) {
    std::vector<uint8_t> b{0xFF, type};
    putVarLen(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// The length counts the body only, without the four letters and the length itself. That is why
// each body is built in full before it is wrapped.
std::vector<uint8_t> chunk(const char* id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(id, id + 4);
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Sorts the events in place, then writes each with its distance from the one before. Status bytes
// are repeated in full, so no event depends on the one in front of it.
std::vector<uint8_t> trackBody(TrackOut& t, long endTick) {
    std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    std::vector<uint8_t> body;
    long last = 0;
    for (const auto& e : t.events) {
        putVarLen(body, static_cast<uint32_t>(e.tick - last));
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        last = e.tick;
    }
    // The end marker is placed at the piece's end rather than straight after the last event, so
    // closing rests keep their time and the tracks end together.
    putVarLen(body, static_cast<uint32_t>(endTick - last));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    return body;
}

struct Built {
    std::vector<uint8_t> file;
    double lengthMs;
    long notes;
};

// Works in three passes: it parses and places the sections, derives the tempos from the placed
// lengths, then writes a conductor track and one track per voice. The tempo has to wait for the
// first pass, since it depends on how many quarters the whole form lasts.
Built build(const Score& score) {
    // Lay the sections out in the order of the form.
    struct Placed {
        const Section* sec;
        long start, length;
        double swing;
        Meter meter;
    };
    std::vector<Placed> placed;
    std::map<std::string, std::map<std::string, LineResult>> parsed;  // section -> voice/drum -> music
    long now = 0;
    for (const auto& [name, formLine] : score.form) {
        const Section& sec = score.sections.at(name);
        Meter meter = sec.meter.value_or(score.meter);
        long bar = meter.bar();
        if (!parsed.count(name)) {
            auto& out = parsed[name];
            Key key = sec.key.value_or(score.key);
            // A voice may run over several lines; its dynamics carry on from line to line.
            std::map<std::string, Dynamics> dynamics;
            std::map<std::string, int> lastLine;
            for (const auto& l : sec.lines) {
                auto& dst = out[l.voice];
                lastLine[l.voice] = l.line;
                if (kDrums.count(l.voice)) {
                    // try_emplace creates the state on the first line of a drum or voice and
                    // leaves it alone afterwards. Because the map belongs to one section, each
                    // section starts again from the declared level.
                    auto& dyn = dynamics.try_emplace(l.voice, Dynamics{static_cast<double>(kitOf(score)->level)}).first->second;
                    parseDrumRow(l, l.unit.value_or(sec.step.value_or(score.step)), meter, dyn, dst);
                } else {
                    const Voice* v = findVoice(score, l.voice);
                    // parseScore lets the kit's own name through as a declared voice; it is
                    // refused here because a kit has no pitches to read.
                    if (v->drums) fail(l.line, "the kit plays drum rows named after its drums");
                    auto& dyn = dynamics.try_emplace(l.voice, Dynamics{static_cast<double>(v->level)}).first->second;
                    parseMelody(l, l.unit.value_or(sec.unit.value_or(score.unit)), meter, key, dyn, dst);
                }
                // Only whole bars are accepted, so the final "|" may be left out but not the notes
                // before it. The next line of the voice and the start of the next section both
                // count on this.
                if (dst.length % bar != 0) fail(l.line, "the line does not end on a bar line");
            }
            // Checked after the last line because a hairpin may span several lines of its voice.
            // Left open, its notes would all stay at the starting level.
            for (const auto& [voice, dyn] : dynamics)
                if (dyn.hairpin) fail(lastLine[voice], "a hairpin is left open: end it with a dynamic such as !f");
        }
        auto& music = parsed[name];
        // -1 means that no voice has been seen, so the first one sets the length the others must
        // match. Voices without a line in the section are absent from the map and simply rest.
        long length = -1;
        std::string first;
        for (const auto& [voice, r] : music) {
            if (length < 0) {
                length = r.length;
                first = voice;
            } else if (r.length != length) {
                fail(sec.line, "in section " + name + ", " + voice + " lasts " + std::to_string(r.length / bar) +
                                   " bars but " + first + " lasts " + std::to_string(length / bar));
            }
        }
        if (length <= 0) fail(sec.line, "section " + name + " has no music");
        placed.push_back({&sec, now, length, sec.swing.value_or(score.swing), meter});
        now += length;
    }
    const long total = now;

    // Tempo: the sections' relative tempos, scaled so the whole lasts exactly the score's length.
    double quartersAtBase = 0;
    // Counts quarters as if played at the base tempo, a faster section weighing less. Four
    // quarters at tempo 1 and four at tempo 2 make 4 + 2 = 6; a length of 3000 ms then gives
    // 500000 microseconds per quarter, and 250000 for the faster section.
    for (const auto& p : placed) quartersAtBase += static_cast<double>(p.length) / kPpq / p.sec->tempo;
    const double baseUs = score.lengthMs * 1000.0 / quartersAtBase;
    double totalUs = 0;
    std::vector<long> tempos;
    for (const auto& p : placed) {
        long us = std::lround(baseUs / p.sec->tempo);
        // The tempo event has three bytes for the microseconds per quarter, so a larger value
        // would lose its top bits.
        if (us <= 0 || us > 0xFFFFFF) fail(p.sec->line, "tempo out of range for a MIDI file");
        tempos.push_back(us);
        totalUs += static_cast<double>(p.length) / kPpq * us;
    }
    // Each tempo is rounded to a whole microsecond, an error of at most half a microsecond per
    // quarter. It takes some 2000 quarters for that to add up to the millisecond refused here.
    if (std::fabs(totalUs / 1000.0 - score.lengthMs) >= 1.0)
        fail(0, "cannot reach the length to the millisecond with these tempos");

    std::vector<TrackOut> tracks;
    TrackOut conductor;
    conductor.name = score.title.empty() ? "music" : score.title;
    conductor.add(0, 0, metaText(0x03, conductor.name));
    long lastTempo = -1;
    // Neither 0/0 nor a tempo of -1 can occur in a score, so the first section writes both events.
    // Later ones write them only on a change.
    Meter lastMeter{0, 0};
    for (size_t k = 0; k < placed.size(); ++k) {
        const auto& p = placed[k];
        if (p.meter.num != lastMeter.num || p.meter.den != lastMeter.den) {
            // The file stores the lower number as a power of two: 8 becomes 3. parseMeter's
            // restriction makes the loop stop exactly on it.
            int pow2 = 0;
            while ((1 << pow2) < p.meter.den) ++pow2;
            conductor.add(p.start, 0, {0xFF, 0x58, 0x04, static_cast<uint8_t>(p.meter.num), static_cast<uint8_t>(pow2), 24, 8});
            lastMeter = p.meter;
        }
        if (tempos[k] != lastTempo) {
            auto us = static_cast<uint32_t>(tempos[k]);
            conductor.add(p.start, 0, {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
            lastTempo = tempos[k];
        }
    }
    // The conductor goes in first because readers of a format 1 file expect the tempo map in the
    // first track.
    tracks.push_back(std::move(conductor));

    long noteCount = 0;
    for (const auto& v : score.voices) {
        TrackOut t;
        t.name = v.name;
        t.add(0, 0, metaText(0x03, v.name));
        auto ch = static_cast<uint8_t>(v.channel);
        auto cc = [&](uint8_t c, int val) { t.add(0, 0, {static_cast<uint8_t>(0xB0 | ch), c, static_cast<uint8_t>(val)}); };
        cc(121, 0);  // the track may start over a player left in any state: reset first
        t.add(0, 0, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(v.program)});
        cc(7, v.volume);
        cc(10, v.pan);
        // Full expression, so that loudness depends on the volume and the note velocities alone.
        cc(11, 127);
        cc(91, v.reverb);
        cc(93, v.chorus);
        // Created once per voice and not per section, so a section repeated in the form gets
        // different jitter each time and does not sound like a copy.
        Rng rng{static_cast<uint32_t>(2166136261u ^ (v.channel * 16777619u))};
        for (const auto& p : placed) {
            const auto& music = parsed.at(p.sec->name);
            long bar = p.meter.bar();
            long beat = kWhole / p.meter.den;
            for (const auto& [lineVoice, r] : music) {
                // The kit gathers the rows of all drums into one track. A melodic voice matches
                // its own name only, which can't clash with a drum's because parseVoice forbids
                // it.
                bool mine = v.drums ? kDrums.count(lineVoice) > 0 : lineVoice == v.name;
                if (!mine) continue;
                for (const auto& n : r.notes) {
                    int level = static_cast<int>(std::lround(n.level));
                    if (n.accent) level += 18;
                    if (!v.drums) {
                        // Positions within the section serve for finding the bar, as each section
                        // starts on one. Before jitter, an accented mf note on a downbeat gets 80
                        // + 18 + 5 = 103, one on another beat 100. Drums go without this weighting
                        // and rely on their written accents.
                        if (n.start % bar == 0) level += 5;
                        else if (n.start % beat == 0) level += 2;
                    }
                    level += rng.jitter(v.humanize);
                    // The lower limit is 1 because a note-on with velocity 0 means note off in
                    // MIDI.
                    level = std::clamp(level, 1, 127);
                    long dur = n.end - n.start;
                    long sounding;
                    if (v.drums) sounding = std::min(dur, kPpq / 4);
                    else sounding = std::max(1L, std::lround(dur * (n.staccato ? std::min(0.45, v.gate) : v.gate)));
                    // Start and end are swung separately, after gating on the straight grid, so a
                    // note's sounding length stretches or shrinks with its place in the quarter.
                    long on = swingTick(p.start + n.start, p.swing);
                    long off = std::min(total, swingTick(p.start + n.start + sounding, p.swing));
                    // Rounding can bring both ends to the same tick. The off would then sort
                    // before its own on, and the note would hang, so it gets at least one tick.
                    if (off <= on) off = on + 1;
                    int pitch = n.pitch + (v.drums ? 0 : v.transpose);
                    // The pitch was already checked as written in parseMelody; this catches what
                    // the voice's transposition does to it. Drum keys are not transposed, as that
                    // would pick another instrument.
                    if (pitch < 0 || pitch > 127) fail(v.line, "a transposed note leaves the MIDI range");
                    t.add(on, 2, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(pitch), static_cast<uint8_t>(level)});
                    t.add(off, 1, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(pitch), 0});
                    ++noteCount;
                }
            }
        }
        tracks.push_back(std::move(t));
    }

    std::vector<uint8_t> header;
    // Format 1: several tracks played together. The track count and the ticks per quarter follow,
    // each in two bytes with the high one first.
    header.insert(header.end(), {0x00, 0x01});
    header.push_back(static_cast<uint8_t>(tracks.size() >> 8));
    header.push_back(static_cast<uint8_t>(tracks.size()));
    header.push_back(static_cast<uint8_t>(kPpq >> 8));
    header.push_back(static_cast<uint8_t>(kPpq));
    Built b;
    b.file = chunk("MThd", header);
    // Each track gets the same end tick, so none of them stops ahead of the others.
    for (auto& t : tracks) {
        auto c = chunk("MTrk", trackBody(t, total));
        b.file.insert(b.file.end(), c.begin(), c.end());
    }
    b.lengthMs = totalUs / 1000.0;
    b.notes = noteCount;
    return b;
}

}  // namespace

// Exit code 2 means wrong usage, 1 a score or file problem. The whole MIDI file is built in memory
// before the output is opened, so an error in the score leaves an existing output file untouched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: musicc input.score output.mid\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    Built built;
    try {
        built = build(parseScore(in));
    } catch (const ScoreError& e) {
        std::cerr << argv[1] << ":" << e.line << ": " << e.what() << "\n";
        return 1;
    }
    // Write beside the target and rename, so a failed run never leaves half a file behind.
    std::string tmp = std::string(argv[2]) + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(built.file.data()), static_cast<std::streamsize>(built.file.size()));
        // Closed before the test because data may still sit in the stream's buffer: a full disk
        // can show only when it is flushed. Closing also has to come before the rename.
        out.close();
        if (!out) {
            std::cerr << tmp << ": cannot be written\n";
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << argv[2] << ": cannot be written\n";
        std::remove(tmp.c_str());
        return 1;
    }
    std::printf("%s: %.3f s, %ld notes\n", argv[2], built.lengthMs / 1000.0, built.notes);
    return 0;
}
