// Label items: a piece of text drawn in a text style of its own that the
// editor treats as one indivisible item (a field). Registered as kind -200.
// A label measures its text on the screen once and keeps the measures
// until its text or style changes; it draws itself with an optional field
// highlight, and writes itself to HTML, RTF, plain text and RPF. Its RPF
// lines keep the text and item name on one line each (line breaks are
// encoded), and numbers read back must be numbers.
#pragma once

#include "richtext/model/RPItem.h"

namespace richtext {

class TRPLabelItemInfo : public TRPRectItemInfo {
public:
    TRPLabelItemInfo() { StyleNo = rpsLabel; }
    RTL_DECLARE_CLASS;
    static std::unique_ptr<TRPLabelItemInfo> CreateWith(TCustomRPData* RPData, int32_t TextStyleNo,
                                                        const std::string& Text);

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Descent = 0;
    int32_t MinWidth = 0;
    uint8_t Alignment = 0; // 0 left, 1 right, 2 centre
    bool UseStylePPI = false;
    bool Measured = false;
    TCustomRPData* RPData = nullptr; // the owner, not owned
    std::string Text;
    int32_t TextStyleNo = 0;
    bool ProtectTextStyleNo = false;
    TCursor Cursor = 0; // 0: the default cursor

    void Created(TCustomRPData* AData) override { SetOwnerRPData(AData); }

    // ---- introduced ----
    // Draws Text in R in the label's text style, with the field highlight.
    virtual void DrawLabelText(const gui::TRect& R, gui::TCanvas& Canvas, const std::string& AText,
                               TRPColorMode ColorMode, TRPStyle& RPStyle, TRPItemDrawStates State);
    virtual void SetOwnerRPData(TCustomRPData* AData);
    // The text drawn for a printing document and draw item.
    virtual std::string GetLabelText(TCustomRPData* AData, TRPDrawLineInfo* DrawItem);
    // The text as seen from a document.
    virtual std::string GetTextForDocument(TCustomRPData* AData);
    // Measures on the screen when the measures are stale.
    void UpdateMe();
    // The width of GetLabelText on a printing canvas.
    int32_t GetTextWidth(gui::TCanvas& Canvas, TRPDrawLineInfo* DrawItem, TCustomRPData* AData);

    // ---- geometry and painting ----
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* AData) override;
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* AData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    void AdjustToDocWidth(int32_t AWidth, TRPDrawLineInfo& DrawItem, int32_t& ADescent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* AData,
                          gui::TCanvas* Canvas, bool Printing, bool ForceItemLayout,
                          bool ItemLayoutFlag) override;

    // ---- life in a document ----
    int32_t GetAssociatedTextStyleNo() const override { return TextStyleNo; }
    void SetAssociatedTextStyleNo(int32_t Value) override {
        TextStyleNo = Value;
        Measured = false;
    }
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void AfterInsert(TCustomRPData* AData, int32_t ItemNo) override;
    void ReattachToDocument(int32_t ItemNo, TCustomRPData& AData) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& AData, TRPUndoInfo* UndoInfo) override;
    void AfterLoading(TRPLoadFormat) override { Measured = false; }
    bool MouseMove(uint32_t Shift, int32_t X, int32_t Y, int32_t ItemNo,
                   TCustomRPData& AData) override;
    void ConvertTextStyles(TCustomRPData& AData, int32_t UserData) override;
    void ActivateJump(TCustomRPData& AData) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;

    // ---- other forms ----
    std::string AsText(int32_t, TCustomRPData*, bool) override { return Text; }
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;

    // ---- RPF ----
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo, int32_t LineCount,
                     int32_t BodyMode, std::string& Name, bool& BinaryNext) override;

protected:
    // The four lines after the text: text style, minimum width, alignment
    // and the protection word; sequences and notes write them too.
    void SaveRPFLabelLines(rtl::TStream& Stream) const;
    // Reads line I (0..3) of those four; False for a bad number.
    bool ReadRPFLabelLine(std::string_view Line, int32_t I);
    // The item name line: the reading document becomes the owner.
    void ReadRPFNameLine(std::string_view Line, TCustomRPData* AData, std::string& Name);
};

} // namespace richtext
