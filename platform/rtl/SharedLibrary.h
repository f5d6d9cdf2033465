// Shared libraries loaded while the program runs, by full path only (a bare
// name would let the current folder or the search path choose the file),
// and the folder the running program lies in.
#pragma once

#include <string>

namespace rtl {

// The folder of the running program's file, without a trailing slash;
// empty when the system cannot tell.
std::string ProgramDirectory();

// A loaded library; it stays loaded for the life of the process (code from
// it may still be running when its owner goes).
class TSharedLibrary {
public:
    // Loads Path when it names an existing file by an absolute path;
    // Loaded() tells whether it worked.
    explicit TSharedLibrary(const std::string& Path);
    bool Loaded() const { return handle_ != nullptr; }
    // The address of an exported symbol, nil when absent or not loaded.
    void* Symbol(const std::string& Name) const;

private:
    void* handle_ = nullptr;
};

} // namespace rtl
