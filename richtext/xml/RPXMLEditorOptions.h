// The options of an editor that travel with its document's layout
// settings, as the XML settings see them. An editor's pane answers them;
// a view has none, so the XML component needs nothing of the editor.
#pragma once

namespace richtext {

enum TRPXMLEditorOption {
    rpxeClearTagOnStyleApp,
    rpxeCtrlJumps,
    rpxeDoNotWantReturns,
    rpxeWantTabs,
    rpxeAutoSwitchLang
};

class IRPXMLEditorOptions {
public:
    virtual bool GetEditorOption(TRPXMLEditorOption Option) const = 0;
    virtual void SetEditorOption(TRPXMLEditorOption Option, bool On) = 0;

protected:
    ~IRPXMLEditorOptions() = default;
};

} // namespace richtext
