// The break item: a horizontal line across the document.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFullLineItem.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

// Describes a horizontal rule as a document item that spans the full line. Three public fields,
// thickness, style and colour, feed the overrides that paint, print and export it as text, HTML,
// RTF and RPF. RTF export takes two steps: FillRTFTables can add to the colour list, while SaveRTF
// receives that list as const and can only look colours up. The enumerators are numbered 0 to 4 by
// position, so inserting one in the middle shifts the values after it.
enum TRPBreakLineStyle { blsSolid, blsRectangle, bls3D, blsDotted, blsDashed };

class TRPBreakItemInfo : public TRPFullLineItemInfo {
public:
    TRPBreakItemInfo() { StyleNo = rpsBreak; }
    RTL_DECLARE_CLASS;
    // The caller owns the returned item.
    static std::unique_ptr<TRPBreakItemInfo> CreateWith(TCustomRPData* RPData, uint8_t LineWidth,
                                                        TRPBreakLineStyle LineStyle,
                                                        gui::TColor Color);

    // Holds 0 to 255; assigning 256 wraps to 0.
    uint8_t LineWidth = 1;
    TRPBreakLineStyle LineStyle = blsSolid;
    gui::TColor Color = gui::clNone; // clNone: the colour of text style 0

    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void PaintFullWidth(int32_t Left, int32_t Right, int32_t Top, gui::TCanvas& Canvas,
                        TRPItemDrawStates State, TRPStyle& RPStyle,
                        IRPFormattedData* RPData) override;
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    // The LineWidth parameter hides the field of the same name here; the rule's thickness needs
    // this->LineWidth.
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    void FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                       TCustomRPData& RPData) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    // Paired with ReadRPFHeaderFields: both must agree on the fields and their order, so change
    // them together.
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;

private:
    // Takes the style because a Color of clNone has no value of its own and must be resolved
    // against text style 0.
    gui::TColor LineColor(const TRPStyle& RPStyle) const;
};

} // namespace richtext
