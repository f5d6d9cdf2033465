// A collation of UTF-16 texts by the rules of a named locale, at a strength
// that tells case apart or ignores it (accents count at both); its version
// changes whenever the library's rules for it do.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

enum class TCollationStrength { IgnoreCase, CaseSensitive };

class TCollator {
public:
    // Raises rtl::Exception when the locale's collation is not available.
    TCollator(const std::string& localeName, TCollationStrength strength);
    ~TCollator();
    TCollator(const TCollator&) = delete;
    TCollator& operator=(const TCollator&) = delete;

    // -1, 0 or 1. Safe from several threads once made.
    int Compare(const char16_t* a, int32_t lengthA, const char16_t* b, int32_t lengthB) const;
    const std::string& Name() const { return name_; }
    // The rules' version as four bytes, most significant first.
    uint32_t Version() const;

private:
    std::string name_;
    void* collator_ = nullptr;
};

} // namespace rtl
