/*
 * Fills a buffer with getrandom, asking again for the rest whenever a call is interrupted or gives
 * fewer bytes than were asked for.
 */
#include "platform/rtl/RandomSource.h"

#include "platform/rtl/Exception.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/random.h>

namespace rtl {

void FillSystemRandom(uint8_t* Buffer, size_t Count) {
    while (Count > 0) {
        ssize_t n = getrandom(Buffer, Count, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Exception(std::string("No random bytes: ") + std::strerror(errno));
        Buffer += n;
        Count -= static_cast<size_t>(n);
    }
}

} // namespace rtl
