// The control item.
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
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

// A control of the GUI layer (a gui::TControl; another component is kept
// but neither placed, drawn nor focused) in a paragraph, at its own width
// or at a percentage of the document's; it paints itself on screen and
// prints as its picture.
class TRPControlItemInfo : public TRPRectItemInfo {
public:
    TRPControlItemInfo() { StyleNo = rpsComponent; }
    ~TRPControlItemInfo() override;
    RTL_DECLARE_CLASS;

    bool Resizable = false;
    bool Visible = true;
    std::unique_ptr<rtl::TComponent> Control;
    // 1 to 100: the control takes that share of the document's width.
    int32_t PercentWidth = 0;

    int32_t GetWidth() const override { return ControlWidth() + 2 * Spacing; }
    int32_t GetHeight() const override { return ControlHeight() + 2 * Spacing; }
    int32_t GetImageWidth(const TRPStyle&) const override { return ControlWidth(); }
    int32_t GetImageHeight(const TRPStyle&) const override { return ControlHeight(); }
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void PlaceAt(int32_t X, int32_t Y, bool Show) override;
    // With a percent width the control's width follows the document's
    // (never below 0); while printing only the draw item does.
    void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* RPData,
                          gui::TCanvas* Canvas, bool Printing, bool ForceItemLayout,
                          bool ItemLayoutFlag) override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode) override;
    std::unique_ptr<TRPDrawLineInfo>
    CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) override;
    bool OwnsControl(const rtl::TComponent* AControl) const override {
        return AControl && AControl == Control.get();
    }
    void Focus() override;
    void BeforeInsert(TCustomRPData* RPData, std::string& Text, bool KeepDetached) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo* UndoInfo) override;
    void ReattachToDocument(int32_t ItemNo, TCustomRPData& RPData) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    // With rpfoSaveControlsBody the control's class name and component
    // stream follow the extra properties.
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    // Only classes registered as document controls are made from data.
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;
    // HTML, RTF and text come from the view (DoSaveComponentToFile).
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;

private:
    // The control as a control of the GUI layer, or nil.
    gui::TControl* GetControl() const;
    int32_t ControlWidth() const;
    int32_t ControlHeight() const;
    bool HasPercentWidth() const { return PercentWidth >= 1 && PercentWidth <= 100; }
    // Hidden, and shown in Parent (or nowhere).
    void TakeControl(std::unique_ptr<rtl::TComponent> AControl, rtl::TComponent* Parent);
};

} // namespace richtext
