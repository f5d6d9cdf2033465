// What the XML component needs of the control it saves and loads: its
// document data (the style sheet and the view's options are reached
// through it), clearing and formatting it, the control that embedded
// controls are placed in, and where an insertion goes. The view and the
// editor controls implement it; TRPXMLLayoutPane does for a document laid
// out offscreen.
#pragma once

#include "richtext/model/CRPData.h"

namespace richtext {

class TCustomRPFormattedData;
class TCustomRichPane;
class IRPXMLEditorOptions;

class IRPXMLPane {
public:
    virtual TCustomRPData& GetPaneData() = 0;
    virtual void ClearDocument() = 0;
    virtual void FormatDocument() = 0;
    // The parent of embedded controls; nil when there is none.
    virtual rtl::TComponent* GetPaneControl() { return nullptr; }
    // The laid-out document, for the positions where lines wrap; nil when
    // the pane keeps none.
    virtual const TCustomRPFormattedData* GetFormattedData() { return nullptr; }
    // The item index an insertion starts at. The editor answers the
    // caret's item (splitting a text item at the caret first); a pane
    // without a caret inserts at the end.
    virtual int32_t GetInsertionItemNo() { return GetPaneData().GetItemCount(); }
    // The view control whose layout and background travel with the
    // document; nil for a pane that is not one.
    virtual TCustomRichPane* GetRichPaneControl() { return nullptr; }
    // The options of an editor control; nil for a pane that is no editor.
    virtual IRPXMLEditorOptions* GetEditorOptions() { return nullptr; }

protected:
    ~IRPXMLPane() = default;
};

} // namespace richtext
