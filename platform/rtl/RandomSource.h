// The system's source of unpredictable bytes, for keys and initialisation
// vectors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtl {

// Fills the buffer; raises Exception "No random bytes: <reason>" when the
// system cannot give them.
void FillSystemRandom(uint8_t* Buffer, size_t Count);

} // namespace rtl
