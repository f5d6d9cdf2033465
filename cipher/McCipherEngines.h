// The two implementations behind RijndaelBlocks: portable table-driven code
// and the processor's AES instructions. The library picks one at run time;
// tests and benchmarks call each directly to check that both agree.
#pragma once

#include "cipher/McCipher.h"

namespace cipher::engines {

void PortableBlocks(const TRDLContext& context, uint8_t* blocks, size_t blockCount);

// True when the processor has the AES and SSE4.1 instructions.
bool AesNiAvailable();
// Only to be called when AesNiAvailable() is true.
void AesNiBlocks(const TRDLContext& context, uint8_t* blocks, size_t blockCount);

} // namespace cipher::engines
