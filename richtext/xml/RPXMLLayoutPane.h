// A document laid out offscreen (TRPLayoutRPData) as a pane of the XML
// component: what tests, tools and benchmarks save and load without a
// control.
#pragma once

#include "richtext/view/RPLayoutRPData.h"
#include "richtext/xml/RPXMLPane.h"

namespace richtext {

class TRPXMLLayoutPane : public IRPXMLPane {
public:
    explicit TRPXMLLayoutPane(TRPLayoutRPData& Data) : data_(Data) {}

    TCustomRPData& GetPaneData() override { return data_; }
    void ClearDocument() override { data_.Clear(); }
    void FormatDocument() override { data_.FormatAt(data_.ClientWidth); }
    const TCustomRPFormattedData* GetFormattedData() override { return &data_; }

private:
    TRPLayoutRPData& data_;
};

} // namespace richtext
