// The table background dialog: a picture (opened from a file, saved to
// one, cleared) and its placement behind a table or its selected cells:
// none, tiled, centred or stretched. OK needs a picture unless the
// placement is None.
#pragma once

#include "platform/gui/Graphic.h"
#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/model/RPTypes.h"

#include <memory>
#include <string>

namespace gui {
class TOpenPictureDialog;
class TSavePictureDialog;
} // namespace gui

namespace richtext {

class TRPOfficeRadioGroup;
class TRPPictureView;

// The items of the placement group.
enum TRPABackgroundItem { rpabgNone, rpabgTiles, rpabgCenter, rpabgStretched };

class TfrmRPTableBack : public TfrmRPBase {
public:
    TfrmRPTableBack();
    ~TfrmRPTableBack() override;

    // The filter of the open dialog (the caller's picture filter).
    std::string OpenFilter;

    // Color shows behind the picture (clNone: the panel's own colour).
    void SetBackground(gui::TColor Color, TRPItemBackgroundStyle Style,
                       const gui::TGraphic* Picture);
    // A copy of the picture (nil without one) and its placement.
    void GetBackground(TRPItemBackgroundStyle& Style,
                       std::unique_ptr<gui::TGraphic>& Picture) const;
    const gui::TGraphic* GetPicture() const { return picture_.get(); }
    void Localize() override;

    // Loads the chosen file; a file that holds no picture keeps the old
    // one and says so.
    void btnOpenClick();
    void btnSaveClick();
    void btnClearClick();
    void UpdateButtons();

    TRPOfficeRadioGroup* rg = nullptr;
    gui::TGroupBox* gbBack = nullptr;
    gui::TButton* btnOpen = nullptr;
    gui::TButton* btnSave = nullptr;
    gui::TButton* btnClear = nullptr;
    gui::TPanel* panImg = nullptr;
    TRPPictureView* img = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
    std::unique_ptr<gui::TSavePictureDialog> spd;

private:
    void ShowPicture(std::unique_ptr<gui::TGraphic> Picture);

    std::unique_ptr<gui::TOpenPictureDialog> opd_;
    std::unique_ptr<gui::TGraphic> picture_;
};

} // namespace richtext
