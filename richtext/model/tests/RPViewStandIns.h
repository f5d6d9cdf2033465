// Stand-ins for the services of the view that the model calls: they answer
// fixed values and record what they were asked, so that model tests run
// without a view.
#pragma once

#include "richtext/model/RPViewServices.h"

#include <string>
#include <vector>

namespace richtext::testing {

class TStandInFormattedData : public IRPFormattedData {
public:
    int32_t Width = 400;
    int32_t FirstJumpNo = 0;
    bool Animations = true;
    std::vector<int32_t> Jumps;
    TCursor Cursor = 0;
    std::string Hint;
    // What a style conversion answers; -1 keeps the style.
    int32_t ConvertedStyleNo = -1;

    int32_t GetFirstJumpNo() const override { return FirstJumpNo; }
    void DoJump(int32_t JumpNo) override { Jumps.push_back(JumpNo); }
    void DoStyleConversion(int32_t& StyleNo, int32_t, bool, int32_t) override {
        if (ConvertedStyleNo >= 0) StyleNo = ConvertedStyleNo;
    }
    bool AllowAnimations() const override { return Animations; }
    int32_t GetWidth() const override { return Width; }
    void SetControlCursor(TCursor ACursor) override { Cursor = ACursor; }
    void SetControlHint(const std::string& AHint) override { Hint = AHint; }
    void GetStoreRange(int32_t, TRPStoreRange& Range) override {
        Range.StartItemNo = 0;
        Range.EndItemNo = -1;
    }
};

class TStandInViewData : public IRPViewData {
public:
    uint16_t Flags = rpdfViewRoot;
    std::vector<TRPControlAction> Actions;
    std::string URL;

    void DoControlAction(TRPControlAction Action, int32_t, rtl::TComponent*) override {
        Actions.push_back(Action);
    }
    std::string DoURLNeeded(int32_t) override { return URL; }
    TCustomRPData* GetEditedSubData() const override { return nullptr; }
    uint16_t GetFlags() const override { return Flags; }
    void SetFlags(uint16_t AFlags) override { Flags = AFlags; }
};

// A document that knows image lists by their tags.
class TStandInListDocument : public IRPListStylesDocument {
public:
    std::vector<gui::TCustomImageList*> ImageLists;
    gui::TCustomImageList* DoRPFImageListNeeded(int64_t Tag) override {
        for (gui::TCustomImageList* list : ImageLists)
            if (list->Tag == Tag) return list;
        return nullptr;
    }
};

} // namespace richtext::testing
