// Folders of the running user: the per-user data folder that the freedesktop
// base-directory rules give a program, making folder paths, and the working
// directory, which bare file names resolve against.
#pragma once

#include <string>

namespace rtl {

// $XDG_DATA_HOME/AppName, or ~/.local/share/AppName when the variable is
// unset, empty or not an absolute path. The folder is not made here.
std::string UserDataFolder(const std::string& AppName);
// Makes the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& Path);
bool DirectoryExists(const std::string& Path);
bool SetCurrentDir(const std::string& Path);
std::string GetCurrentDir();

} // namespace rtl
