// Hexadecimal text to bytes and back, for the test tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    // An odd last digit is dropped: "ABC" gives the single byte AB. Adding to i, not subtracting
    // from size(), keeps an empty text from wrapping around.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Two capital digits per byte, high half first: 0x3F becomes "3F".
inline std::string ToHex(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < size; ++i)
        hex += {digits[data[i] >> 4], digits[data[i] & 15]};
    return hex;
}

inline std::string ToHex(const std::string& bytes) {
    return ToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
