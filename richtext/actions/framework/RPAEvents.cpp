/*
 * Forwards each event to its handler and supplies the outcome when none is set: notifications do
 * nothing, a style request gives -1 and a file operation gives false. Answers are range-checked or
 * held in copies before the caller sees them.
 */
#include "richtext/actions/framework/RPAEvents.h"

#include "richtext/model/RPStyle.h"

namespace richtext {

void TRPAEvents::DoAddStyle(TrvAction& Sender, TCustomRPInfo& StyleInfo) const {
    if (OnAddStyle) OnAddStyle(Sender, StyleInfo);
}

int32_t TRPAEvents::DoStyleNeeded(TrvAction& Sender, TRPStyle& RPStyle,
                                  TCustomRPInfo& StyleInfo) const {
    int32_t styleNo = -1;
    if (OnStyleNeeded) OnStyleNeeded(Sender, RPStyle, StyleInfo, styleNo);
    // Items may never point past their style sheet.
    const int32_t count =
        dynamic_cast<TCustomRPParaInfo*>(&StyleInfo) ? RPStyle.GetParaStyles().Count()
        : dynamic_cast<TRPListInfo*>(&StyleInfo)     ? RPStyle.GetListStyles().Count()
                                                     : RPStyle.GetTextStyles().Count();
    // With 5 text styles, answers 0 to 4 pass and 5 becomes -1. A StyleInfo that is neither a
    // paragraph nor a list style is measured against the text styles.
    return styleNo >= 0 && styleNo < count ? styleNo : -1;
}

void TRPAEvents::DoMarginsChanged(TrvAction& Sender, TCustomRichPaneEdit& Edit) const {
    if (OnMarginsChanged) OnMarginsChanged(Sender, Edit);
}

void TRPAEvents::DoBackgroundChange(TrvAction& Sender, TCustomRichPaneEdit& Edit) const {
    if (OnBackgroundChange) OnBackgroundChange(Sender, Edit);
}

bool TRPAEvents::DoCustomFileOperation(TrvAction& Sender, TCustomRichPaneEdit& Edit,
                                       const std::string& FileName, TRPAFileOperation Operation,
                                       TrvFileSaveFilter& SaveFormat,
                                       int32_t& CustomFilterIndex) const {
    if (!OnCustomFileOperation) return false;
    // The handler works on copies, so what it changes during a save, or before it throws, never
    // reaches the caller.
    TrvFileSaveFilter format = SaveFormat;
    int32_t filterIndex = CustomFilterIndex;
    bool success = false;
    try {
        OnCustomFileOperation(Sender, Edit, FileName, Operation, format, filterIndex, success);
    } catch (const std::exception&) {
        return false;
    }
    // An open hands the values back even when the handler reports no success.
    if (Operation == rpafoOpen) {
        SaveFormat = format;
        CustomFilterIndex = filterIndex;
    }
    return success;
}

TRPAEvents& RPAEvents() {
    static TRPAEvents events;
    return events;
}

} // namespace richtext
