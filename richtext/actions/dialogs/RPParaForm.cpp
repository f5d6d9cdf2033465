/*
 * Builds a paragraph dialog with pages for indents and spacing, tab stops and text flow. On the
 * first page the edits feed UpdateSample, which writes them at half size into paragraph style 1
 * and reformats a small sample. Some edits correct each other, so adjusting_ is raised while a
 * handler sets another control, and the sample is then refreshed once. On the tabs page Tabs is
 * the working list, mirrored row by row in lstTabs; RefreshTabList rebuilds the rows and
 * lstTabsClick loads the selected tab into the controls. Deletions are also recorded in
 * DeletedTabs or AllTabsDeleted, and TabsChanged marks that the user edited the tabs.
 */
#include "richtext/actions/dialogs/RPParaForm.h"

#include "platform/gui/Beep.h"
#include "platform/gui/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPDialogControls.h"
#include "richtext/actions/dialogs/RPDialogPictures.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/view/RichPane.h"

#include <algorithm>
#include <cmath>

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgDummyLine = 534;
constexpr int MsgNoneDeleted = 549;
constexpr int MsgAllDeleted = 550;
// Captions of the leader buttons. From entry 1 on, the character at index 4 is also the leader
// that is stored in a tab, so such an entry needs at least five characters. Entry 0 means no
// leader and its text is not used as data.
const char* const LeaderEntries[5] = {"(None)", "..........", "----------", "______",
                                      "\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7"};

// The order of the captions matters: item indexes are cast directly to the alignment enumerations.
void AddItems(TRPOfficeRadioGroup& Group, std::initializer_list<const char*> Captions) {
    for (const char* caption : Captions)
        Group.Items().Add().SetCaption(caption);
}

// The side of the tab pictures of the list.
constexpr int32_t SmallTabSize = 9;

// The sample is drawn at half scale. The division drops the remainder, so 25 becomes 12.
int32_t Half(const TRPSpinEdit& Edit) {
    return static_cast<int32_t>(Edit.AsInteger() / 2);
}
} // namespace

// Creates the pages first, since the build methods place their controls on ts1 and ts2, then sizes
// the tab list and fills the sample.
TfrmRPPara::TfrmRPPara() {
    SetCaption("Paragraph");
    Position = poScreenCenter;
    HelpContext = 91700;
    SetClientSize(479, 438);
    pc = gui::PlaceControl<TPageControl>(*this, 8, 8, 463, 390);
    ts1 = &pc->AddPage(" Indents and Spacing ");
    ts2 = &pc->AddPage(" Tabs ");
    ts3 = &pc->AddPage(" Text Flow ");
    BuildIndentsPage();
    BuildTabsPage();
    gbPagination = gui::PlaceControl<TGroupBox>(*ts3, 8, 8, 440, 70);
    gbPagination->SetCaption(" Pagination ");
    cbKeepLinesTogether = gui::PlaceControl<TCheckBox>(*gbPagination, 12, 20, 300, 17);
    cbKeepLinesTogether->SetCaption("Keep lines &together");
    cbKeepWithNext = gui::PlaceControl<TCheckBox>(*gbPagination, 12, 42, 300, 17);
    cbKeepWithNext->SetCaption("Keep with &next");
    for (TCheckBox* box : {cbKeepLinesTogether, cbKeepWithNext}) {
        // Grey is the open state, neither on nor off, until a value is set.
        box->SetState(cbGrayed);
        RPAMakeGreyBoxToggle(*box);
    }
    RPPlaceOkCancel(*this, 315, 405, btnOk, btnCancel);
    // Entries as high as a line of the list's font with room around it.
    TBitmap measure(1, 1);
    // The same font is used in lstTabsDrawItem, so the measured height fits what is drawn there.
    // The bitmap can be 1 by 1 because it serves for measuring alone.
    measure.Canvas().Font.Assign(Font);
    const int32_t textHeight = measure.Canvas().TextHeight(u"Wg");
    // A text height of 13 gives the minimum of 20, and one of 18 gives 22.
    lstTabs->SetItemHeight(textHeight >= 16 ? textHeight + 4 : 20);
    FormCreate();
    BuildSample();
}

TfrmRPPara::~TfrmRPPara() = default;

// The handlers are attached after the starting values of their controls, because UpdateSample
// draws in rp, which is created at the end of this method.
void TfrmRPPara::BuildIndentsPage() {
    TTabSheet& page = *ts1;
    // A double click on an alignment or on a first-line button picks it and closes the dialog with
    // OK. The handlers capture this function by value, as the local one is gone when they run.
    auto closeWithOk = [this] { SetModalResult(mrOk); };
    gbAlignment = gui::PlaceControl<TRPOfficeRadioGroup>(page, 8, 6, 440, 96);
    gbAlignment->SetCaption(" Alignment ");
    gbAlignment->SetColumns(4);
    gbAlignment->Square = true;
    AddItems(*gbAlignment, {"&Left", "&Right", "&Center", "&Justify"});
    gbAlignment->OnClick = [this](TCustomControl&) { UpdateSample(); };
    gbAlignment->OnDblClickItem = [closeWithOk](TRPOfficeRadioGroup&) { closeWithOk(); };
    RPASetGroupPictures(*gbAlignment, [](TCanvas& Canvas, const TRect& Rect, int32_t Item) {
        RPADrawTextLinesPicture(Canvas, Rect, static_cast<TRPAlignment>(Item), 0);
    });

    gbIndents = gui::PlaceControl<TGroupBox>(page, 8, 106, 216, 150);
    gbIndents->SetCaption(" Indents ");
    lblLeft = RPAPlaceLabel(*gbIndents, 10, 24, 80, "L&eft:");
    seLeftIndent = RPAPlaceSpinEdit(*gbIndents, 96, 20, 0, 1000, 5);
    seLeftIndent->OnChange = [this](TEdit&) { seLeftIndentChange(); };
    lblRight = RPAPlaceLabel(*gbIndents, 10, 50, 80, "Ri&ght:");
    seRightIndent = RPAPlaceSpinEdit(*gbIndents, 96, 46, 0, 1000, 5);
    seRightIndent->OnChange = [this](TEdit&) { UpdateSample(); };
    lblFirstLine = RPAPlaceLabel(*gbIndents, 10, 76, 80, "&First line:");
    seFirstLineIndent = RPAPlaceSpinEdit(*gbIndents, 96, 72, 0, 100, 4);
    seFirstLineIndent->OnChange = [this](TEdit&) { seFirstLineIndentChange(); };
    rbNegative = gui::PlaceControl<TRPOfficeRadioButton>(*gbIndents, 10, 98, 96, 46);
    rbNegative->SetCaption("&Hanging");
    rbPositive = gui::PlaceControl<TRPOfficeRadioButton>(*gbIndents, 110, 98, 96, 46);
    rbPositive->SetCaption("&Indented");
    // The last argument chooses the picture's first line: -1 for hanging, 1 for indented.
    RPASetButtonPicture(*rbNegative, [](TCanvas& Canvas, const TRect& Rect) {
        RPADrawTextLinesPicture(Canvas, Rect, rpaLeft, -1);
    });
    RPASetButtonPicture(*rbPositive, [](TCanvas& Canvas, const TRect& Rect) {
        RPADrawTextLinesPicture(Canvas, Rect, rpaLeft, 1);
    });
    for (TRPOfficeRadioButton* b : {rbNegative, rbPositive}) {
        b->TextAreaHeight = 20;
        b->OnClick = [this](TCustomControl&) { rbFLClick(); };
        b->OnDblClick = [closeWithOk](TCustomControl&) { closeWithOk(); };
    }

    gbSpacing = gui::PlaceControl<TGroupBox>(page, 232, 106, 216, 150);
    gbSpacing->SetCaption(" Spacing ");
    lblBefore = RPAPlaceLabel(*gbSpacing, 10, 24, 80, "&Before:");
    seSpaceBefore = RPAPlaceSpinEdit(*gbSpacing, 96, 20, 0, 100, 3);
    lblAfter = RPAPlaceLabel(*gbSpacing, 10, 50, 80, "&After:");
    seSpaceAfter = RPAPlaceSpinEdit(*gbSpacing, 96, 46, 0, 100, 3);
    for (TRPSpinEdit* e : {seSpaceBefore, seSpaceAfter})
        e->OnChange = [this](TEdit&) { UpdateSample(); };
    lblLineSpacing = RPAPlaceLabel(*gbSpacing, 10, 76, 100, "Line &spacing:");
    cmbLineSpacing = gui::PlaceControl<TComboBox>(*gbSpacing, 10, 94, 110, 21);
    cmbLineSpacing->SetStyle(csDropDownList);
    for (const char* entry : {"Single", "1.5 lines", "Double", "Multiple"})
        cmbLineSpacing->Items().Add(entry);
    cmbLineSpacing->SetItemIndex(-1);
    cmbLineSpacing->OnClick = [this](TComboBox&) { cmbLineSpacingClick(); };
    lblBy = RPAPlaceLabel(*gbSpacing, 130, 76, 60, "b&y:");
    seLineSpacingValue = RPAPlaceSpinEdit(*gbSpacing, 130, 94, 1, 100, 6);
    seLineSpacingValue->Increment = 0.5;
    // Line spacing can be a fraction, such as 1.5, unlike the indents and spaces, which are read
    // as whole numbers.
    seLineSpacingValue->IntegerValue = false;
    seLineSpacingValue->SetBounds(130, 94, 76, 21);
    seLineSpacingValue->OnChange = [this](TEdit&) { seLineSpacingValueChange(); };

    gbSample = gui::PlaceControl<TGroupBox>(page, 8, 260, 440, 100);
    gbSample->SetCaption(" Sample ");
    rp = gui::PlaceControl<TRichPane>(*gbSample, 10, 18, 420, 74);
}

void TfrmRPPara::BuildTabsPage() {
    TTabSheet& page = *ts2;
    lblTabPos = RPAPlaceLabel(page, 8, 8, 200, "&Tab stop position:");
    seTabPos = RPAPlaceSpinEdit(page, 8, 26, 0, 1000, 5);
    seTabPos->OnChange = [this](TEdit&) { seTabPosChange(); };
    lstTabs = gui::PlaceControl<TListBox>(page, 8, 52, 120, 160);
    lstTabs->OnClick = [this](TListBox&) { lstTabsClick(); };
    // The rows are painted by lstTabsDrawItem, which adds a picture of the tab's alignment before
    // the position.
    lstTabs->OnDrawItem = [this](TListBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect,
                                 bool Selected) { lstTabsDrawItem(Index, Canvas, Rect, Selected); };
    btnSet = gui::PlaceControl<TButton>(page, 140, 52, 90, 25);
    btnSet->SetCaption("&Set");
    btnSet->OnClick = [this](TButton&) { btnSetClick(); };
    btnDelete = gui::PlaceControl<TButton>(page, 140, 82, 90, 25);
    btnDelete->SetCaption("&Delete");
    btnDelete->OnClick = [this](TButton&) { btnDeleteClick(); };
    btnDeleteAll = gui::PlaceControl<TButton>(page, 140, 112, 90, 25);
    btnDeleteAll->SetCaption("Delete all");
    btnDeleteAll->OnClick = [this](TButton&) { btnDeleteAllClick(); };
    // There is no position to set or delete yet. seTabPosChange and lstTabsClick enable the first
    // two buttons, RefreshTabList the third.
    for (TButton* b : {btnSet, btnDelete, btnDeleteAll})
        b->SetEnabled(false);
    rgTabAlign = gui::PlaceControl<TRPOfficeRadioGroup>(page, 240, 8, 208, 96);
    rgTabAlign->SetCaption(" Alignment ");
    rgTabAlign->SetColumns(3);
    rgTabAlign->Square = true;
    AddItems(*rgTabAlign, {"&Left", "&Right", "&Center"});
    RPASetGroupPictures(*rgTabAlign, [](TCanvas& Canvas, const TRect& Rect, int32_t Item) {
        // Leaves a quarter of the shorter side free all round: a 40 by 24 area gets a margin of 6.
        const int32_t margin = std::min(Rect.Width(), Rect.Height()) / 4;
        RPADrawTabPicture(
            Canvas,
            {Rect.Left + margin, Rect.Top + margin, Rect.Right - margin, Rect.Bottom - margin},
            static_cast<TRPTabAlign>(Item), clWindowText);
    });
    rgLeader = gui::PlaceControl<TGroupBox>(page, 240, 110, 208, 102);
    rgLeader->SetCaption(" Leader ");
    for (int32_t i = 0; i < 5; ++i) {
        // Fills two columns of three rows from the top down. Button 2 lands at (10, 72), button 4
        // in the second column at (110, 46).
        leaders[i] = gui::PlaceControl<TRadioButton>(*rgLeader, 10 + (i / 3) * 100,
                                                     20 + (i % 3) * 26, 94, 20);
        leaders[i]->SetCaption(LeaderEntries[i]);
    }
    lblDelTabs = RPAPlaceLabel(page, 8, 224, 300, "Tab stops to be deleted:");
    lblDelTabList = RPAPlaceLabel(page, 8, 244, 440, "(None)");
}

// Surrounds one main paragraph with two peripheral ones. The neighbours keep text and paragraph
// style 0, while UpdateSample changes paragraph style 1, so the effect can be judged against fixed
// text.
void TfrmRPPara::BuildSample() {
    TFontInfo& peripheral = *rps.GetTextStyles().GetItem(0);
    peripheral.StyleName = "Peripheral Text";
    peripheral.FontName = "Small Fonts";
    peripheral.Size = 6;
    peripheral.Color = clGray;
    TFontInfo& main = *rps.GetTextStyles().GetItem(1);
    main.StyleName = "Main Text";
    main.FontName = "Small Fonts";
    main.Size = 6;
    main.Color = clInfoText;
    for (int32_t i = 0; i < 2; ++i)
        rps.GetTextStyles().GetItem(i)->Charset = RPALanguageCharset();
    rps.GetParaStyles().GetItem(0)->StyleName = "Peripheral";
    TParaInfo& mainPara = *rps.GetParaStyles().GetItem(1);
    mainPara.StyleName = "Main";
    mainPara.Background.Color = clInfoBk;
    rp->SetStyle(&rps);
    rp->SetVScrollVisible(false);
    rp->SetHScrollVisible(false);
    const std::string line = RPAGetMessage(MsgDummyLine);
    rp->AddText(line, 0, 0);
    rp->AddText(line, 1, 1);
    rp->AddText(line, 0, 0);
    rp->FormatDocument();
}

void TfrmRPPara::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(512));
    gbAlignment->SetCaption(RPAGetPaddedMessage(513));
    for (int32_t i = 0; i < 4; ++i)
        gbAlignment->Items()[i].SetCaption(RPAGetMessage(514 + i));
    gbSpacing->SetCaption(RPAGetPaddedMessage(518));
    lblBefore->SetCaption(RPAGetMessage(519));
    lblAfter->SetCaption(RPAGetMessage(520));
    lblLineSpacing->SetCaption(RPAGetMessage(521));
    lblBy->SetCaption(RPAGetMessage(522));
    gbIndents->SetCaption(RPAGetPaddedMessage(523));
    lblLeft->SetCaption(RPAGetMessage(524));
    lblRight->SetCaption(RPAGetMessage(525));
    lblFirstLine->SetCaption(RPAGetMessage(526));
    rbPositive->SetCaption(RPAGetMessage(527));
    rbNegative->SetCaption(RPAGetMessage(528));
    gbSample->SetCaption(RPAGetPaddedMessage(529));
    // Clearing the items would lose the selection, so the index is kept and restored after the
    // translated entries are in. It may be -1 when nothing is selected.
    const int32_t spacing = cmbLineSpacing->GetItemIndex();
    cmbLineSpacing->Items().Clear();
    for (int32_t i = 0; i < 4; ++i)
        cmbLineSpacing->Items().Add(RPAGetMessage(530 + i));
    cmbLineSpacing->SetItemIndex(spacing);
    ts1->SetCaption(RPAGetPaddedMessage(535));
    ts2->SetCaption(RPAGetPaddedMessage(536));
    ts3->SetCaption(RPAGetPaddedMessage(537));
    lblTabPos->SetCaption(RPAGetMessage(538));
    btnSet->SetCaption(RPAGetMessage(539));
    btnDelete->SetCaption(RPAGetMessage(540));
    btnDeleteAll->SetCaption(RPAGetMessage(541));
    rgTabAlign->SetCaption(RPAGetPaddedMessage(542));
    for (int32_t i = 0; i < 3; ++i)
        rgTabAlign->Items()[i].SetCaption(RPAGetMessage(543 + i));
    rgLeader->SetCaption(RPAGetPaddedMessage(546));
    // Just the "none" entry is translated; the others show the leader characters themselves.
    leaders[0]->SetCaption(RPAGetMessage(547));
    lblDelTabs->SetCaption(RPAGetMessage(548));
    lblDelTabList->SetCaption(RPAGetMessage(MsgNoneDeleted));
    gbPagination->SetCaption(RPAGetPaddedMessage(551));
    cbKeepWithNext->SetCaption(RPAGetMessage(552));
    cbKeepLinesTogether->SetCaption(RPAGetMessage(553));
    btnOk->SetCaption(RPAGetMessage(208));
    btnCancel->SetCaption(RPAGetMessage(209));
}

// Carries the first page's controls into the sample paragraph. While adjusting_ is set it returns
// at once, and the handler that set the flag calls it again when the controls agree.
void TfrmRPPara::UpdateSample() {
    if (adjusting_) return;
    TParaInfo& para = *rps.GetParaStyles().GetItem(1);
    const int32_t alignment = gbAlignment->GetItemIndex();
    // An undecided alignment is shown as left.
    para.Alignment = alignment < 0 ? rpaLeft : static_cast<TRPAlignment>(alignment);
    para.SpaceBefore = Half(*seSpaceBefore);
    para.SpaceAfter = Half(*seSpaceAfter);
    // The coloured band takes in the spaces around the paragraph.
    para.Background.BorderOffsets.Top = para.SpaceBefore;
    para.Background.BorderOffsets.Bottom = para.SpaceAfter;
    para.LeftIndent = Half(*seLeftIndent);
    para.RightIndent = Half(*seRightIndent);
    // The edit holds the size of the first-line indent and rbNegative its sign: 30 with the
    // hanging button checked gives -15 at half scale.
    para.FirstIndent = Half(*seFirstLineIndent) * (rbNegative->GetChecked() ? -1 : 1);
    static const int32_t fixedSpacing[3] = {100, 150, 200};
    const int32_t entry = cmbLineSpacing->GetItemIndex();
    // The first three entries have fixed percentages. "Multiple" and no selection use the edit,
    // where 2.5 gives 250. Rounding matters because 1.15 * 100 is slightly below 115 in floating
    // point and would be cut to 114.
    para.LineSpacing =
        entry >= 0 && entry < 3
            ? fixedSpacing[entry]
            : static_cast<int32_t>(std::lround(seLineSpacingValue->GetValue() * 100));
    para.LineSpacingType = rplsPercent;
    // The style was changed directly, so the text needs a new layout before it is repainted.
    rp->FormatDocument();
    rp->Invalidate();
}

// Keeps the two direction buttons in step with the value: none for zero or an open value,
// otherwise indented unless one is already checked. For a hanging line it also keeps the left
// indent minus the first-line indent at or above the left minimum.
void TfrmRPPara::seFirstLineIndentChange() {
    if (adjusting_) return;
    if (seFirstLineIndent->GetIndeterminate() || seFirstLineIndent->AsInteger() == 0) {
        rbNegative->SetChecked(false);
        rbPositive->SetChecked(false);
    } else {
        if (!rbNegative->GetChecked() && !rbPositive->GetChecked()) rbPositive->SetChecked(true);
        const int64_t first = seFirstLineIndent->AsInteger();
        const double minLeft = seLeftIndent->MinValue;
        // The field just edited wins, so the left indent gives way. With a minimum of 0, a left
        // indent of 10 and a hanging indent of 25, the left indent becomes 25.
        if (rbNegative->GetChecked() && seLeftIndent->AsInteger() - first < minLeft) {
            adjusting_ = true;
            seLeftIndent->SetValue(minLeft + static_cast<double>(first));
            adjusting_ = false;
        }
    }
    UpdateSample();
}

// The counterpart of seFirstLineIndentChange: here the left indent was edited, so the hanging
// indent gives way. With a minimum of 0, lowering the left indent to 10 under a hanging indent of
// 25 cuts the latter to 10.
void TfrmRPPara::seLeftIndentChange() {
    if (adjusting_) return;
    const int64_t first = seFirstLineIndent->AsInteger(), left = seLeftIndent->AsInteger();
    const double minLeft = seLeftIndent->MinValue;
    if (rbNegative->GetChecked() && first > 0 && left - first < minLeft) {
        // The flag stops seFirstLineIndentChange from answering this assignment, so the hanging
        // button stays checked even if the value reaches 0.
        adjusting_ = true;
        seFirstLineIndent->SetValue(static_cast<double>(left) - minLeft);
        adjusting_ = false;
    }
    UpdateSample();
}

// Switching to hanging may need a larger left indent, which is raised as in
// seFirstLineIndentChange.
void TfrmRPPara::rbFLClick() {
    if (adjusting_) return;
    adjusting_ = true;
    const int64_t first = seFirstLineIndent->AsInteger();
    const double minLeft = seLeftIndent->MinValue;
    if (rbNegative->GetChecked() && seLeftIndent->AsInteger() - first < minLeft)
        seLeftIndent->SetValue(minLeft + static_cast<double>(first));
    // This has to happen under adjusting_: seFirstLineIndentChange would see the 0 and uncheck the
    // button that was just clicked.
    if (seFirstLineIndent->GetIndeterminate()) seFirstLineIndent->SetValue(0);
    adjusting_ = false;
    UpdateSample();
}

void TfrmRPPara::cmbLineSpacingClick() {
    if (adjusting_) return;
    adjusting_ = true;
    // The fixed entries need no number, so the edit is emptied. "Multiple" (entry 3) starts at 3
    // when the edit is empty and otherwise keeps its value.
    if (cmbLineSpacing->GetItemIndex() != 3)
        seLineSpacingValue->SetIndeterminate(true);
    else if (seLineSpacingValue->GetIndeterminate())
        seLineSpacingValue->SetValue(3);
    adjusting_ = false;
    UpdateSample();
}

void TfrmRPPara::seLineSpacingValueChange() {
    if (adjusting_) return;
    // Entering a number selects "Multiple". Emptying the edit leaves the selected entry alone.
    if (!seLineSpacingValue->GetIndeterminate()) cmbLineSpacing->SetItemIndex(3);
    UpdateSample();
}

// ---- tab stops ----

void TfrmRPPara::SetTabs(const TRPTabInfos& Value) {
    // The dialog edits its own list. Index -1 lets RefreshTabList choose the row, and lstTabsClick
    // then loads that tab; with an empty list it returns and the controls stay as they were.
    Tabs.Assign(Value);
    RefreshTabList(-1);
    lstTabsClick();
}

void TfrmRPPara::HideTabs() {
    HideTabSheet(*ts2);
}

// Returns -1 when no button is checked, which happens when the selected tab has a leader that is
// not among the entries.
int32_t TfrmRPPara::GetLeaderIndex() const {
    for (int32_t i = 0; i < 5; ++i)
        if (leaders[i]->GetChecked()) return i;
    return -1;
}

// An index outside 0 to 4, such as -1, unchecks all the buttons.
void TfrmRPPara::SetLeaderIndex(int32_t Index) {
    for (int32_t i = 0; i < 5; ++i)
        leaders[i]->SetChecked(i == Index);
}

// Rebuilds the list so that row i is tab i of Tabs; drawing and selection rely on this. Call it
// after every change to Tabs.
void TfrmRPPara::RefreshTabList(int32_t Index) {
    lstTabs->Items().Clear();
    for (int32_t i = 0; i < Tabs.Count(); ++i)
        lstTabs->Items().Add(std::to_string(Tabs.GetItem(i)->GetPosition()),
                             Tabs.GetItem(i)->Align);
    // Stays enabled for an empty list until everything has been marked as deleted.
    btnDeleteAll->SetEnabled(Tabs.Count() > 0 || !AllTabsDeleted);
    // A negative index asks for a choice: the first tab if no position is entered, otherwise the
    // tab at the entered position, if there is one.
    if (Index < 0)
        Index = seTabPos->GetIndeterminate()
                    ? (Tabs.Count() > 0 ? 0 : -1)
                    : Tabs.Find(static_cast<int32_t>(seTabPos->AsInteger()));
    lstTabs->SetItemIndex(Index);
}

void TfrmRPPara::lstTabsDrawItem(int32_t Index, TCanvas& Canvas, const TRect& Rect, bool Selected) {
    const TColor text = Selected ? clHighlightText : clWindowText;
    Canvas.Brush.Color = Selected ? clHighlight : clWindow;
    Canvas.Brush.Style = bsSolid;
    // The background is painted before the index is checked, so a row without a tab is still
    // cleared.
    Canvas.FillRect(Rect);
    if (Index < 0 || Index >= Tabs.Count()) return;
    const TRect picture = Bounds(Rect.Left + 2, Rect.Top + (Rect.Height() - SmallTabSize) / 2,
                                 SmallTabSize, SmallTabSize);
    RPADrawTabPicture(Canvas, picture, Tabs.GetItem(Index)->Align, text);
    Canvas.Font.Assign(Font);
    Canvas.Font.SetColor(text);
    Canvas.Brush.Style = bsClear;
    const std::string position = std::to_string(Tabs.GetItem(Index)->GetPosition());
    // The text consists of plain digits and perhaps a minus sign, so widening it character by
    // character is enough.
    const std::u16string shown(position.begin(), position.end());
    Canvas.TextOut(picture.Right + 4, Rect.Top + (Rect.Height() - Canvas.TextHeight(shown)) / 2,
                   shown);
}

// Loads the selected tab into the controls. Without a valid selection it changes nothing, which
// the callers use when the list is empty.
void TfrmRPPara::lstTabsClick() {
    const int32_t index = lstTabs->GetItemIndex();
    if (index < 0 || index >= Tabs.Count()) return;
    const TRPTabInfo& tab = *Tabs.GetItem(index);
    // Tells seTabPosChange that the position comes from an existing tab, so it does not reset the
    // leader.
    loadingTab_ = true;
    seTabPos->SetValue(tab.GetPosition());
    loadingTab_ = false;
    rgTabAlign->SetItemIndex(tab.Align);
    // Starts at 0 for an empty leader, which skips the search, and at -1 otherwise. A leader of
    // "_" matches entry 3; a longer or unknown one leaves -1 and no button checked.
    int32_t leader = tab.Leader.empty() ? 0 : -1;
    for (int32_t i = 1; i < 5 && leader < 0; ++i)
        if (tab.Leader.size() == 1 && LeaderEntries[i][4] == tab.Leader[0]) leader = i;
    SetLeaderIndex(leader);
    btnSet->SetEnabled(true);
    btnDelete->SetEnabled(true);
}

void TfrmRPPara::seTabPosChange() {
    const bool hasValue = !seTabPos->GetIndeterminate();
    btnSet->SetEnabled(hasValue);
    btnDelete->SetEnabled(hasValue);
    // A position entered by the user starts without a leader.
    if (!loadingTab_) SetLeaderIndex(0);
}

// Changes the tab at the entered position or adds one, so a position does not appear twice. An
// open position gives a beep and no change.
void TfrmRPPara::btnSetClick() {
    if (seTabPos->GetIndeterminate()) return MessageBeep();
    TabsChanged = true;
    const int32_t position = static_cast<int32_t>(seTabPos->AsInteger());
    const int32_t found = Tabs.Find(position);
    TRPTabInfo& tab = found >= 0 ? *Tabs.GetItem(found) : *Tabs.Add();
    // With no alignment chosen, an existing tab keeps the one it has.
    if (rgTabAlign->GetItemIndex() >= 0)
        tab.Align = static_cast<TRPTabAlign>(rgTabAlign->GetItemIndex());
    const int32_t leader = GetLeaderIndex();
    // Entry 1 stores "."; entry 0 and no checked button both store an empty leader.
    tab.Leader = leader >= 1 && leader <= 4 ? std::string(1, LeaderEntries[leader][4]) : "";
    tab.SetPosition(position);
    // The index is looked up again because found is negative for a new tab.
    RefreshTabList(Tabs.Find(position));
    lstTabsClick();
}

// Removes the tab at the entered position, which need not be the selected row, and records the
// deletion even if Tabs has no tab there.
void TfrmRPPara::btnDeleteClick() {
    if (seTabPos->GetIndeterminate()) return MessageBeep();
    TabsChanged = true;
    const int32_t position = static_cast<int32_t>(seTabPos->AsInteger());
    // Once all tabs are marked as deleted, single positions add nothing. Otherwise each is kept
    // once, and sorted for display.
    if (!AllTabsDeleted && DeletedTabs.IndexOf(position) < 0) {
        DeletedTabs.Add(position);
        DeletedTabs.Sort();
        ShowDeletedTabs();
    }
    int32_t index = lstTabs->GetItemIndex();
    const int32_t found = Tabs.Find(position);
    if (found >= 0) Tabs.Delete(found);
    // Keeps the selection near the deleted row. With three tabs and row 2 selected, deleting
    // leaves two tabs and selects row 1; deleting the last remaining tab gives -1.
    if (index >= Tabs.Count()) index = Tabs.Count() - 1;
    RefreshTabList(index);
    lstTabsClick();
}

void TfrmRPPara::btnDeleteAllClick() {
    TabsChanged = true;
    // Set before the two calls below that read it: ShowDeletedTabs then reports all tabs, and
    // RefreshTabList disables the button because the list is empty too.
    AllTabsDeleted = true;
    ShowDeletedTabs();
    Tabs.Clear();
    RefreshTabList(-1);
}

// The "all" state takes precedence over single positions, which may still be in DeletedTabs.
// Positions 10 and 25 are shown as "10; 25."
void TfrmRPPara::ShowDeletedTabs() {
    if (AllTabsDeleted) return lblDelTabList->SetCaption(RPAGetMessage(MsgAllDeleted));
    if (DeletedTabs.Count() == 0) return lblDelTabList->SetCaption(RPAGetMessage(MsgNoneDeleted));
    std::string text;
    for (int32_t i = 0; i < DeletedTabs.Count(); ++i)
        text += (i ? "; " : "") + std::to_string(DeletedTabs.GetItem(i));
    lblDelTabList->SetCaption(text + ".");
}

} // namespace richtext
