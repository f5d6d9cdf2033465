// Label items: a piece of text drawn in a text style of its own that the
// editor treats as one indivisible item (a field). Registered as kind -200.
// Declared here with what the document's structure operations need (its
// owner, text and text style, which unused-style removal keeps and
// renumbers) and its RPF form; measuring and painting come with its own
// part.
#pragma once

#include "richtext/model/RPItem.h"

namespace richtext {

class TRPLabelItemInfo : public TRPRectItemInfo {
public:
    TRPLabelItemInfo() { StyleNo = rpsLabel; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Descent = 0;
    int32_t MinWidth = 0;
    uint8_t Alignment = 0;
    bool UseStylePPI = false;
    bool Measured = false;
    TCustomRPData* RPData = nullptr; // the owner, not owned
    std::string Text;
    int32_t TextStyleNo = 0;
    bool ProtectTextStyleNo = false;
    TCursor Cursor = 0;

    void Created(TCustomRPData* AData) override { SetOwnerRPData(AData); }
    virtual void SetOwnerRPData(TCustomRPData* AData);
    int32_t GetAssociatedTextStyleNo() const override { return TextStyleNo; }
    void SetAssociatedTextStyleNo(int32_t Value) override { TextStyleNo = Value; }
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void AfterInsert(TCustomRPData* AData, int32_t ItemNo) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;
    std::string AsText(int32_t, TCustomRPData*, bool) override { return Text; }
    void AfterLoading(TRPLoadFormat) override { Measured = false; }

    // RPF: after the header, the text, TextStyleNo, MinWidth, Alignment,
    // "protect" or "no-protect", the item name and the extra properties.
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;

protected:
    // The four lines of the label's own fields, written and read by
    // labels and sequences alike; Index counts from the text style line.
    void SaveRPFLabelFields(rtl::TStream& Stream) const;
    bool ReadRPFLabelField(int32_t Index, std::string_view Line);
};

} // namespace richtext
