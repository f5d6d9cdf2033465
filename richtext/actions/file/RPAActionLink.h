// A link from one action to another it works with (New to Save, Save to
// Save As): the action named, else the first of its class in the owner's
// action list; a named action that is destroyed is forgotten.
#pragma once

#include "platform/rtl/Exception.h"
#include "richtext/actions/framework/RPAAction.h"
#include "richtext/actions/framework/RPARoutines.h"

namespace richtext {

template <class T> class TRPAActionLink {
public:
    explicit TRPAActionLink(TrvAction& Owner) : owner_(Owner) {}
    ~TRPAActionLink() { Set(nullptr); }
    TRPAActionLink(const TRPAActionLink&) = delete;
    TRPAActionLink& operator=(const TRPAActionLink&) = delete;

    T* Get() const {
        if (linked_) return linked_;
        gui::TActionList* list = owner_.GetActionList();
        return list ? RPAFindOwnedComponent<T>(*list) : nullptr;
    }
    void Set(T* Value) {
        if (linked_ == Value) return;
        if (linked_) linked_->RemoveFreeNotification(&owner_);
        linked_ = Value;
        if (Value) Value->FreeNotification(&owner_);
    }
    // The action; rtl::Exception with Missing when there is none.
    T& Require(const char* Missing) const {
        T* found = Get();
        if (!found) throw rtl::Exception(Missing);
        return *found;
    }
    // For the owner's Notification.
    void Removed(const rtl::TComponent& Component) {
        if (&Component == static_cast<const rtl::TComponent*>(linked_)) linked_ = nullptr;
    }

private:
    TrvAction& owner_;
    T* linked_ = nullptr;
};

} // namespace richtext
