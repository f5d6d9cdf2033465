// A link from an action to a component it works with: an action of class T
// named by the program (else the first one of the same action list), or
// the editor a command remembers. The link is dropped when the linked
// component is destroyed first; the owner passes its Notification on.
#pragma once

#include "richtext/actions/framework/RPARoutines.h"

namespace richtext {

template <class T> class TRPALink {
public:
    T* Linked() const { return linked_; }
    // The linked action, else the first of class T in Owner's list.
    T* Get(const gui::TAction& Owner) const {
        if (linked_ || !Owner.GetActionList()) return linked_;
        return RPAFindOwnedComponent<T>(*Owner.GetActionList());
    }
    void Set(rtl::TComponent& Owner, T* Value) {
        if (linked_ == Value) return;
        if (linked_) linked_->RemoveFreeNotification(&Owner);
        linked_ = Value;
        if (Value) Value->FreeNotification(&Owner);
    }
    void Notification(const rtl::TComponent& AComponent, rtl::TOperation Operation) {
        if (Operation == rtl::opRemove && &AComponent == linked_) linked_ = nullptr;
    }

private:
    T* linked_ = nullptr;
};

} // namespace richtext
