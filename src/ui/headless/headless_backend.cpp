// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/headless/headless_backend.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "ui/decode/complete.h"
#include "ui/decode/pictures.h"

namespace fs = std::filesystem;

namespace ui {

namespace {

// Appends text in double quotes with \" and \\ escaped, and a line break written \n.
void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
    // Three searches for one character each (find_first_of would search the set once for every character).
    if (text.find('"') == std::string::npos && text.find('\\') == std::string::npos &&
        text.find('\n') == std::string::npos) {
        // Nothing to escape: the text as it is.
        out += text;
        out += '"';
        return;
    }
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
}

// A transcript line: the words, then the text in quotes, made in one piece.
std::string quotedLine(std::string_view words, const std::string& text) {
    std::string line;
    line.reserve(words.size() + text.size() + 8);
    line += words;
    appendQuoted(line, text);
    return line;
}

}  // namespace

std::string quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    appendQuoted(out, text);
    return out;
}

HeadlessBackend::HeadlessBackend(fs::path root, fs::path saveDir) : files_(std::move(root), std::move(saveDir)) {}

void HeadlessBackend::log(std::string line) {
    transcript.push_back(std::move(line));
    if (onTranscript) onTranscript(transcript.back());
}

// ---- The virtual clock ----

void HeadlessBackend::advance(long long ms) {
    const long long target = now_ + std::max(0LL, ms);
    while (app_ && !app_->ended()) {
        Timer* next = nullptr;
        Scheduled best{};
        for (auto& [t, s] : timers_) {
            if (s.due > target) continue;
            if (!next || s.due < best.due || (s.due == best.due && s.order < best.order)) {
                next = t;
                best = s;
            }
        }
        if (!next) break;
        now_ = best.due;
        // A periodic timer: its next elapse is one interval after this one.
        timers_[next] = {best.due + std::max(1, next->interval()), ++order_};
        app_->timerFired(*next);
    }
    if (!app_ || !app_->ended()) now_ = target;
}

void HeadlessBackend::timerStarted(Timer& timer) { timers_[&timer] = {now_ + std::max(1, timer.interval()), ++order_}; }

void HeadlessBackend::timerStopped(Timer& timer) { timers_.erase(&timer); }

std::vector<Timer*> HeadlessBackend::runningTimers() const {
    std::vector<Timer*> out;
    for (auto& [t, s] : timers_) out.push_back(t);
    return out;
}

// ---- Windows ----

void HeadlessBackend::windowChanged(Form& form, WindowEvent event) {
    const char* what = nullptr;
    switch (event) {
    case WindowEvent::Shown: what = "shown"; break;
    case WindowEvent::Hidden: what = "hidden"; break;
    case WindowEvent::Enabled: what = "enabled"; break;
    case WindowEvent::Disabled: what = "disabled"; break;
    case WindowEvent::Minimized: what = "minimized"; break;
    case WindowEvent::Restored: what = "restored"; break;
    case WindowEvent::Activated: what = "activated"; break;
    case WindowEvent::Moved: return;
    }
    std::string line;
    line.reserve(form.name.size() + 20);
    line += "window ";
    line += form.name;
    line += ' ';
    line += what;
    log(std::move(line));
}

void HeadlessBackend::captionChanged(Component& c) {
    if (c.form.name == "Form1" && (c.name == "Label1" || c.name == "Label2" || c.name == "Label3"))
        log(quotedLine("status " + c.name + " ", c.caption()));
    else if (c.form.name == "Form2" && c.name == "Label1")
        log(quotedLine("line ", c.caption()));
}

void HeadlessBackend::showPopupMenu(Menu& menu) { log("menu " + menu.form.name + "." + menu.name + " opened"); }

// ---- Pointer and pictures ----

namespace {

// What decoding a file gave, shared by every headless backend of the process: a program that plays
// many games one after another (the random player, the benchmarks) decodes each file once. A file
// that changes size or modification time is decoded again.
struct Decoded {
    std::uintmax_t size;
    long long mtime;
    std::optional<PictureInfo> info;
    std::uint64_t state;  // the disk watch's state it was checked in (0: none)
};
struct DecodedFiles {
    std::mutex mutex;
    std::map<std::string, Decoded> byPath;
};
DecodedFiles& decodedFiles() {
    static DecodedFiles files;
    return files;
}

// The same, by the game's name of the file (in its game folder), for the state of the disk watch it
// was found in: while that state holds, the name still leads to the same file, unchanged, and it
// need not be worked out again nor looked up by its place.
struct Named {
    std::uint64_t state;
    std::optional<PictureInfo> info;
};
struct DecodedNames {
    std::mutex mutex;
    std::unordered_map<std::string, Named> byName;
};
DecodedNames& decodedNames() {
    static DecodedNames names;
    return names;
}
// The same name may stand for another file in another language's edition.
std::string nameKey(const GameFiles& files, const std::string& gameFile, bool cursor) {
    const std::string language = ui::languageFolder();
    std::string key;
    key.reserve(files.root().native().size() + language.size() + gameFile.size() + 3);
    key += files.root().native();
    key += '\0';
    key += language;
    key += '\0';
    key += cursor ? 'c' : 'p';
    key += gameFile;
    return key;
}
void rememberName(const GameFiles& files, const std::string& gameFile, bool cursor, std::uint64_t state,
                  const std::optional<PictureInfo>& info) {
    DecodedNames& names = decodedNames();
    std::lock_guard lock(names.mutex);
    names.byName.insert_or_assign(nameKey(files, gameFile, cursor), Named{state, info});
}

}  // namespace

std::optional<PictureInfo> HeadlessBackend::decode(const std::string& gameFile, bool cursor) {
    if (const std::uint64_t state = files_.folderState()) {
        DecodedNames& names = decodedNames();
        std::lock_guard lock(names.mutex);
        if (auto it = names.byName.find(nameKey(files_, gameFile, cursor));
            it != names.byName.end() && it->second.state == state)
            return it->second.info;
    }
    auto path = files_.resolve(gameFile);
    if (!path) return std::nullopt;
    const std::string key = std::string(cursor ? "c:" : "p:") + path->native();
    DecodedFiles& cache = decodedFiles();
    // Checked before, and nothing on its way has changed since: the disk need not be asked.
    const std::uint64_t state = files_.folderState();
    if (state) {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byPath.find(key); it != cache.byPath.end() && it->second.state == state) {
            rememberName(files_, gameFile, cursor, state, it->second.info);
            return it->second.info;
        }
    }
    const bool watched = state && files_.watch(*path);
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        path = files_.resolveAgain(gameFile, *path);
        if (!path || ::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return decodeAt(*path, cursor, st, 0);
    }
    return decodeAt(*path, cursor, st, watched ? state : 0);
}

std::optional<PictureInfo> HeadlessBackend::decodeAt(const fs::path& path, bool cursor, const struct stat& st,
                                                     std::uint64_t state) {
    const auto size = std::uintmax_t(st.st_size);
    const long long mtime = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    const std::string key = std::string(cursor ? "c:" : "p:") + path.native();
    DecodedFiles& cache = decodedFiles();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byPath.find(key); it != cache.byPath.end() && it->second.size == size && it->second.mtime == mtime) {
            if (state && files_.folderState() == state) it->second.state = state;
            return it->second.info;
        }
    }
    std::optional<PictureInfo> info;
    if (cursor) {
        if (auto c = decodeCursor(path)) info = PictureInfo{c->picture.width, c->picture.height};
    } else if (auto img = decodePicture(path)) {
        info = PictureInfo{img->width, img->height};
    }
    // Kept as checked in this state only if nothing changed while it was decoded.
    if (state && files_.folderState() != state) state = 0;
    std::lock_guard lock(cache.mutex);
    cache.byPath[key] = {size, mtime, info, state};
    return info;
}

bool HeadlessBackend::loadPointer(const std::string& gameFile) {
    if (onFileAsked) onFileAsked(gameFile);
    bool ok = decode(gameFile, true).has_value();
    pointerFile_ = ok ? gameFile : std::string();
    return ok;
}

void HeadlessBackend::setProgramPointer(bool custom) {
    pointerCustom_ = custom && !pointerFile_.empty();
    // Only a pointer other than the one last written is written.
    const std::string& shown = pointerCustom_ ? pointerFile_ : std::string();
    if (shown == lastPointerShown_) return;
    lastPointerShown_ = shown;
    log(pointerCustom_ ? quotedLine("pointer ", pointerFile_) : std::string("pointer default"));
}

std::optional<PictureInfo> HeadlessBackend::loadPicture(const std::string& gameFile) {
    if (onFileAsked) onFileAsked(gameFile);
    return decode(gameFile, false);
}

// ---- Music ----

bool HeadlessBackend::midiOpen(const std::string& gameFile) {
    if (onFileAsked) onFileAsked(gameFile);
    auto bytes = files_.read(gameFile);
    // A MIDI file: its header chunk and every track it announces, whole.
    if (!bytes || !midiComplete(*bytes)) {
        log("music open " + quote(gameFile) + " failed");
        return false;
    }
    musicFile_ = gameFile;
    musicPlaying_ = false;
    log("music open " + quote(gameFile));
    return true;
}

void HeadlessBackend::midiClose() {
    if (musicFile_.empty()) return;
    log("music close " + quote(musicFile_));
    musicFile_.clear();
    musicPlaying_ = false;
}

void HeadlessBackend::midiPlay() {
    if (musicFile_.empty()) return;
    musicPlaying_ = true;
    log("music play " + quote(musicFile_));
}

void HeadlessBackend::midiStop() {
    if (musicFile_.empty()) return;
    musicPlaying_ = false;
    log("music stop " + quote(musicFile_));
}

void HeadlessBackend::midiRewind() {
    if (musicFile_.empty()) return;
    log("music rewind " + quote(musicFile_));
}

// ---- Files ----

std::optional<std::string> HeadlessBackend::readFile(const std::string& gameFile) {
    if (onFileAsked) onFileAsked(gameFile);
    return files_.read(gameFile);
}
bool HeadlessBackend::writeFile(const std::string& gameFile, const std::string& bytes) {
    return files_.write(gameFile, bytes);
}
bool HeadlessBackend::removeFile(const std::string& gameFile) { return files_.remove(gameFile); }
std::string HeadlessBackend::createScratch(const std::string& bytes) { return files_.createScratch(bytes); }
std::optional<std::string> HeadlessBackend::readScratch(const std::string& handle) {
    return files_.readScratch(handle);
}
void HeadlessBackend::removeScratch(const std::string& handle) { files_.removeScratch(handle); }

// ---- Random numbers ----

void HeadlessBackend::seed(unsigned s) { rng_.seed(s); }

// Seeding from the clock would make runs unrepeatable; the seed of the run stands.
void HeadlessBackend::randomize() {}

int HeadlessBackend::random(int n) {
    if (n <= 0) return 0;
    if (!rigged_.empty()) {
        int v = rigged_.front();
        rigged_.pop_front();
        if (v < 0 || v >= n) {
            faults.push_back("rigged draw " + std::to_string(v) + " is outside 0.." + std::to_string(n - 1));
            v = std::clamp(v, 0, n - 1);
        }
        log("random " + std::to_string(n) + " -> " + std::to_string(v) + " (rigged)");
        return v;
    }
    return int(rng_() % unsigned(n));
}

// ---- Boxes ----

void HeadlessBackend::message(const std::string& text) {
    log("message " + quote(text));
    uncheckedBoxes.push_back({false, text, true});
}

bool HeadlessBackend::confirm(const std::string& text) {
    bool answer = false;
    if (auto decided = answerFor ? answerFor(text) : std::nullopt) {
        answer = *decided;
    } else if (answers_.empty()) {
        faults.push_back("confirmation box " + quote(text) + " with no answer queued");
    } else {
        answer = answers_.front();
        answers_.pop_front();
    }
    log("confirm " + quote(text) + " -> " + (answer ? "yes" : "no"));
    uncheckedBoxes.push_back({true, text, answer});
    return answer;
}

void HeadlessBackend::errorReport(const std::string& gameFile) {
    log("error " + quote(gameFile));
    uncheckedBoxes.push_back({false, fileErrorText(gameFile), true});
}

void HeadlessBackend::quit() {
    quit_ = true;
    log("ended");
}

}  // namespace ui
