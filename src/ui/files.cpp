// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#ifndef __EMSCRIPTEN__
#include <sys/epoll.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace ui {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits a game name on both kinds of slash; empty when an element is refused.
std::optional<std::vector<std::string>> elements(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return std::nullopt;
    std::vector<std::string> out;
    std::string cur;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            out.push_back(cur);
            cur.clear();
        } else if (c == '\0') {
            return std::nullopt;
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    for (const auto& e : out)
        if (e.empty() || e == "." || e == "..") return std::nullopt;
    return out;
}

// The entry of dir whose name equals element without regard to case (an exact match first, then
// the name in small letters, as the game's folders are written, before the folder is searched);
// found says whether there is one. Without one, the element as written.
fs::path matchElement(const fs::path& dir, const std::string& element, bool& found) {
    std::error_code ec;
    found = true;
    if (fs::exists(dir / element, ec)) return dir / element;
    const std::string want = lower(element);
    if (want != element && fs::exists(dir / want, ec)) return dir / want;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == want) return it->path();
    found = false;
    return dir / element;
}

// The places of game names found before, for the whole process (a program that plays many games
// asks for the same few dozen files thousands of times), by game folder and name. Only a name whose
// every element was found is kept: one that leads nowhere yet is worked out again when asked for,
// since the file may be there by then. A caller that finds nothing at a kept place asks again
// (resolveAgain), so a file that has gone or changed its spelling since is looked for afresh.
struct KnownPlaces {
    std::mutex mutex;
    std::unordered_map<std::string, fs::path> byName;
};
KnownPlaces& knownPlaces() {
    static KnownPlaces places;
    return places;
}
std::string placeKey(const fs::path& root, const std::string& language, const std::string& gameName) {
    return root.native() + '\0' + language + '\0' + gameName;
}

struct Language {
    std::mutex mutex;
    std::string folder;
};
Language& language() {
    static Language l;
    return l;
}

// The place of the name's elements under dir, each matched without regard to case; found says
// whether every element was there.
fs::path walk(fs::path dir, const std::vector<std::string>& parts, bool& found) {
    found = true;
    for (const auto& e : parts) {
        bool here = false;
        dir = matchElement(dir, e, here);
        found = found && here;
    }
    return dir;
}

// The file-change reports of the system, where it has them; the web edition's file systems have
// none, and there every file is read as it is.
#ifdef __EMSCRIPTEN__
int watchInit() { return -1; }
int watchAdd(int, const char*, std::uint32_t) { return -1; }
int readyInit(int) { return -1; }
int readyCount(int) { return -1; }
#else
int watchInit() { return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }
int watchAdd(int fd, const char* path, std::uint32_t mask) { return ::inotify_add_watch(fd, path, mask); }
// An epoll set holding the watch: asking it whether reports wait costs half of a read that finds
// none. A report is in the set's ready list by the time the call that caused it returns.
int readyInit(int watchFd) {
    const int ready = ::epoll_create1(EPOLL_CLOEXEC);
    if (ready < 0) return -1;
    epoll_event ev{};
    ev.events = EPOLLIN;
    if (::epoll_ctl(ready, EPOLL_CTL_ADD, watchFd, &ev) == 0) return ready;
    ::close(ready);
    return -1;
}
// How many watches have reports waiting (0 or 1), or -1 when that cannot be told.
int readyCount(int ready) {
    epoll_event ev{};
    int n;
    do n = ::epoll_wait(ready, &ev, 1, 0);
    while (n < 0 && errno == EINTR);
    return n;
}
#endif

// Changes on the disk, watched for the whole process (inotify): the files the game has read, and
// every folder on their way from the game folder, report any change of content, time, name or
// place. As long as nothing was reported, what was read from them still holds, and nothing needs to
// be asked of the disk again; at the first report everything is forgotten (the watches too, since a
// name may now lead to another file) and watched afresh as it is read again.
struct DiskWatch {
    std::mutex mutex;
    int fd = -1;
    int ready = -1;  // the epoll set holding fd, where there is one
    bool unavailable = false;
    std::uint64_t state = 1;
    std::uint64_t ownChanges = 0;  // files written or removed through GameFiles
    std::unordered_set<std::string> watched;

    static constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                              IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

    void open() {
        fd = watchInit();
        unavailable = fd < 0;
        ready = fd < 0 ? -1 : readyInit(fd);
    }
    void restart() {
        if (ready >= 0) ::close(ready);
        ready = -1;
        if (fd >= 0) ::close(fd);
        fd = -1;
        watched.clear();
        ++state;
        open();
    }
    // Takes in what was reported; a report of any kind (a lost watch, too many reports) is a change.
    void look() {
        if (fd < 0) {
            if (!unavailable) open();
            return;
        }
        // Whether reports wait; they need not be read, since any of them starts the watch afresh.
        if (ready >= 0) {
            if (readyCount(ready) != 0) restart();
            return;
        }
        // Without the set: how many bytes of reports wait (a read that finds nothing costs more).
        int waiting = 0;
        if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting != 0) restart();
    }
};
DiskWatch& diskWatch() {
    static DiskWatch watch;
    return watch;
}

// The LookOnce spans open on this thread, and what the watch's own changes stood at when it was
// last looked at in them (none yet: looked is false).
struct LookSpan {
    int depth = 0;
    bool looked = false;
    std::uint64_t ownChanges = 0;
};
thread_local LookSpan lookSpan;

void ownChange() {
    DiskWatch& w = diskWatch();
    std::lock_guard lock(w.mutex);
    ++w.ownChanges;
}

// What files held when they were read, by place, while the disk watch's state stays the same; and
// the same by game folder and name, as asked for (while nothing watched changes, a name leads to
// the same place).
struct ReadFiles {
    std::mutex mutex;
    std::uint64_t state = 0;
    std::unordered_map<std::string, std::string> byPath;
    std::unordered_map<std::string, const std::string*> byName;
};
ReadFiles& readFiles() {
    static ReadFiles files;
    return files;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> readWholeFile(const fs::path& path) {
    // Not blocking on the opening of anything but a file (a pipe, a device); only a file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // As much as the file holds now (what it gains meanwhile is not waited for).
        std::string bytes(size_t(std::max<off_t>(st.st_size, 0)), '\0');
        size_t done = 0;
        bool failed = false;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            done += size_t(n);
        }
        if (!failed) {
            bytes.resize(done);
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return out;
}

void useLanguageFolder(std::string folder) {
    const auto parts = elements(folder);
    if (!parts || parts->size() != 1) folder.clear();
    std::lock_guard lock(language().mutex);
    language().folder = std::move(folder);
}

std::string languageFolder() {
    std::lock_guard lock(language().mutex);
    return language().folder;
}

GameFiles::GameFiles(fs::path root, fs::path saveDir) : root_(std::move(root)), saveDir_(std::move(saveDir)) {}

GameFiles::~GameFiles() {
    for (auto& [handle, path] : scratch_) {
        std::error_code ec;
        fs::remove(path, ec);
    }
}

std::optional<fs::path> GameFiles::resolve(const std::string& gameName) const {
    // Only a name that passed the checks below is ever remembered.
    KnownPlaces& known = knownPlaces();
    const std::string lang = languageFolder();
    const std::string key = placeKey(root_, lang, gameName);
    {
        std::lock_guard lock(known.mutex);
        if (auto it = known.byName.find(key); it != known.byName.end()) return it->second;
    }
    auto parts = elements(gameName);
    if (!parts) return std::nullopt;
    if (parts->size() == 1 && lower((*parts)[0]) == "save.sav") return saveDir_ / "save.sav";
    bool everyFound = false;
    fs::path p;
    if (!lang.empty()) {
        std::vector<std::string> inLanguage{lang};
        inLanguage.insert(inLanguage.end(), parts->begin(), parts->end());
        p = walk(root_, inLanguage, everyFound);
    }
    if (!everyFound) p = walk(root_, *parts, everyFound);
    if (everyFound) {
        std::lock_guard lock(known.mutex);
        known.byName.insert_or_assign(key, p);
    }
    return p;
}

std::optional<fs::path> GameFiles::resolveAgain(const std::string& gameName, const fs::path& tried) const {
    {
        KnownPlaces& known = knownPlaces();
        std::lock_guard lock(known.mutex);
        if (known.byName.erase(placeKey(root_, languageFolder(), gameName)) == 0) return std::nullopt;
    }
    auto p = resolve(gameName);
    if (!p || *p == tried) return std::nullopt;
    return p;
}

std::optional<fs::path> GameFiles::locate(const std::string& gameName) const {
    auto p = resolve(gameName);
    std::error_code ec;
    if (p && !fs::exists(*p, ec))
        if (auto again = resolveAgain(gameName, *p)) return again;
    return p;
}

std::uint64_t GameFiles::folderState() const {
    DiskWatch& w = diskWatch();
    std::lock_guard lock(w.mutex);
    LookSpan& span = lookSpan;
    if (span.depth == 0 || !span.looked || span.ownChanges != w.ownChanges) {
        w.look();
        span.looked = span.depth > 0;
        span.ownChanges = w.ownChanges;
    }
    return w.unavailable ? 0 : w.state;
}

GameFiles::LookOnce::LookOnce() {
    if (lookSpan.depth++ == 0) lookSpan.looked = false;
}

GameFiles::LookOnce::~LookOnce() {
    if (--lookSpan.depth == 0) lookSpan.looked = false;
}

bool GameFiles::watch(const fs::path& file) const {
    // (Most quickly refused: a place whose name does not begin with the game folder's, such as the
    // saved game's in a save location of its own.)
    if (file.native().compare(0, root_.native().size(), root_.native()) != 0) return false;
    const fs::path inside = file.lexically_relative(root_);
    if (inside.empty() || *inside.begin() == ".." || inside.is_absolute()) return false;
    DiskWatch& w = diskWatch();
    std::lock_guard lock(w.mutex);
    if (w.fd < 0) return false;
    fs::path at = root_;
    auto add = [&](const fs::path& p) {
        if (w.watched.count(p.native())) return true;
        if (watchAdd(w.fd, p.c_str(), DiskWatch::kChanges) < 0) return false;
        w.watched.insert(p.native());
        return true;
    };
    if (!add(at)) return false;
    for (const fs::path& e : inside) {
        at /= e;
        if (!add(at)) return false;
    }
    return true;
}

std::optional<std::string> GameFiles::read(const std::string& gameName) const {
    ReadFiles& known = readFiles();
    const std::string nameKey = placeKey(root_, languageFolder(), gameName);
    // Read before by this name, and nothing watched has changed since.
    if (const std::uint64_t state = folderState()) {
        std::lock_guard lock(known.mutex);
        if (known.state == state)
            if (auto it = known.byName.find(nameKey); it != known.byName.end()) return *it->second;
    }
    auto p = resolve(gameName);
    if (!p) return std::nullopt;
    // What was read before, while nothing on its way has changed since.
    const std::uint64_t state = folderState();
    if (state) {
        std::lock_guard lock(known.mutex);
        if (known.state != state) {
            known.byPath.clear();
            known.byName.clear();
            known.state = state;
        }
        if (auto it = known.byPath.find(p->native()); it != known.byPath.end()) {
            known.byName.insert_or_assign(nameKey, &it->second);
            return it->second;
        }
    }
    // Watched before it is read, so that a change while it is read is reported.
    const bool watched = state && watch(*p);
    auto bytes = readWholeFile(*p);
    if (!bytes)
        if (auto again = resolveAgain(gameName, *p)) return readWholeFile(*again);
    if (bytes && watched && folderState() == state) {
        std::lock_guard lock(known.mutex);
        if (known.state == state)
            known.byName.insert_or_assign(nameKey, &known.byPath.insert_or_assign(p->native(), *bytes).first->second);
    }
    return bytes;
}

bool GameFiles::write(const std::string& gameName, const std::string& bytes) const {
    auto p = resolve(gameName);
    if (!p) return false;
    std::string tmp = (p->parent_path() / (p->filename().string() + ".XXXXXX")).string();
    std::vector<char> buf(tmp.begin(), tmp.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(buf.data(), p->c_str()) == 0;
    if (!ok) ::unlink(buf.data());
    ownChange();
    return ok;
}

bool GameFiles::remove(const std::string& gameName) const {
    auto p = resolve(gameName);
    if (!p) return false;
    std::error_code ec;
    bool removed = fs::remove(*p, ec);
    if (!removed)
        if (auto again = resolveAgain(gameName, *p)) removed = fs::remove(*again, ec);
    ownChange();
    return removed;
}

std::string GameFiles::createScratch(const std::string& bytes) {
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string tmpl = (dir / "druven2002-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());  // created exclusively, readable only by the player
    if (fd < 0) return {};
    bool ok = writeAll(fd, bytes);
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(buf.data());
        return {};
    }
    std::string handle = "scratch" + std::to_string(++scratchCount_);
    scratch_[handle] = fs::path(buf.data());
    return handle;
}

std::optional<std::string> GameFiles::readScratch(const std::string& handle) const {
    auto it = scratch_.find(handle);
    if (it == scratch_.end()) return std::nullopt;
    return readWholeFile(it->second);
}

void GameFiles::removeScratch(const std::string& handle) {
    auto it = scratch_.find(handle);
    if (it == scratch_.end()) return;
    std::error_code ec;
    fs::remove(it->second, ec);
    scratch_.erase(it);
}

fs::path GameFiles::findGameFolder(const fs::path& exeDir, const fs::path& installedData) {
    std::error_code ec;
    if (fs::is_directory(exeDir / "pict", ec)) return exeDir;
    if (!installedData.empty()) {
        fs::path installed = (exeDir / installedData).lexically_normal();
        if (fs::is_directory(installed / "pict", ec)) return installed;
    }
    return exeDir;
}

fs::path GameFiles::defaultSaveDir(const fs::path& root) {
    if (::access(root.c_str(), W_OK) == 0) return root;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        return root;
    fs::path dir = base / "druven2002";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

}  // namespace ui
