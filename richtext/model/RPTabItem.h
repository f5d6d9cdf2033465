// The tab item.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPRectItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace richtext {

// A tab held as a non-text item. StyleNo carries the item kind rpsTab, so the text style it is
// drawn with has to live apart in TextStyleNo. Plain-text import creates these items when the
// style sheet keeps tabs.
class TRPTabItemInfo : public TRPRectItemInfo {
public:
    TRPTabItemInfo() { StyleNo = rpsTab; }
    RTL_DECLARE_CLASS;

    // The MaxInt value is not a usable index, so go through GetEffectiveTextStyleNo before looking
    // up a style. Import stores rpsDefStyleNo here when it is given a negative style.
    int32_t TextStyleNo = 0; // MaxInt: the paragraph's default text style
    std::string Leader;

    // Answers the stored number unresolved, so it can be the MaxInt marker.
    int32_t GetAssociatedTextStyleNo() const override { return TextStyleNo; }
    void SetAssociatedTextStyleNo(int32_t Value) override { TextStyleNo = Value; }
    int32_t GetEffectiveTextStyleNo(const TRPStyle& RPStyle) const;

    // Text export relies on two of these answers: iqTextExport lets the item into a text-only
    // export, and iqUnicodeText says that AsText already gives UTF-16 when asked.
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* RPData,
                          gui::TCanvas* Canvas, bool Printing, bool ForceItemLayout,
                          bool ItemLayoutFlag) override;
    // The shared painter takes the draw item by reference, so both Paint and Print need a non-null
    // DrawItem before they can call it.
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    // Writes what ReadRPFHeaderFields parses back; change the two together.
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    // The result must agree with the iqUnicodeText answer: without that property, a Unicode export
    // converts the text from the default code page, which would garble text that is already
    // UTF-16.
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    void ConvertTextStyles(TCustomRPData& RPData, int32_t UserData) override;
    // TextStyleNo refers to a text style independently of StyleNo, so it has to be flagged as used
    // here and renumbered in UpdateStyles. Otherwise deleting unused styles could leave it
    // pointing at a different style.
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;

private:
    // The painter shared by the screen and the printer.
    void PaintTab(gui::TCanvas& Canvas, int32_t X, int32_t Y, const TRPDrawLineInfo& DrawItem,
                  TRPStyle& RPStyle, TRPItemDrawStates State, bool UseStylePPI, bool Printing,
                  TRPColorMode ColorMode);
};

} // namespace richtext
