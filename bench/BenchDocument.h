// A document of the benchmarks: a view's root document on a given style
// sheet that answers the model's questions with their plain defaults.
#pragma once

#include "richtext/model/CRPData.h"

namespace richtext {

class TBenchData : public TCustomRPData {
public:
    explicit TBenchData(TRPStyle& sheet) : sheet_(sheet) {}
    ~TBenchData() override { Clear(); }
    TRPStyle* GetRPStyle() const override { return &sheet_; }
    uint16_t GetFlags() const override { return rpdfViewRoot; }
    void SetFlags(uint16_t) override {}
    TRPRTFOptions GetRTFOptions() const override { return {rprtfDuplicateUnicode}; }
    std::string DoURLNeeded(int32_t) override { return {}; }
    void DoControlAction(TRPControlAction, int32_t, rtl::TComponent*) override {}

private:
    TRPStyle& sheet_;
};

} // namespace richtext
