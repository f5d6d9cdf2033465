#include "app/ChatTexts.h"

#include "platform/rtl/CodePage.h"

#include <map>
#include <mutex>

namespace chatapp::texts {

const std::string& Czech(const char* Utf8) {
    // Keyed by the literal's address: each literal is converted once.
    static std::map<const char*, std::string> converted;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto [at, added] = converted.try_emplace(Utf8);
    if (added) at->second = rtl::Utf8ToAnsi(Utf8);
    return at->second;
}

} // namespace chatapp::texts
