// Reference-counted objects reached through interfaces. An object starts
// with a count of 0; every TIntfPtr that holds it adds one and releases one,
// and the object deletes itself when the count returns to 0.
#pragma once

#include <cstdint>
#include <utility>

namespace rtl {

// The root of every counted interface. Interfaces derive from it virtually
// so one object can implement several interfaces with one count.
class IInterface {
public:
    virtual int32_t _AddRef() = 0;
    virtual int32_t _Release() = 0;

protected:
    virtual ~IInterface() = default;
};

// The implementation of the count.
class TInterfacedObject : public virtual IInterface {
public:
    int32_t _AddRef() override { return ++refCount_; }
    int32_t _Release() override {
        int32_t n = --refCount_;
        if (n == 0) delete this;
        return n;
    }
    int32_t RefCount() const { return refCount_; }

protected:
    TInterfacedObject() = default;
    TInterfacedObject(const TInterfacedObject&) = delete;
    TInterfacedObject& operator=(const TInterfacedObject&) = delete;
    ~TInterfacedObject() override = default;

private:
    int32_t refCount_ = 0;
};

// An owning interface reference: the counted equivalent of an interface
// variable. Null is the "nil" interface.
template <class T> class TIntfPtr {
public:
    TIntfPtr() = default;
    TIntfPtr(std::nullptr_t) {}
    TIntfPtr(T* p) : p_(p) { Retain(); }
    TIntfPtr(const TIntfPtr& o) : p_(o.p_) { Retain(); }
    TIntfPtr(TIntfPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> TIntfPtr(const TIntfPtr<U>& o) : p_(o.Get()) { Retain(); }
    ~TIntfPtr() { Drop(); }
    // Takes over a count the caller already holds on p.
    static TIntfPtr Adopt(T* p) {
        TIntfPtr adopted;
        adopted.p_ = p;
        return adopted;
    }

    TIntfPtr& operator=(TIntfPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset() { TIntfPtr().Swap(*this); }
    void Swap(TIntfPtr& o) noexcept { std::swap(p_, o.p_); }

    friend bool operator==(const TIntfPtr& a, const TIntfPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const TIntfPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    void Retain() {
        if (p_) p_->_AddRef();
    }
    void Drop() {
        if (p_) std::exchange(p_, nullptr)->_Release();
    }
    T* p_ = nullptr;
};

} // namespace rtl
