// A small set over an enumeration, as the engines' option sets need:
// membership, union, difference and intersection of enum values 0..N-1.
#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>

namespace rtl {

template <class Enum, std::size_t N = 64> class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<Enum> items) {
        for (Enum e : items)
            Include(e);
    }

    bool Contains(Enum e) const { return bits_.test(Index(e)); }
    void Include(Enum e) { bits_.set(Index(e)); }
    void Exclude(Enum e) { bits_.reset(Index(e)); }
    // Includes e when On, else excludes it.
    void Set(Enum e, bool On) { bits_.set(Index(e), On); }
    bool Empty() const { return bits_.none(); }
    void Clear() { bits_.reset(); }

    TSet operator+(const TSet& o) const { return TSet(bits_ | o.bits_); }
    TSet operator-(const TSet& o) const { return TSet(bits_ & ~o.bits_); }
    TSet operator*(const TSet& o) const { return TSet(bits_ & o.bits_); }
    TSet& operator+=(const TSet& o) {
        bits_ |= o.bits_;
        return *this;
    }
    TSet& operator-=(const TSet& o) {
        bits_ &= ~o.bits_;
        return *this;
    }
    bool operator==(const TSet& o) const = default;

    // The set as a bit mask, bit i for enum value i (only for N <= 64).
    unsigned long long Mask() const { return bits_.to_ullong(); }
    static TSet FromMask(unsigned long long m) { return TSet(std::bitset<N>(m)); }

private:
    explicit TSet(std::bitset<N> b) : bits_(b) {}
    static std::size_t Index(Enum e) { return static_cast<std::size_t>(e); }
    std::bitset<N> bits_;
};

} // namespace rtl
