// Label items: a piece of text drawn in a text style of its own that the
// editor treats as one indivisible item (a field). Registered as kind -200.
// Declared here with what the document's structure operations need (its
// owner, text and text style, which unused-style removal keeps and
// renumbers); measuring, painting and its RPF form come with its own part.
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
};

} // namespace richtext
