/*
 * Finds a program on the search path, runs it to its end or a time-out with its standard streams
 * on the null device, and provides a temporary folder that is removed with its owner.
 * RunChildProcess starts the child with posix_spawn and then polls for its exit in the calling
 * thread. A failed start or a time-out comes back in the result, while a folder that cannot be
 * created raises.
 */
#include "platform/rtl/ChildProcess.h"

#include "platform/rtl/Exception.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rtl {

namespace {

// Requires a regular file because folders can carry the execute permission too; the error code
// keeps a failed lookup from throwing.
bool IsExecutable(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindProgram(const std::string& Name) {
    if (Name.empty()) return {};
    if (Name.find('/') != std::string::npos) return IsExecutable(Name) ? Name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry count: "/bin:" tries /bin and then the current folder, which
    // an empty entry means.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + Name;
        if (IsExecutable(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

TChildProcessResult RunChildProcess(const std::string& Program,
                                    const std::vector<std::string>& Arguments, int32_t TimeoutMs) {
    TChildProcessResult result;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& argument : Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a time-out ends whatever it started too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid its group id, which kill(-pid) below depends on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, Program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return result;
    result.Started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A child ended by a signal has no exit code, so ExitCode keeps its initial value.
            if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
            return result;
        }
        if (done < 0) return result;
        if (std::chrono::steady_clock::now() >= deadline) {
            // The negative pid signals the whole group; the blocking waitpid then collects the
            // child, so that it does not stay a zombie.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.TimedOut = true;
            return result;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, so short runs are noticed quickly and
        // long ones cost few wake-ups.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

TTempFolder::TTempFolder(const std::string& Prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    // mkdtemp replaces the six X in place, so path_ holds the real name afterwards.
    path_ = (base / (Prefix + "XXXXXX")).string();
    if (!mkdtemp(path_.data())) throw EFCreateError("Cannot create folder " + path_);
}

TTempFolder::~TTempFolder() {
    // Takes the error instead of a throw, which would end the program when it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace rtl
