/*
 * Derives the user's data path from the environment and wraps folder calls so that file system
 * errors come back as false or an empty string.
 */
#include "platform/rtl/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace rtl {

namespace {

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return value;
}

} // namespace

std::string UserDataFolder(const std::string& AppName) {
    std::string base = AbsoluteEnv("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = AbsoluteEnv("HOME");
        // Without a usable HOME the data goes below /tmp.
        base = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return base + "/" + AppName;
}

bool ForceDirectories(const std::string& Path) {
    std::error_code error;
    std::filesystem::create_directories(Path, error);
    // create_directories also returns false for a folder that already existed, so its result
    // cannot serve as the answer.
    return DirectoryExists(Path);
}

bool DirectoryExists(const std::string& Path) {
    std::error_code error;
    return std::filesystem::is_directory(Path, error);
}

bool SetCurrentDir(const std::string& Path) {
    return ::chdir(Path.c_str()) == 0;
}

std::string GetCurrentDir() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

} // namespace rtl
