// How the XML component reaches an editor control: as a view, with the
// editor's options among the layout settings of its document.
#pragma once

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/xml/RPXMLEditorOptions.h"
#include "richtext/xml/RPXMLViewPane.h"

namespace richtext {

// Serves as both the view and its options interface, so the caller needs one object for both.
class TRPXMLEditPane : public TRPXMLViewPane, public IRPXMLEditorOptions {
public:
    // Keeps a reference, so the editor has to outlive the pane.
    explicit TRPXMLEditPane(TCustomRichPaneEdit& Editor)
        : TRPXMLViewPane(Editor), editor_(Editor) {}

    // The pointer is the pane itself and is valid only as long as the pane.
    IRPXMLEditorOptions* GetEditorOptions() override { return this; }
    bool GetEditorOption(TRPXMLEditorOption Option) const override {
        return editor_.EditorOptions.Contains(EditorOption(Option));
    }
    void SetEditorOption(TRPXMLEditorOption Option, bool On) override {
        On ? editor_.EditorOptions.Include(EditorOption(Option))
           : editor_.EditorOptions.Exclude(EditorOption(Option));
    }

private:
    // Names every option without a default label, so a compiler can warn when a new one is added.
    // The last case leaves the switch, which gives the function a return on every path.
    static TRPEditorOption EditorOption(TRPXMLEditorOption Option) {
        switch (Option) {
        case rpxeClearTagOnStyleApp:
            return rpoClearTagOnStyleApp;
        case rpxeCtrlJumps:
            return rpoCtrlJumps;
        case rpxeDoNotWantReturns:
            return rpoDoNotWantReturns;
        case rpxeWantTabs:
            return rpoWantTabs;
        case rpxeAutoSwitchLang:
            break;
        }
        return rpoAutoSwitchLang;
    }

    TCustomRichPaneEdit& editor_;
};

} // namespace richtext
