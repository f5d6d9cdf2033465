// The cipher components: TMcRijndael enciphers and deciphers streams, files
// and strings (as one-line Base64 text) in ECB or CBC mode under a key it
// holds. The cipher-text layout, with its final count block, is fixed for peers.
#pragma once

#include "cipher/McCipher.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <string>

namespace cipher {

class TLBBase {
public:
    virtual ~TLBBase() = default;
};

class TLBBaseComponent : public TLBBase {
public:
    std::string GetVersion() const { return "2.07"; }
    void SetVersion(const std::string&) {} // accepted and ignored
};

class TMcCipher : public TLBBaseComponent {
public:
    virtual void DecipherFile(const std::string& inFile, const std::string& outFile) = 0;
    virtual void DecipherStream(rtl::TStream& inStream, rtl::TStream& outStream) = 0;
    virtual std::string DecipherFromBase64(const std::string& s) = 0;
    virtual void EncipherFile(const std::string& inFile, const std::string& outFile) = 0;
    virtual void EncipherStream(rtl::TStream& inStream, rtl::TStream& outStream) = 0;
    virtual std::string EncipherToBase64(const std::string& s) = 0;
    virtual uint64_t GetOutputSize(uint32_t inputSize) = 0;
};

enum TMcCipherMode : uint8_t { cmECB = 0, cmCBC = 1 };

class TMcSymmetricCipher : public TMcCipher {
public:
    virtual void SetKeyFromPassPhrase(const std::string& passPhrase) = 0;
    virtual void SetRandomKey() = 0;

    TMcCipherMode CipherMode = cmECB;
};

enum TMcKeySizeRDL : uint8_t { ks128 = 0, ks192 = 1, ks256 = 2 };

// Streams are read from their position for their whole size (pass them at
// position 0); output is appended at the output's position. A cipher text
// that is too short or whose final block is corrupt raises ECipherException
// "Invalid file format"; an unknown CipherMode raises too.
class TMcRijndael : public TMcSymmetricCipher {
public:
    void DecipherFile(const std::string& inFile, const std::string& outFile) override;
    void DecipherStream(rtl::TStream& inStream, rtl::TStream& outStream) override;
    std::string DecipherFromBase64(const std::string& s) override;
    void EncipherFile(const std::string& inFile, const std::string& outFile) override;
    void EncipherStream(rtl::TStream& inStream, rtl::TStream& outStream) override;
    std::string EncipherToBase64(const std::string& s) override;
    // (inputSize div 16 + 1) * 16: the ECB cipher-text size.
    uint64_t GetOutputSize(uint32_t inputSize) override;

    // The key is the first KeySize bytes of the pass phrase's digest.
    void SetKeyFromPassPhrase(const std::string& passPhrase) override;
    // Key bytes from the operating system's random source.
    void SetRandomKey() override;

    TMcKeySizeRDL GetKeySize() const { return keySize_; }
    // Sets the key length (16, 24 or 32 bytes); set the key after it.
    void SetKeySize(TMcKeySizeRDL value);

private:
    void CheckMode() const;
    TRDLContext MakeContext(bool encrypt) const;

    uint8_t key_[32] = {};
    TMcKeySizeRDL keySize_ = ks128;
    int32_t keySizeBytes_ = 16;
};

} // namespace cipher
