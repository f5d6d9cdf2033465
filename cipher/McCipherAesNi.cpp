// The AES instruction path. This file alone is compiled with -maes -msse4.1;
// nothing here runs before AesNiAvailable() has confirmed the instructions.
#include "cipher/McCipherEngines.h"

#include <cpuid.h>
#include <immintrin.h>

namespace cipher::engines {
namespace {

// Eight independent blocks keep the AES unit's pipeline full.
constexpr size_t Lanes = 8;

struct TKeySchedule {
    __m128i Key[15];
    int Rounds;
};

// Deciphering by the equivalent inverse cipher needs InvMixColumns applied to
// the inner round keys; they are derived here so the context stays as it is.
TKeySchedule LoadKeys(const TRDLContext& context) {
    TKeySchedule keys;
    keys.Rounds = context.Rounds;
    for (int r = 0; r <= context.Rounds; ++r) {
        int source = context.Encrypt ? r : context.Rounds - r;
        keys.Key[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(context.RoundKeys[source]));
        if (!context.Encrypt && r > 0 && r < context.Rounds)
            keys.Key[r] = _mm_aesimc_si128(keys.Key[r]);
    }
    return keys;
}

template <bool Encrypt, size_t Count> void Run(const TKeySchedule& keys, uint8_t* blocks) {
    auto* p = reinterpret_cast<__m128i*>(blocks);
    __m128i x[Count];
    for (size_t i = 0; i < Count; ++i)
        x[i] = _mm_xor_si128(_mm_loadu_si128(p + i), keys.Key[0]);
    for (int r = 1; r < keys.Rounds; ++r)
        for (size_t i = 0; i < Count; ++i)
            x[i] =
                Encrypt ? _mm_aesenc_si128(x[i], keys.Key[r]) : _mm_aesdec_si128(x[i], keys.Key[r]);
    for (size_t i = 0; i < Count; ++i)
        _mm_storeu_si128(p + i, Encrypt ? _mm_aesenclast_si128(x[i], keys.Key[keys.Rounds])
                                        : _mm_aesdeclast_si128(x[i], keys.Key[keys.Rounds]));
}

template <bool Encrypt> void RunAll(const TKeySchedule& keys, uint8_t* blocks, size_t count) {
    for (; count >= Lanes; count -= Lanes, blocks += Lanes * RijndaelBlockSize)
        Run<Encrypt, Lanes>(keys, blocks);
    for (; count > 0; --count, blocks += RijndaelBlockSize)
        Run<Encrypt, 1>(keys, blocks);
}

} // namespace

bool AesNiAvailable() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_AES) && (ecx & bit_SSE4_1);
}

void AesNiBlocks(const TRDLContext& context, uint8_t* blocks, size_t blockCount) {
    TKeySchedule keys = LoadKeys(context);
    if (context.Encrypt)
        RunAll<true>(keys, blocks, blockCount);
    else
        RunAll<false>(keys, blocks, blockCount);
}

} // namespace cipher::engines
