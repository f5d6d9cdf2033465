// A view control as a pane of the XML component: its document, its
// clearing and formatting, the control itself as the parent of embedded
// controls and as the owner of the layout and background settings.
#pragma once

#include "richtext/view/RichPane.h"
#include "richtext/xml/RPXMLPane.h"

namespace richtext {

class TRPXMLViewPane : public IRPXMLPane {
public:
    explicit TRPXMLViewPane(TCustomRichPane& Control) : control_(Control) {}
    // Deleted as itself or as the editor's pane that derives from it.
    virtual ~TRPXMLViewPane() = default;

    TCustomRPData& GetPaneData() override { return control_.RPData(); }
    void ClearDocument() override { control_.ClearDocument(); }
    void FormatDocument() override { control_.FormatDocument(); }
    rtl::TComponent* GetPaneControl() override { return &control_; }
    const TCustomRPFormattedData* GetFormattedData() override { return &control_.RPData(); }
    TCustomRichPane* GetRichPaneControl() override { return &control_; }

private:
    TCustomRichPane& control_;
};

} // namespace richtext
