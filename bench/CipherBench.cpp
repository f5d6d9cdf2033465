// AES-128-ECB throughput on 1 MB: our block cipher (with the AES
// instructions when present, and the portable code for reference), our
// component enciphering a memory stream with its final block, and OpenSSL's
// EVP interface over the same buffer.
#include "cipher/McCipherEngines.h"
#include "cipher/McClass.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <vector>

namespace {

// Each benchmark fills its own copy of one fixed 1 MiB buffer and sets up its key before the timed
// loop, so only the enciphering is measured. The two block benchmarks encipher in place, each
// iteration taking the previous one's output as input, while the stream and OpenSSL ones read
// unchanged input and write elsewhere. All end in the same throughput report, which makes their
// rates comparable.
constexpr size_t Size = 1 << 20;
const uint8_t Key[16] = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                         0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};

std::vector<uint8_t> Data() {
    std::vector<uint8_t> data(Size);
    // The cast keeps the low byte: i = 8 gives 255, i = 9 gives 286 - 256 = 30.
    for (size_t i = 0; i < Size; ++i)
        data[i] = uint8_t(i * 31 + 7);
    return data;
}

void Throughput(benchmark::State& state) {
    // Called after the loop, when the iteration count is final.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size));
}

void BM_Ours_RijndaelBlocks(benchmark::State& state) {
    auto data = Data();
    cipher::TRDLContext context;
    cipher::InitRijndael(Key, 16, context, true);
    for (auto _ : state) {
        // Size must stay a multiple of 16: 1048576 / 16 = 65536 whole blocks.
        cipher::RijndaelBlocks(context, data.data(), Size / 16);
        benchmark::DoNotOptimize(data.data());
    }
    Throughput(state);
}

void BM_Ours_PortableBlocks(benchmark::State& state) {
    auto data = Data();
    cipher::TRDLContext context;
    cipher::InitRijndael(Key, 16, context, true);
    for (auto _ : state) {
        cipher::engines::PortableBlocks(context, data.data(), Size / 16);
        benchmark::DoNotOptimize(data.data());
    }
    Throughput(state);
}

void BM_Ours_EncipherStream(benchmark::State& state) {
    auto data = Data();
    cipher::TMcRijndael component;
    component.SetKeyFromPassPhrase("benchmark");
    rtl::TMemoryStream in(std::string(data.begin(), data.end())), out;
    for (auto _ : state) {
        out.Clear(); // keeps its memory, as OpenSSL's output buffer is kept
        in.SetPosition(0);
        component.EncipherStream(in, out);
        benchmark::DoNotOptimize(out.Memory());
    }
    Throughput(state);
}

void BM_OpenSsl_Aes128Ecb(benchmark::State& state) {
    auto data = Data();
    std::vector<uint8_t> out(Size + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, Key, nullptr);
    // Without padding, whole blocks come out of EVP_EncryptUpdate alone, so no EVP_EncryptFinal_ex
    // call is needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    for (auto _ : state) {
        int written = 0;
        EVP_EncryptUpdate(context, out.data(), &written, data.data(), int(Size));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    Throughput(state);
}

} // namespace

BENCHMARK(BM_Ours_RijndaelBlocks);
BENCHMARK(BM_Ours_PortableBlocks);
BENCHMARK(BM_Ours_EncipherStream);
BENCHMARK(BM_OpenSsl_Aes128Ecb);
BENCHMARK_MAIN();
