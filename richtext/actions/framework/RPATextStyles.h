// The base of every action that changes how selected text looks: the
// editor converts each text style of the selection (or the caret's style)
// through StyleConversion, which applies the action's change to a copy of
// the style and answers an equal existing style or an appended one. The
// style sheet's styles are never changed in place.
#pragma once

#include "richtext/actions/framework/RPAAction.h"

#include <functional>

namespace richtext {

class TFontInfo;

// The conversion of text style StyleNo of Sender's sheet for Action: a
// protected style keeps its number (also one that may not switch, for the
// caret's style alone); else NewStyleNo is the style that Modify makes of
// a copy, found among the existing ones or appended.
void RPAConvertTextStyle(TrvAction& Action, TCustomRichPaneEdit& Sender, int32_t StyleNo,
                         bool AppliedToText, int32_t& NewStyleNo,
                         const std::function<void(TFontInfo&)>& Modify);

class TrvActionTextStyles : public TrvAction {
public:
    RTL_DECLARE_CLASS;

    void ExecuteTarget(gui::TWinControl* Target) override;
    // One conversion of Edit's selection, one undo step; UserData reaches
    // ApplyConversion unchanged.
    void ConvertSelection(TCustomRichPaneEdit& Edit, int32_t UserData);
    // Changes Info, a copy of style StyleNo; Editor runs the conversion (a
    // cell's editor for a selection inside a cell).
    virtual void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                                 int32_t UserData) = 0;
    // The editor's conversion handler: a protected style keeps its number
    // (also one that may not switch, for the caret's style).
    void StyleConversion(TCustomRichPaneEdit& Sender, int32_t StyleNo, int32_t UserData,
                         bool AppliedToText, int32_t& NewStyleNo);
};

} // namespace richtext
