// The "Paste Special" list: the formats the clipboard holds that an editor
// can paste, in a fixed order, each entry carrying its format's code; the
// first is preselected and a double click chooses as OK does.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"

namespace richtext {

// The codes the entries carry.
enum TRPPasteFormat {
    rppfDocument = 1,
    rppfRTF = 2,
    rppfText = 3,
    rppfUnicodeText = 4,
    rppfBitmap = 5,
    rppfMetafile = 6
};

class TfrmRPList : public TfrmRPBase {
public:
    TfrmRPList();

    // Fills the list from the clipboard; FormatTitle names the engine's
    // own format.
    void Init(const std::string& FormatTitle);
    // The chosen entry's code, 0 when none.
    int32_t SelectedFormat() const;
    void Localize() override;

    gui::TLabel* Label1 = nullptr;
    gui::TListBox* lst = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
};

} // namespace richtext
