// Stand-ins for what the view provides to the model: the document data of
// a view (settings kept in fields, events recorded), a formatted document
// that records jumps, cursors, hints and style conversions, and a document
// that knows image lists by their tags. They let model tests run without a
// view.
#pragma once

#include "richtext/model/CRPData.h"
#include "richtext/model/RPViewServices.h"

#include <string>
#include <vector>

namespace richtext::testing {

// A view's own top-level document data.
class TStandInRPData : public TCustomRPData {
public:
    explicit TStandInRPData(TRPStyle* Style = nullptr) : Sheet(Style) {}
    ~TStandInRPData() override { Clear(); }

    TRPStyle* Sheet;
    uint16_t Flags = rpdfViewRoot;
    TRPOptions Options;
    TRPFOptions RPFOptions;
    TRPFWarnings Warnings;
    TRPPaletteAction PaletteMode = rppaDoNothing;
    std::string URL;
    std::vector<TRPControlAction> ControlActions;
    std::vector<std::pair<TRPItemAction, std::string>> ItemActions;
    std::vector<gui::TCustomImageList*> ImageLists;

    TRPStyle* GetRPStyle() const override { return Sheet; }
    uint16_t GetFlags() const override { return Flags; }
    void SetFlags(uint16_t Value) override { Flags = Value; }
    TRPOptions GetOptions() const override { return Options; }
    void SetOptions(TRPOptions Value) override { Options = Value; }
    TRPFOptions GetRPFOptions() const override { return RPFOptions; }
    void SetRPFOptions(TRPFOptions Value) override { RPFOptions = Value; }
    TRPFWarnings GetRPFWarnings() const override { return Warnings; }
    void SetRPFWarnings(TRPFWarnings Value) override { Warnings = Value; }
    TRPPaletteAction GetDoInPaletteMode() const override { return PaletteMode; }
    std::string DoURLNeeded(int32_t) override { return URL; }
    void DoControlAction(TRPControlAction Action, int32_t, rtl::TComponent*) override {
        ControlActions.push_back(Action);
    }
    void DoItemAction(TRPItemAction Action, TCustomRPItemInfo*, std::string& Text,
                      TCustomRPData*) override {
        ItemActions.emplace_back(Action, Text);
    }
    gui::TCustomImageList* DoRPFImageListNeeded(int64_t Tag) override {
        for (gui::TCustomImageList* list : ImageLists)
            if (list->Tag == Tag) return list;
        return nullptr;
    }
};

// A document laid out by the view.
class TStandInFormattedData : public TStandInRPData, public IRPFormattedData {
public:
    using TStandInRPData::TStandInRPData;

    int32_t Width = 400;
    int32_t FirstJumpNo = 0;
    bool Animations = true;
    std::function<void(TRPGraphicItemInfo&)> OnMakeAnimator;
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
    void MakeAnimator(TRPGraphicItemInfo& Item) override {
        if (OnMakeAnimator) OnMakeAnimator(Item);
    }
    int32_t GetWidth() const override { return Width; }
    void SetControlCursor(TCursor ACursor) override { Cursor = ACursor; }
    void SetControlHint(const std::string& AHint) override { Hint = AHint; }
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
