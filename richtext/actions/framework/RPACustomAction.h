// The base of every editing action: its caption and hint come from the
// current interface language by message number (MessageId the caption,
// MessageId + 1 the hint), and Disabled keeps it off whatever its target.
#pragma once

#include "platform/gui/Action.h"

#include <cstdint>

namespace richtext {

class TrvCustomAction : public gui::TAction {
public:
    RTL_DECLARE_CLASS;

    // 0: the action has no translated caption.
    uint16_t MessageId = 0;
    bool Disabled = false;

    // Caption and hint from the current language.
    virtual void Localize();
};

// Localizes every editing action of the list, in the list's order.
void RPALocalizeActions(gui::TActionList& Owner);

} // namespace richtext
