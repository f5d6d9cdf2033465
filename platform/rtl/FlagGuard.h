// A Boolean flag set for the life of a guard and cleared on every way out,
// an exception included: the echo guard of two-way bindings.
#pragma once

namespace rtl {

class TFlagGuard {
public:
    explicit TFlagGuard(bool& Flag) : flag_(Flag) { flag_ = true; }
    ~TFlagGuard() { flag_ = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace rtl
