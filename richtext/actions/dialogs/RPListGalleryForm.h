// The "Bullets and Numbering" gallery: seven bulleted and seven numbered
// list styles shown as pictures drawn by the report helper, with the
// document's own lists near the selection in their places; a style can be
// customised or reset (the gallery's styles are kept for the program's
// run), and for numbered lists the numbering can go on, restart or begin a
// new list. The paragraph-list action applies what it answers.
#pragma once

#include "platform/gui/ImageList.h"
#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/actions/preview/RPReportHelper.h"
#include "richtext/model/RPStyle.h"

#include <array>

namespace richtext {

class TCustomRichPaneEdit;
class TRPOfficeRadioGroup;
class TRPSpinEdit;

// The codes the numbering choices carry.
enum TRPGalleryNumbering { rpgnContinue = 1, rpgnReset = 2, rpgnNewList = 3 };

class TfrmRPListGallery : public TfrmRPBase {
public:
    static constexpr int32_t SlotCount = 7;

    TfrmRPListGallery();
    ~TfrmRPListGallery() override;

    // Shows the lists of the innermost editor's selection.
    void InitFromEditor(TCustomRichPaneEdit& Editor);
    // The chosen style (nil for "None"), the document list it stands for
    // (-1: none) and, on the numbered page, how numbering starts.
    void GetResult(TRPListInfo*& ListStyle, int32_t& ListNo, bool& UseStartFrom,
                   int32_t& StartFrom);
    void Localize() override;
    gui::TButton* GetOkButton() const override { return btnOk; }

    // 0 the bulleted page, 1 the numbered one.
    int32_t ActivePage() const;
    void SetActivePage(int32_t Page);
    TRPOfficeRadioGroup& Group(int32_t Page) const { return Page == 0 ? *rg1 : *rg2; }
    // The document list a slot of a page stands for (-1: none).
    int32_t SlotList(int32_t Page, int32_t Slot) const { return slots_[Page][Slot]; }

    void rg1Click();
    void rg2Click();
    void cmbNumberingClick();
    void Customize(int32_t Page);
    void btnResetClick();

    gui::TPageControl* pc = nullptr;
    gui::TTabSheet* ts1 = nullptr;
    gui::TTabSheet* ts2 = nullptr;
    TRPOfficeRadioGroup* rg1 = nullptr;
    TRPOfficeRadioGroup* rg2 = nullptr;
    gui::TButton* btnEdit1 = nullptr;
    gui::TButton* btnEdit2 = nullptr;
    gui::TComboBox* cmbNumbering = nullptr;
    TRPSpinEdit* seStartFrom = nullptr;
    gui::TButton* btnReset = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
    gui::TImageList il, il2;

    TRPReportHelper helper;
    // The styles shown on each page, the sheet one preview is drawn from,
    // and the templates Reset goes back to.
    TRPStyle RPStyle1, RPStyle2, rpstmp, rpsTemplate1, rpsTemplate2;

private:
    TRPStyle& PageSheet(int32_t Page) { return Page == 0 ? RPStyle1 : RPStyle2; }
    TRPStyle& Template(int32_t Page) { return Page == 0 ? rpsTemplate1 : rpsTemplate2; }
    void DrawPreview(const TRPListInfo& Style, gui::TBitmap& Picture);
    void RedrawPage(int32_t Page);
    // Puts a document list into a slot of its page; answers the slot or
    // -1. StartFrom counts only with Reset.
    int32_t RegisterList(TCustomRichPaneEdit& Editor, int32_t ListNo, int32_t StartFrom, bool Reset,
                         int32_t& Page);
    void GroupClick(int32_t Page);
    int32_t NumberingCode() const;

    std::array<std::array<int32_t, SlotCount>, 2> slots_;
    std::array<int32_t, SlotCount> startFrom_;
};

} // namespace richtext
