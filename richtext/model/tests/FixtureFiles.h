// The inputs that once ended the program, kept as files in a test folder's
// fixtures/: read all at once, by file name, so that a test goes through
// every one of them and notices a file it does not expect.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace richtext::testing {

inline std::map<std::string, std::string> ReadFixtures(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

} // namespace richtext::testing
