/*
 * Fetches captions and hints by message number, for one action or a whole list, passing over list
 * entries that are not TrvCustomAction.
 */
#include "richtext/actions/framework/RPACustomAction.h"

#include "richtext/actions/lang/RPALanguages.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvCustomAction, gui::TAction);

void TrvCustomAction::Localize() {
    // Zero leaves the present caption and hint untouched.
    if (MessageId == 0) return;
    SetCaption(RPAGetMessage(MessageId));
    SetHint(RPAGetMessage(MessageId + 1));
}

void RPALocalizeActions(gui::TActionList& Owner) {
    for (int32_t i = 0; i < Owner.Count(); ++i)
        if (auto* action = dynamic_cast<TrvCustomAction*>(&Owner.GetAction(i))) action->Localize();
}

} // namespace richtext
