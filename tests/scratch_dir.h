// SPDX-License-Identifier: GPL-3.0-or-later
// A new, empty folder for a test under the system's temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace test {

inline std::filesystem::path scratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "druven-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("no scratch folder");
    return tmpl;
}

}  // namespace test
