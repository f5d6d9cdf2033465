// What the text-style and paragraph-style actions share: running one
// conversion of an editor's selection with a handler installed for that
// time only, and finding or appending the converted style.
#pragma once

#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"

#include <functional>

namespace richtext {

class TrvAction;

// Installs Handler through SetHandler on Edit and the editors inside it,
// runs Convert, and puts Edit's former handler (read through Event) back
// on the same editors, also when Convert raises.
void RPARunStyleConversion(TCustomRichPaneEdit& Edit,
                           TRPStyleConversionEvent TCustomRichPaneEdit::*Event,
                           void (*SetHandler)(TCustomRichPaneEdit&, const TRPStyleConversionEvent&),
                           const TRPStyleConversionEvent& Handler,
                           const std::function<void()>& Convert);

// The number of a style equal to style StyleNo of Styles changed by Apply:
// the one the panel's OnStyleNeeded names, else an equal existing style
// (StyleNo tried first), else a new one appended (and announced through
// OnAddStyle).
template <class Info, class Infos, class Mask>
int32_t RPAConvertedStyleNo(TrvAction& Action, TRPStyle& Sheet, Infos& Styles, int32_t StyleNo,
                            const Mask& AllProperties, const std::function<void(Info&)>& Apply) {
    Info changed;
    changed.Assign(*Styles.GetItem(StyleNo));
    Apply(changed);
    int32_t result = RPAEvents().DoStyleNeeded(Action, Sheet, changed);
    if (result < 0) result = Styles.FindEqualStyle(StyleNo, changed, AllProperties);
    if (result < 0) {
        Info& added = *Styles.Add();
        added.Assign(changed);
        added.Standard = false;
        result = Styles.Count() - 1;
        RPAEvents().DoAddStyle(Action, added);
    }
    return result;
}

} // namespace richtext
