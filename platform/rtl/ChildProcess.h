// Running another program to its end: found by name in PATH, started with
// its arguments as they are (no shell reads them), its standard input and
// output connected to nothing, and killed with every process it started
// when it runs past a time limit. A private temporary folder for the files
// such a program reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {

struct TChildProcessResult {
    bool Started = false;
    bool TimedOut = false;
    int ExitCode = -1; // -1 unless the program ended by itself
};

// The full path of an executable file named Name in a folder of PATH (Name
// itself when it holds a slash and is executable); empty when none.
std::string FindProgram(const std::string& Name);

TChildProcessResult RunChildProcess(const std::string& Program,
                                    const std::vector<std::string>& Arguments, int32_t TimeoutMs);

// A new folder only this user can enter, under the system's temporary
// folder, removed with all it holds when the object goes; the constructor
// raises EFCreateError when it cannot be made.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& Prefix);
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace rtl
