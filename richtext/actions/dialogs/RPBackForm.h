// The background dialog of an editor's document: its colour, a background
// picture with its placement and the document's padding (the view's four
// margins), shown live in a sample view that the dialog fills from the
// editor and, after OK, writes back to it.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/model/RPStyle.h"

#include <memory>

namespace gui {
class TColorDialog;
class TSavePictureDialog;
} // namespace gui

namespace richtext {

class TCustomRichPaneEdit;
class TRPColorCombo;
class TRPOfficeRadioGroup;
class TRichPane;
class TrvAction;

class TfrmRPBack : public TfrmRPBase {
public:
    TfrmRPBack();
    ~TfrmRPBack() override;

    // The file whose picture was last taken over as it was (empty at the
    // start, after Clear and after a failed load).
    std::string FileName;

    void SetFromEditor(TCustomRichPaneEdit& Editor, gui::TColorDialog* ColorDialog,
                       TrvAction* Action);
    void ApplyToEditor(TCustomRichPaneEdit& Editor);
    void Localize() override;

    void btnOpenClick();
    void btnSaveClick();
    void btnClearClick();
    void rgClick();
    void cmbColorColorChange();
    void btnMarginsClick();

    gui::TLabel* lblColor = nullptr;
    TRPColorCombo* cmbColor = nullptr;
    TRPOfficeRadioGroup* rg = nullptr;
    gui::TGroupBox* gbBack = nullptr;
    TRichPane* rp = nullptr;
    gui::TButton *btnOpen = nullptr, *btnSave = nullptr, *btnClear = nullptr, *btnMargins = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
    std::unique_ptr<gui::TSavePictureDialog> spd;
    TRPStyle RPStyle1;

private:
    // The radio item that shows the sample's placement.
    void ShowPlacement();
    void EnablePictureButtons();
    TrvAction* action_ = nullptr;
};

} // namespace richtext
