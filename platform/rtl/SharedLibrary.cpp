/*
 * Finds the running program's folder through /proc and wraps dlopen and dlsym for libraries named
 * by absolute path.
 */
#include "platform/rtl/SharedLibrary.h"

#include <climits>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

std::string ProgramDirectory() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the returned length bounds the text.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string file(path, static_cast<size_t>(length));
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

TSharedLibrary::TSharedLibrary(const std::string& Path) {
    struct stat info {};
    if (Path.empty() || Path[0] != '/' || ::stat(Path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return;
    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    handle_ = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* TSharedLibrary::Symbol(const std::string& Name) const {
    return handle_ ? ::dlsym(handle_, Name.c_str()) : nullptr;
}

} // namespace rtl
