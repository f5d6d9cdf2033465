// The font actions: Fonts applies the name, size, colour, style and
// character set of its Font (asked through the desktop's font dialog with
// UserInterface); FontEx applies only the members of ValidProperties, as
// the main window's font name and size boxes use it, and gathers what
// the selected text shares.
#pragma once

#include "platform/gui/Font.h"
#include "richtext/actions/framework/RPATextStyles.h"
#include "richtext/actions/styles/RPAFontExValues.h"

namespace richtext {

class TrvActionFonts : public TrvActionTextStyles {
public:
    TrvActionFonts();
    RTL_DECLARE_CLASS;

    bool UserInterface = true;
    gui::TFont Font;

    void ExecuteTarget(gui::TWinControl* Target) override;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    // The font dialog on Font; True when it confirmed a font into Font.
    bool AskFont();
};

class TrvActionFontEx : public TrvActionFonts {
public:
    TrvActionFontEx();
    RTL_DECLARE_CLASS;

    // The values besides Font; Values.Font is not used (Font is).
    TRPAFontExValues Values;

    // With UserInterface: the shared values of the selection, then the
    // program's font dialog; what it decides is applied.
    void ExecuteTarget(gui::TWinControl* Target) override;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
    // ValidProperties := what every selected text style shares, the values
    // from the first of them.
    void GatherSelection(TCustomRichPaneEdit& Edit);
    void VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit& View,
                   TRPAWalkData& UserData) override;
    bool ContinueWalk(TRPAWalkData& UserData) override;
};

} // namespace richtext
