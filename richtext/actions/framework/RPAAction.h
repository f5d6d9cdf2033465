// The base of the actions that work on a rich-text editor: the editor is
// Control, else the control panel's DefaultControl, else the focused
// editor, always the one that owns the whole document (never a table
// cell's editor). WalkItems visits selected items, cells included.
#pragma once

#include "richtext/actions/framework/RPACustomAction.h"
#include "richtext/actions/framework/RPATypes.h"

namespace richtext {

class TCustomRPData;
class TCustomRichPaneEdit;

class TrvAction : public TrvCustomAction {
public:
    ~TrvAction() override;
    RTL_DECLARE_CLASS;

    TCustomRichPaneEdit* GetControl() const { return control_; }
    void SetControl(TCustomRichPaneEdit* Value);

    // The editor to work on; rtl::EInvalidCast when the chosen control is
    // no editor, nil when there is none.
    virtual TCustomRichPaneEdit* GetControl(gui::TWinControl* Target);
    // Called by WalkItems for every item it reaches.
    virtual void VisitItem(TCustomRPData& /*RPData*/, int32_t /*ItemNo*/,
                           TCustomRichPaneEdit& /*View*/, TRPAWalkData& /*UserData*/) {}
    // Asked by WalkItems before each further item.
    virtual bool ContinueWalk(TRPAWalkData& /*UserData*/) { return true; }

    // Serves the named editor whatever has the focus, else a focused editor.
    bool HandlesTarget(gui::TWinControl* Target) override;
    // Enabled while the panel's ActionsEnabled holds and Disabled does not.
    void UpdateTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    // Visits items FirstItemNo..LastItemNo of RPData depth first, each
    // after the documents inside it; a table with a cell selection
    // instead has its selected cells visited whole.
    void WalkItems(TCustomRPData& RPData, TCustomRichPaneEdit& View, int32_t FirstItemNo,
                   int32_t LastItemNo, TRPAWalkData& UserData);

protected:
    // The control a target chooses: Control, DefaultControl, else Target.
    rtl::TComponent* ChosenControl(gui::TWinControl* Target) const;
    bool ActionsAllowed() const;

private:
    // Every sub-document of the item, each walked whole; False when the
    // walk was stopped.
    bool WalkSubDocuments(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit& View,
                          TRPAWalkData& UserData);
    TCustomRichPaneEdit* control_ = nullptr;
};

} // namespace richtext
