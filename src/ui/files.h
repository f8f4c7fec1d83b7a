// SPDX-License-Identifier: GPL-3.0-or-later
// The game's files: names written Windows-style ("pict\ico7.ico", "Pict\1.cur", "data\data4.dat")
// resolved inside the game folder only, each path element matched without regard to case; the
// saved game in its save location; private scratch files. Shared by both backends.
//
// A language folder ("en") holds the files of an edition in another language under the same names:
// with one in use, a game file is looked for first inside it ("data\data1.dat" at
// <game folder>/en/data/data1.dat), and where it has no such file, the game folder's own is used (a
// picture without words is the same in every edition).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ui {

// The language folder every game file is looked for in first, for the whole process; "" (the
// start) for none. A name that is not one plain folder name (a slash, "..") is taken for none.
void useLanguageFolder(std::string folder);
std::string languageFolder();

class GameFiles {
public:
    GameFiles(std::filesystem::path root, std::filesystem::path saveDir);
    ~GameFiles();
    GameFiles(const GameFiles&) = delete;
    GameFiles& operator=(const GameFiles&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& saveDir() const { return saveDir_; }

    // The place of a game file, or empty when the name is refused (absolute, a drive, "..",
    // an empty element) and so could lead outside the game folder. The last element need not exist.
    // A place that was found is remembered for the whole process, without looking at the disk again.
    // With a language folder in use, the place is the file in it when it has one (looked for when
    // the name is first resolved, and afresh when the file found is gone), else the game folder's.
    std::optional<std::filesystem::path> resolve(const std::string& gameName) const;
    // For a caller that found no file at the place resolve gave: the name worked out afresh, or
    // empty when that leads to the same place (or none was remembered), so there is nothing more to try.
    std::optional<std::filesystem::path> resolveAgain(const std::string& gameName,
                                                      const std::filesystem::path& tried) const;
    // resolve, checked: where nothing is at the remembered place, the name is worked out afresh.
    std::optional<std::filesystem::path> locate(const std::string& gameName) const;

    // A game file's bytes. What was read is kept for the whole process while the disk reports no
    // change to the file or the folders on its way (see folderState).
    std::optional<std::string> read(const std::string& gameName) const;

    // Changes on the disk, watched for the whole process: a number that stays the same as long as
    // nothing watched has changed, and 0 where nothing can be watched (then nothing read before may
    // be trusted). watch has a file inside the game folder, and every folder from the game folder
    // down to it, watched from now on (false when that cannot be done): watch first, then read,
    // then keep what was read only if the number has not changed meanwhile.
    std::uint64_t folderState() const;
    // While one is alive on a thread, folderState looks at the disk watch once there (and again
    // after a file is written or removed through GameFiles), not at every file asked for: a program
    // that answers one input in it reads the disk as it was when the answer began. Changes reported
    // meanwhile are taken in by the first look after it.
    class LookOnce {
    public:
        LookOnce();
        ~LookOnce();
        LookOnce(const LookOnce&) = delete;
        LookOnce& operator=(const LookOnce&) = delete;
    };
    bool watch(const std::filesystem::path& file) const;
    // Writes through a temporary file beside the target that then replaces it, so that a failed
    // write never destroys what was there.
    bool write(const std::string& gameName, const std::string& bytes) const;
    bool remove(const std::string& gameName) const;

    std::string createScratch(const std::string& bytes);
    std::optional<std::string> readScratch(const std::string& handle) const;
    void removeScratch(const std::string& handle);
    // Where a scratch file lies, empty for an unknown handle.
    std::filesystem::path scratchPath(const std::string& handle) const {
        auto it = scratch_.find(handle);
        return it == scratch_.end() ? std::filesystem::path() : it->second;
    }

    // The game folder for a program in exeDir: exeDir itself when the runtime tree lies beside it
    // (a build folder), otherwise the installed data folder at exeDir / installedData (such as
    // "../share/druven2002"), when that holds the tree.
    static std::filesystem::path findGameFolder(const std::filesystem::path& exeDir,
                                                const std::filesystem::path& installedData);

    // The save location for a game folder: the folder itself when it is writable, otherwise the
    // player's own data folder (XDG_DATA_HOME/druven2002, or ~/.local/share/druven2002).
    static std::filesystem::path defaultSaveDir(const std::filesystem::path& root);

private:
    std::filesystem::path root_;
    std::filesystem::path saveDir_;
    std::map<std::string, std::filesystem::path> scratch_;
    int scratchCount_ = 0;
};

// Bytes read whole from a file, or empty when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace ui
