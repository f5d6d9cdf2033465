/*
 * Shows list styles as pictures on a bulleted and a numbered page and turns the user's pick into a
 * style, a document list number and a start value. Styles pass from the store, which outlives the
 * dialog, into the sheets this dialog shows; fresh templates serve Reset. InitFromEditor lays the
 * document's lists over the shown sheets only, while Customize and btnResetClick write the store
 * as well. slots_ tells which document list a place stands for, so it must change together with
 * the sheet. In both groups item 0 is "None" and item n means slot n - 1. A changed sheet needs
 * RedrawPage, then the group's click handler, to bring pictures and buttons into line.
 */
#include "richtext/actions/dialogs/RPListGalleryForm.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPListPreview.h"
#include "richtext/actions/dialogs/RPListTemplates.h"
#include "richtext/actions/dialogs/RPParaListForm.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/editor/RichPaneEdit.h"

#include <algorithm>
#include <cstdlib>

namespace richtext {

using namespace gui;

namespace {

constexpr int MsgGalleryCaption = 446, MsgBulleted = 447, MsgNumbered = 448, MsgBulletedLists = 449;
constexpr int MsgNumberedLists = 450, MsgCustomize = 451, MsgReset = 452, MsgNone = 453;
constexpr int MsgContinue = 454, MsgResetTo = 455, MsgNewList = 456;
// The image lists, the bitmaps added to them and the scaling in DrawPreview share this size, so
// they must go on using the same two values.
constexpr int32_t kPictureWidth = 67, kPictureHeight = 93;

// The gallery's styles, kept from the first gallery to the program's end:
// a customised or reset style shows in every later gallery.
struct TGalleryStore {
    // Sheet 0 holds the bulleted styles and sheet 1 the numbered ones, matching the page numbers
    // of the dialog.
    TRPStyle Sheets[2];
    TGalleryStore() {
        // The template makers append and name each style by the count so far, so the lists must be
        // empty for the names to begin at "1".
        for (TRPStyle& sheet : Sheets)
            sheet.GetListStyles().Clear();
        RPAMakeBulletedTemplates(Sheets[0].GetListStyles());
        RPAMakeNumberedTemplates(Sheets[1].GetListStyles());
    }
};

TGalleryStore& Store() {
    // A local static is built on the first call, so the templates are made only when a gallery
    // first asks for them.
    static TGalleryStore store;
    return store;
}

// The small grey text and close lines every preview is drawn with.
void SetPreviewStyles(TRPStyle& Sheet) {
    // Each collection is emptied and given one entry, so text style 0, the one DrawPreview names
    // for its dashes, is this small grey one.
    TFontInfos& texts = Sheet.GetTextStyles();
    texts.Clear();
    TFontInfo& text = *texts.Add();
    text.StyleName = "Normal text";
    text.FontName = "Arial";
    text.Size = 6;
    text.Style = TFontStyles{fsBold};
    text.Color = clBtnShadow;
    text.BackColor = clBtnFace;
    text.CharSpacing = -1;
    TParaInfos& paras = Sheet.GetParaStyles();
    paras.Clear();
    TParaInfo& para = *paras.Add();
    para.LineSpacingType = rplsSpaceBetween;
    para.LineSpacing = 2;
    // Without wrapping a row of 104 dashes stays one line; wrapped to a picture 67 wide it would
    // fill many.
    para.Options.Include(rppaoNoWrap);
    // This also empties the list styles, so it has to run before a sheet is filled with templates.
    Sheet.GetListStyles().Clear();
}

// Index of the style's name as a slot: "1" to "7" name theirs, anything
// else the last.
int32_t PreferredSlot(const std::string& Name) {
    char* end = nullptr;
    // The number must be the whole name: "3" gives slot 2, while "3a", "0", "8" and an empty name
    // give slot 6.
    const long number = std::strtol(Name.c_str(), &end, 10);
    if (Name.empty() || *end != 0 || number < 1 || number > TfrmRPListGallery::SlotCount)
        return TfrmRPListGallery::SlotCount - 1;
    return static_cast<int32_t>(number) - 1;
}

// The list of the paragraph at ItemNo: False without a marker.
bool ParagraphList(const TCustomRPData& Data, int32_t ItemNo, int32_t& ListNo, int32_t& StartFrom,
                   bool& Reset) {
    int32_t level = 0;
    // The level is asked for but dropped, since the gallery deals with whole lists. The other
    // values count only when the answer is True.
    return Data.GetItemListInfo(ItemNo, ListNo, level, StartFrom, Reset) >= 0;
}

} // namespace

// Builds the controls, fills the sheets and draws both pages, in that order, because drawing needs
// the sheets, the groups and the helper's view. Until InitFromEditor runs, no slot stands for a
// document list.
TfrmRPListGallery::TfrmRPListGallery() : helper() {
    SetCaption("Bullets and Numbering");
    Position = poScreenCenter;
    HelpContext = 91100;
    SetClientSize(483, 416);
    for (auto& page : slots_)
        page.fill(-1);
    // A negative start means that no restart is known for the slot. Zero can't be the mark,
    // because numbering may start at 0.
    startFrom_.fill(-1);

    pc = gui::PlaceControl<TPageControl>(*this, 8, 8, 467, 360);
    ts1 = &pc->AddPage("Bulleted");
    ts2 = &pc->AddPage("Numbered");
    TImageList* images[2] = {&il, &il2};
    TTabSheet* sheets[2] = {ts1, ts2};
    for (int32_t page = 0; page < 2; ++page) {
        images[page]->SetSize(kPictureWidth, kPictureHeight);
        // The numbered page's group is lower, 262 against 290, to leave room for the numbering row
        // at 272.
        TRPOfficeRadioGroup& group = *gui::PlaceControl<TRPOfficeRadioGroup>(
            *sheets[page], 4, 4, 451, page == 0 ? 290 : 262);
        group.SetColumns(4);
        group.TextAreaHeight = 10;
        group.Images = images[page];
        // One item more than there are slots: item 0 is "None", and item i shows picture i, in the
        // order RedrawPage adds them.
        for (int32_t i = 0; i <= SlotCount; ++i)
            group.Items().Add().SetCaption("");
        for (int32_t i = 0; i <= SlotCount; ++i)
            group.Items()[i].SetImageIndex(i);
        // The page is captured by value, so each handler keeps its own page after the loop has
        // moved on.
        group.OnClick = [this, page](TCustomControl&) { GroupClick(page); };
        group.OnDblClickItem = [this](TRPOfficeRadioGroup&) { SetModalResult(mrOk); };
        TButton& edit = *gui::PlaceControl<TButton>(*sheets[page], 360, 300, 95, 25);
        // Stays disabled until a style is picked; rg1Click and rg2Click switch it.
        edit.SetEnabled(false);
        edit.OnClick = [this, page](TButton&) { Customize(page); };
        (page == 0 ? rg1 : rg2) = &group;
        (page == 0 ? btnEdit1 : btnEdit2) = &edit;
    }
    cmbNumbering = gui::PlaceControl<TComboBox>(*ts2, 4, 272, 250, 21);
    cmbNumbering->SetStyle(csDropDownList);
    cmbNumbering->OnClick = [this](TComboBox&) { cmbNumberingClick(); };
    seStartFrom = gui::PlaceControl<TRPSpinEdit>(*ts2, 262, 272, 70, 21);
    seStartFrom->MinValue = 0;
    seStartFrom->MaxValue = 1000;
    seStartFrom->SetValue(1);
    seStartFrom->SetEnabled(false);
    btnReset = gui::PlaceControl<TButton>(*this, 8, 383, 95, 25);
    btnReset->SetEnabled(false);
    btnReset->OnClick = [this](TButton&) { btnResetClick(); };
    btnOk = gui::PlaceControl<TButton>(*this, 319, 383, 75, 25);
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = gui::PlaceControl<TButton>(*this, 400, 383, 75, 25);
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;

    for (TRPStyle* sheet : {&RPStyle1, &RPStyle2, &rpstmp, &rpsTemplate1, &rpsTemplate2})
        SetPreviewStyles(*sheet);
    // Reset compares with these fresh templates and copies from them, because the store may
    // already hold customised styles.
    RPAMakeBulletedTemplates(rpsTemplate1.GetListStyles());
    RPAMakeNumberedTemplates(rpsTemplate2.GetListStyles());
    // Starting from the store brings back what an earlier gallery customised or reset.
    RPStyle1.GetListStyles().Assign(Store().Sheets[0].GetListStyles());
    RPStyle2.GetListStyles().Assign(Store().Sheets[1].GetListStyles());
    TReportRPData& view = helper.RichPane();
    // The helper's view takes its styles from rpstmp, whose single list DrawPreview replaces for
    // each picture.
    view.Sheet = &rpstmp;
    view.LeftMargin = view.RightMargin = view.TopMargin = view.BottomMargin = 0;

    FormCreate();
    RedrawPage(0);
    RedrawPage(1);
}

TfrmRPListGallery::~TfrmRPListGallery() {
    // The groups point at the image lists, which go first.
    rg1->Images = rg2->Images = nullptr;
}

// Sets captions only. The word in the "None" picture is drawn by RedrawPage, and rg2Click fills in
// the numbering choices.
void TfrmRPListGallery::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgGalleryCaption));
    ts1->SetCaption(RPAGetPaddedMessage(MsgBulleted));
    ts2->SetCaption(RPAGetPaddedMessage(MsgNumbered));
    rg1->SetCaption(RPAGetPaddedMessage(MsgBulletedLists));
    rg2->SetCaption(RPAGetPaddedMessage(MsgNumberedLists));
    btnEdit1->SetCaption(RPAGetMessage(MsgCustomize));
    btnEdit2->SetCaption(RPAGetMessage(MsgCustomize));
    btnReset->SetCaption(RPAGetMessage(MsgReset));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

// Whatever is not the numbered page counts as 0, so the answer can serve as an index without a
// check.
int32_t TfrmRPListGallery::ActivePage() const {
    return pc->GetActivePage() == ts2 ? 1 : 0;
}

void TfrmRPListGallery::SetActivePage(int32_t Page) {
    pc->SetActivePage(Page == 1 ? ts2 : ts1);
}

// ---- previews ----

void TfrmRPListGallery::DrawPreview(const TRPListInfo& Style, TBitmap& Picture) {
    // The picture is made by copying the style into rpstmp, laying out three sample paragraphs in
    // the helper's view and drawing its first page here.
    TCanvas& canvas = Picture.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWindow;
    canvas.FillRect({0, 0, kPictureWidth, kPictureHeight});
    // A style without levels leaves an empty picture. It must stop here, because the level step
    // below takes a remainder by the level count.
    if (Style.Levels.Count() == 0) return;
    TRPListInfos& lists = rpstmp.GetListStyles();
    lists.Clear();
    TRPListInfo& shown = *lists.Add();
    shown.Assign(Style);
    // The halving changes the copy, so the style on the page keeps its real indents.
    RPAHalveListIndents(shown);
    TReportRPData& view = helper.RichPane();
    view.Clear();
    const std::string dashes(104, '-');
    // With OneLevelPreview level 0 appears three times. Otherwise the levels go 0, 1, 2, or 0, 1,
    // 0 when the style has just two.
    for (int32_t p = 0, level = 0; p < 3; ++p) {
        RPAAppendListPreviewParagraph(view, level, dashes, 0, 0);
        if (!Style.OneLevelPreview) level = (level + 1) % Style.Levels.Count();
    }
    helper.Init(canvas, kPictureWidth);
    // The limit of 1000 is far above the picture's 93, so a taller text can be laid out and
    // measured by LastPageEndY.
    helper.FormatNextPage(1000);
    // A taller text is shown smaller, keeping its proportions.
    view.ClientHeight = std::max(helper.LastPageEndY(), kPictureHeight);
    // The height must be set first, as the width is worked out from it. For a text ending at 186 a
    // width of 67 becomes 134, and drawing into 67 by 93 halves both. A text of 93 or less leaves
    // the width as it is.
    view.ClientWidth = rtl::MulDiv(view.ClientWidth, view.ClientHeight, kPictureHeight);
    helper.TransparentBackground = true;
    helper.DrawPreview(1, canvas, {0, 0, kPictureWidth, kPictureHeight});
    canvas.ReleasePainter();
}

// Rebuilds a page's pictures from its sheet, "None" first and then the slots in order, which keeps
// the image indexes set in the constructor valid.
void TfrmRPListGallery::RedrawPage(int32_t Page) {
    TImageList& images = Page == 0 ? il : il2;
    images.Clear();
    TBitmap none(kPictureWidth, kPictureHeight);
    TCanvas& canvas = none.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWindow;
    canvas.FillRect({0, 0, kPictureWidth, kPictureHeight});
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(12);
    // The message comes in the code page of the dialog's language, while the canvas is given
    // UTF-16 text.
    const std::u16string caption =
        rtl::AnsiToUnicode(RPAGetMessage(MsgNone), RPALanguageCodePage());
    canvas.Brush.Style = bsClear;
    // Half of the space left over goes before the text: a caption 31 wide starts at (67 - 31) / 2
    // = 18.
    canvas.TextOut((kPictureWidth - canvas.TextWidth(caption)) / 2,
                   (kPictureHeight - canvas.TextHeight(caption)) / 2, caption);
    canvas.ReleasePainter();
    images.AddMasked(none, clWindow);
    const TRPListInfos& lists = PageSheet(Page).GetListStyles();
    for (int32_t i = 0; i < SlotCount; ++i) {
        TBitmap picture(kPictureWidth, kPictureHeight);
        // A slot without a style still adds its picture, so the indexes of later slots do not
        // shift.
        if (i < lists.Count()) DrawPreview(*lists.GetItem(i), picture);
        images.AddMasked(picture, clWhite);
    }
    Group(Page).UpdateButtons();
    Group(Page).Invalidate();
}

// ---- filling from the editor ----

int32_t TfrmRPListGallery::RegisterList(TCustomRichPaneEdit& Editor, int32_t ListNo,
                                        int32_t StartFrom, bool Reset, int32_t& Page) {
    // Answers -1 for a number out of range, a list that already has a slot, or a full page. Page
    // is set even in the last two cases, so it means something to the caller only with a slot of 0
    // or more.
    const TRPListInfos& lists = Editor.GetStyle()->GetListStyles();
    if (ListNo < 0 || ListNo >= lists.Count()) return -1;
    const TRPListInfo& list = *lists.GetItem(ListNo);
    Page = list.HasNumbering() ? 1 : 0;
    auto& slots = slots_[Page];
    // A list is placed once, and the first paragraph to register it settles its start value.
    if (std::find(slots.begin(), slots.end(), ListNo) != slots.end()) return -1;
    int32_t slot = PreferredSlot(list.StyleName);
    // When the preferred slot is taken, the free one nearest the end is used. Three lists all
    // named "3" land in slots 2, 6 and 5.
    if (slots[slot] >= 0) {
        slot = -1;
        for (int32_t s = SlotCount - 1; s >= 0 && slot < 0; --s)
            if (slots[s] < 0) slot = s;
        if (slot < 0) return -1;
    }
    slots[slot] = ListNo;
    // Without a restart the slot is marked -1, which makes rg2Click propose to continue the list.
    if (Page == 1) startFrom_[slot] = Reset ? StartFrom : -1;
    // The document's style covers the gallery's in this dialog only; the store is left as it was.
    PageSheet(Page).GetListStyles().GetItem(slot)->Assign(list);
    return slot;
}

// The list at the selection's end is registered first, so it has the first claim on its slot and
// becomes the selected item. The lists around the selection then take the places left.
void TfrmRPListGallery::InitFromEditor(TCustomRichPaneEdit& Editor) {
    int32_t page = 0, slot = -1;
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    const TCustomRPData& data = inner.RPData();
    int32_t first = -1, firstOffs = 0, last = -1, lastOffs = 0;
    inner.GetSelectionBounds(first, firstOffs, last, lastOffs, true);
    // Without usable selection bounds the caret's item serves as both ends.
    if (first < 0 || last < 0) first = last = inner.GetCaretItemNo();
    if (first >= 0 && data.GetItemCount() > 0) {
        int32_t firstPara = 0, unused = 0;
        data.ExpandToParas(first, first, firstPara, unused);
        int32_t listNo = -1, startFrom = 0;
        bool reset = false;
        if (ParagraphList(data, last, listNo, startFrom, reset)) {
            int32_t markerItem = 0;
            data.ExpandToParas(last, last, markerItem, unused);
            // The caret's own paragraph is in the selection: the editor never
            // puts the caret before its marker.
            const bool counts = reset && markerItem >= firstPara;
            int32_t caretPage = 0;
            const int32_t found =
                RegisterList(inner, listNo, counts ? startFrom : -1, counts, caretPage);
            // If no slot was found, page 0 and "None" stay selected.
            if (found >= 0) {
                page = caretPage;
                slot = found;
            }
        }
        int32_t from = 0, to = last;
        // The paragraph before the selection is scanned too, so a list that ends just above can be
        // continued. At item 0 there is none before it.
        if (firstPara > 0) data.ExpandToParas(firstPara - 1, firstPara - 1, from, unused);
        // When the last item lies inside its paragraph, the scan goes on to the start of the next
        // one, to find a list that follows. In the last paragraph it ends at the final item.
        if (!data.IsParaStart(last)) {
            to = data.GetItemCount() - 1;
            for (int32_t i = last + 1; i < data.GetItemCount(); ++i)
                if (data.IsParaStart(i)) {
                    to = i;
                    break;
                }
        }
        for (int32_t i = from; i <= to; ++i) {
            if (!data.IsParaStart(i) || !ParagraphList(data, i, listNo, startFrom, reset)) continue;
            int32_t listPage = 0;
            // A restart before the first selected paragraph is not passed on, so such a list is
            // shown as one to continue.
            const bool counts = reset && i >= firstPara;
            RegisterList(inner, listNo, counts ? startFrom : -1, counts, listPage);
        }
    }
    RedrawPage(0);
    RedrawPage(1);
    SetActivePage(page);
    // Slot -1 gives item 0, "None", and slot 2 gives item 3.
    Group(page).SetItemIndex(slot + 1);
    // Both handlers run because each looks after its own page's controls. The active page must be
    // set by now, since it decides which of them sets Reset.
    rg1Click();
    rg2Click();
}

// ---- the groups ----

void TfrmRPListGallery::GroupClick(int32_t Page) {
    if (Page == 0)
        rg1Click();
    else
        rg2Click();
}

// "None" (0) and no pick (-1) both disable Customize. Reset is shared by the two pages, so this
// handler leaves it alone while the other page is open.
void TfrmRPListGallery::rg1Click() {
    const int32_t item = rg1->GetItemIndex();
    btnEdit1->SetEnabled(item > 0);
    if (ActivePage() != 0) return;
    // Reset is on only where the shown style differs from its template. The test of item comes
    // first, as item - 1 is no index for "None".
    btnReset->SetEnabled(item > 0 &&
                         !RPStyle1.GetListStyles().GetItem(item - 1)->IsEqualStyle(
                             *rpsTemplate1.GetListStyles().GetItem(item - 1), false, true));
}

// Sets Reset as rg1Click does, then refills the numbering choices for the picked slot. A slot
// holding a document list offers continue, restart and new list; a gallery style offers a new list
// only.
void TfrmRPListGallery::rg2Click() {
    const int32_t item = rg2->GetItemIndex();
    if (ActivePage() == 1)
        btnReset->SetEnabled(item > 0 &&
                             !RPStyle2.GetListStyles().GetItem(item - 1)->IsEqualStyle(
                                 *rpsTemplate2.GetListStyles().GetItem(item - 1), false, true));
    if (item < 0) return;
    cmbNumbering->Items().Clear();
    // For "None" the choices stay empty, so NumberingCode answers 0.
    if (item == 0) {
        cmbNumbering->SetEnabled(false);
        seStartFrom->SetIndeterminate(true);
        seStartFrom->SetEnabled(false);
        btnEdit2->SetEnabled(false);
        return;
    }
    const int32_t slot = item - 1;
    const bool documentList = slots_[1][slot] >= 0;
    if (documentList) {
        // Each entry carries its code because positions vary: entry 0 is rpgnContinue for a
        // document list but rpgnNewList for a gallery style.
        cmbNumbering->Items().Add(RPAGetMessage(MsgContinue), rpgnContinue);
        cmbNumbering->Items().Add(RPAGetMessage(MsgResetTo), rpgnReset);
    }
    cmbNumbering->Items().Add(RPAGetMessage(MsgNewList), rpgnNewList);
    cmbNumbering->SetEnabled(true);
    if (!documentList) {
        cmbNumbering->SetItemIndex(0);
        seStartFrom->SetIndeterminate(false);
        seStartFrom->SetValue(1);
        seStartFrom->SetEnabled(true);
    } else if (startFrom_[slot] < 0) {
        cmbNumbering->SetItemIndex(0);
        seStartFrom->SetIndeterminate(true);
        seStartFrom->SetEnabled(false);
    } else {
        // Entry 1 is the restart, shown with the start value found in the document.
        cmbNumbering->SetItemIndex(1);
        seStartFrom->SetIndeterminate(false);
        seStartFrom->SetValue(startFrom_[slot]);
        seStartFrom->SetEnabled(true);
    }
    btnEdit2->SetEnabled(true);
}

// 0 is none of the codes and means that no choice is selected.
int32_t TfrmRPListGallery::NumberingCode() const {
    const int32_t index = cmbNumbering->GetItemIndex();
    return index < 0 ? 0 : cmbNumbering->Items().GetObject(index);
}

void TfrmRPListGallery::cmbNumberingClick() {
    const int32_t code = NumberingCode();
    if (code == rpgnContinue || code == 0) {
        seStartFrom->SetIndeterminate(true);
        seStartFrom->SetEnabled(false);
        return;
    }
    const int32_t slot = rg2->GetItemIndex() - 1;
    // A restart proposes the value found in the document, such as 5. Without one, and for a new
    // list, 1 is proposed.
    const bool known = code == rpgnReset && slot >= 0 && startFrom_[slot] >= 0;
    seStartFrom->SetEnabled(true);
    seStartFrom->SetIndeterminate(false);
    seStartFrom->SetValue(known ? startFrom_[slot] : 1);
}

// ListStyle points into this dialog's own sheet, so it may be used only while the dialog exists.
// The defaults set first are the full answer for "None".
void TfrmRPListGallery::GetResult(TRPListInfo*& ListStyle, int32_t& ListNo, bool& UseStartFrom,
                                  int32_t& StartFrom) {
    const int32_t page = ActivePage();
    const int32_t item = Group(page).GetItemIndex();
    ListStyle = nullptr;
    ListNo = -1;
    UseStartFrom = false;
    StartFrom = 1;
    if (item <= 0) return;
    ListStyle = PageSheet(page).GetListStyles().GetItem(item - 1);
    ListNo = slots_[page][item - 1];
    if (page != 1) return;
    // Continuing, or having no choice, keeps the document list's number and sets no start value.
    switch (NumberingCode()) {
    case rpgnReset:
        UseStartFrom = true;
        StartFrom = static_cast<int32_t>(seStartFrom->AsInteger());
        break;
    case rpgnNewList:
        StartFrom = static_cast<int32_t>(seStartFrom->AsInteger());
        // Starting at 1 needs no explicit value: 1 gives False, 5 gives True.
        UseStartFrom = StartFrom != 1;
        // The style still comes from the slot, but a new list must not be joined to the document
        // list there.
        ListNo = -1;
        break;
    default:
        break;
    }
}

// ---- customising and resetting ----

void TfrmRPListGallery::Customize(int32_t Page) {
    const int32_t item = Group(Page).GetItemIndex();
    if (item <= 0) return;
    const int32_t slot = item - 1;
    TfrmRPParaList dialog;
    dialog.SetListStyle(*PageSheet(Page).GetListStyles().GetItem(slot));
    if (dialog.ShowModal() != mrOk) return;
    TRPListInfo edited;
    dialog.GetListStyle(edited);
    // Editing can turn bullets into numbers, so the page is decided anew while the slot stays.
    // Bulleted item 3 made numbered replaces slot 2 of the numbered page, and the bulleted page
    // keeps its style.
    const int32_t page = edited.HasNumbering() ? 1 : 0;
    SetActivePage(page);
    // The edited style is no longer the document's list, so GetResult has to answer -1 for this
    // slot.
    slots_[page][slot] = -1;
    Store().Sheets[page].GetListStyles().GetItem(slot)->Assign(edited);
    PageSheet(page).GetListStyles().GetItem(slot)->Assign(edited);
    RedrawPage(page);
    Group(page).SetItemIndex(item);
    // This comes after the slot and sheet have changed, because the numbering choices are refilled
    // from them.
    GroupClick(page);
    // The customised style is what the user chose.
    SetModalResult(mrOk);
}

void TfrmRPListGallery::btnResetClick() {
    const int32_t page = ActivePage();
    const int32_t item = Group(page).GetItemIndex();
    if (item <= 0) return;
    const TRPListInfo& original = *Template(page).GetListStyles().GetItem(item - 1);
    PageSheet(page).GetListStyles().GetItem(item - 1)->Assign(original);
    // The store is put back as well, or the customised style would return in the next gallery.
    Store().Sheets[page].GetListStyles().GetItem(item - 1)->Assign(original);
    slots_[page][item - 1] = -1;
    RedrawPage(page);
    GroupClick(page);
}

} // namespace richtext
