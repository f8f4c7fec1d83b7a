#include "ui/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
// the name in small letters, as the game's folders are written, before the folder is searched).
fs::path matchElement(const fs::path& dir, const std::string& element) {
    std::error_code ec;
    if (fs::exists(dir / element, ec)) return dir / element;
    const std::string want = lower(element);
    if (want != element && fs::exists(dir / want, ec)) return dir / want;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == want) return it->path();
    return dir / element;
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
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

GameFiles::GameFiles(fs::path root, fs::path saveDir) : root_(std::move(root)), saveDir_(std::move(saveDir)) {}

GameFiles::~GameFiles() {
    for (auto& [handle, path] : scratch_) {
        std::error_code ec;
        fs::remove(path, ec);
    }
}

std::optional<fs::path> GameFiles::resolve(const std::string& gameName) const {
    auto parts = elements(gameName);
    if (!parts) return std::nullopt;
    if (parts->size() == 1 && lower((*parts)[0]) == "save.sav") return saveDir_ / "save.sav";
    fs::path p = root_;
    for (const auto& e : *parts) p = matchElement(p, e);
    return p;
}

std::optional<std::string> GameFiles::read(const std::string& gameName) const {
    auto p = resolve(gameName);
    if (!p) return std::nullopt;
    return readWholeFile(*p);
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
    return ok;
}

bool GameFiles::remove(const std::string& gameName) const {
    auto p = resolve(gameName);
    if (!p) return false;
    std::error_code ec;
    return fs::remove(*p, ec);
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
