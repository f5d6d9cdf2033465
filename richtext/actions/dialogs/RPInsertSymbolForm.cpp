/*
 * Lets the user pick one character from a grid of 28 columns that starts at code first_ and runs
 * to last_. A new font refills the character sets and goes on to the character set handler, which
 * fixes the code range, the row count and whether the block list shows. Every such change ends in
 * dgSelectCell, which derives the code from the selected cell and brings the code line, the OK
 * button and the enlarged character up to date. Callers set the offered choices with Init,
 * preselect with SetSymbol and read the result with GetSymbol.
 */
#include "richtext/actions/dialogs/RPInsertSymbolForm.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/StdControls.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/controls/RPFontCombos.h"
#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/dialogs/RPZoomPanel.h"
#include "richtext/actions/lang/RPALanguages.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgSymbolCaption = 364;
constexpr int MsgInsert = 211;
constexpr int MsgFont = 365;
constexpr int MsgCharset = 366;
constexpr int MsgUnicode = 367;
constexpr int MsgBlock = 368;
constexpr int MsgCode = 369;
constexpr int MsgUnicodeCode = 370;
constexpr int MsgNoCharacter = 371;
// The blocks as Unicode 4.1 drew them, which the table has always shown.
constexpr int BlocksMajor = 4, BlocksMinor = 1;
constexpr int32_t ZoomMargin = 10;
} // namespace

// The list is built on the first call and then shared. "All" stands at index 0 and the combo is
// filled in the same order, so a combo index is also an index into this list.
const std::vector<rtl::TUnicodeBlock>& TfrmRPInsertSymbol::UnicodeBlocks() {
    static const std::vector<rtl::TUnicodeBlock> blocks = [] {
        std::vector<rtl::TUnicodeBlock> list{{0x20, 0xFFFF, "All"}};
        for (rtl::TUnicodeBlock& block : rtl::UnicodeBlocksOfBMP(BlocksMajor, BlocksMinor))
            list.push_back(std::move(block));
        // The control characters are no symbols.
        if (list.size() > 1 && list[1].First == 0) list[1].First = 0x20;
        return list;
    }();
    return blocks;
}

TfrmRPInsertSymbol::TfrmRPInsertSymbol() {
    SetCaption("Insert Symbol");
    Position = poScreenCenter;
    HelpContext = 90500;
    SetClientSize(622, 336);
    // The user may enlarge the table, which lays itself out again
    // (FormResize), but not shrink it below its designed width.
    SetBorderStyle(bsSizeable);
    SetMinClientSize(622, 266);
    lblFont = gui::PlaceControl<TLabel>(*this, 8, 12, 70, 16);
    lblFont->SetCaption("&Font:");
    cmbFont = gui::PlaceControl<TRPFontComboBox>(*this, 80, 8, 210, 22);
    cmbFont->SetStyle(csDropDownList);
    cmbFont->OnClick = [this](TComboBox&) { cmbFontClick(); };
    lblCharset = gui::PlaceControl<TLabel>(*this, 306, 12, 100, 16);
    lblCharset->SetCaption("&Character set:");
    cmbCharset = gui::PlaceControl<TRPFontCharsetComboBox>(*this, 408, 8, 206, 22);
    cmbCharset->SetStyle(csDropDownList);
    cmbCharset->DefaultCharsetCaption = "Unicode";
    // The default character set stands for Unicode here: IsUnicode compares charset_ with it, and
    // the combo shows it under the caption "Unicode".
    cmbCharset->SetAddDefaultCharset(true);
    cmbCharset->OnClick = [this](TComboBox&) { cmbCharsetClick(); };
    lblBlock = gui::PlaceControl<TLabel>(*this, 8, 40, 70, 16);
    lblBlock->SetCaption("&Block:");
    cmbBlock = gui::PlaceControl<TComboBox>(*this, 80, 36, 300, 22);
    cmbBlock->SetStyle(csDropDownList);
    for (const rtl::TUnicodeBlock& block : UnicodeBlocks())
        cmbBlock->Items().Add(block.Name);
    cmbBlock->SetItemIndex(0);
    cmbBlock->OnClick = [this](TComboBox&) { cmbBlockClick(); };
    dg = gui::PlaceControl<TRPGrid>(*this, 8, 66, 606, 228);
    dg->SetColCount(ColCount);
    dg->SetRowCount(8);
    dg->SetRowsVisible(8);
    dg->SetDefaultColWidth(32);
    dg->SetDefaultRowHeight(20);
    dg->SetGridLineWidth(1);
    dg->SetBoundsType(bbtByGridBounds);
    dg->SetTabStop(true);
    dg->OnDrawCell = [this](TRPGrid&, int32_t Col, int32_t Row, const TRect& R, bool,
                            TCanvas& Canvas) { dgDrawCell(Col, Row, R, Canvas); };
    dg->OnSelectCell = [this](TRPCustomGrid&) { dgSelectCell(); };
    // Scrolling moves the selected cell within the grid, so the zoom panel has to be placed again
    // even though the code is the same.
    dg->OnTopLeftChanged = [this](TRPCustomGrid&) { dgSelectCell(); };
    dg->OnEnter = [this](TCustomControl&) { dgEnter(); };
    Label1 = gui::PlaceControl<TLabel>(*this, 8, 308, 300, 16);
    RPPlaceOkCancel(*this, 458, 303, btnOk, btnCancel, "Insert");
    ActiveControl = dg;
    OnResize = [this](TForm&) { FormResize(); };
    FormCreate();
    auto zoom = std::make_unique<TZoomPanel>();
    // The plain pointer is taken before the panel is moved into the form, which then owns it.
    zoom_ = zoom.get();
    zoom_->SetVisible(false);
    InsertControl(std::move(zoom));
    // This runs the font and character set handlers, which write through zoom_, so the panel must
    // exist by now. With first_ at 32, code 183 is offset 151, that is row 5, column 11.
    SetSymbol(183, "Symbol", SYMBOL_CHARSET);
    // The code line in the dialog's own font, bold.
    Label1->Font.Assign(Font);
    Label1->Font.SetStyle(Label1->Font.GetStyle() + gui::TFontStyles{gui::fsBold});
}

void TfrmRPInsertSymbol::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgSymbolCaption));
    btnOk->SetCaption(RPAGetMessage(MsgInsert));
    lblFont->SetCaption(RPAGetMessage(MsgFont));
    lblCharset->SetCaption(RPAGetMessage(MsgCharset));
    lblBlock->SetCaption(RPAGetMessage(MsgBlock));
    cmbCharset->DefaultCharsetCaption = RPAGetMessage(MsgUnicode);
}

const rtl::TUnicodeBlock& TfrmRPInsertSymbol::SelectedBlock() const {
    // With nothing chosen the index is negative and counts as 0, the "All" entry.
    const int32_t index = std::max(cmbBlock->GetItemIndex(), 0);
    return UnicodeBlocks().at(static_cast<size_t>(index));
}

// Narrows the dialog to what the caller can use. Without single-byte sets the choice is fixed to
// Unicode and its combo hidden; the last call applies the new settings even if the selection
// stayed the same.
void TfrmRPInsertSymbol::Init(bool ShowUnicode, bool ShowSingleByte, bool DisplayUnicodeBlocks) {
    showBlocks_ = DisplayUnicodeBlocks;
    if (!ShowSingleByte) {
        cmbCharset->SetItemIndex(cmbCharset->IndexOfCharset(DEFAULT_CHARSET));
        cmbCharset->SetVisible(false);
        lblCharset->SetVisible(false);
    }
    if (!ShowUnicode) {
        cmbCharset->SetAddDefaultCharset(false);
        // cmbCharsetClick takes a missing choice for Unicode, which has just been removed from the
        // list, so an entry has to be chosen here.
        if (cmbCharset->GetItemIndex() < 0) cmbCharset->SetItemIndex(0);
    }
    cmbCharsetClick();
}

// An unknown font falls back to the first one, and a character set the font lacks leaves the one
// cmbFontClick settled on. The chosen block is not changed.
void TfrmRPInsertSymbol::SetSymbol(uint16_t Code, const std::string& FontName,
                                   TFontCharset Charset) {
    const int32_t font = cmbFont->Items().IndexOf(FontName);
    cmbFont->SetItemIndex(font >= 0 ? font : 0);
    cmbFontClick();
    if (const int32_t index = cmbCharset->IndexOfCharset(Charset); index >= 0) {
        cmbCharset->SetItemIndex(index);
        cmbCharsetClick();
    }
    // Code 0 and codes below the table select the first cell. With first_ 880 and Code 937 the
    // offset is 57, which is column 1, row 2.
    const int32_t offset = Code == 0 ? 0 : std::max(Code - first_, 0);
    dg->SelectCell(offset % ColCount, offset / ColCount);
}

void TfrmRPInsertSymbol::GetSymbol(uint16_t& Code, std::string& FontName,
                                   TFontCharset& Charset) const {
    Code = static_cast<uint16_t>(CellCode(dg->GetCol(), dg->GetRow()));
    FontName = fontName_;
    Charset = charset_;
}

void TfrmRPInsertSymbol::cmbFontClick() {
    const int32_t index = cmbFont->GetItemIndex();
    if (index < 0) return;
    dg->Invalidate();
    fontName_ = cmbFont->Items().GetString(index);
    zoom_->FontName = fontName_;
    // The old character set is remembered before the combo turns to the new font, so that it can
    // be looked up again among that font's sets.
    const TFontCharset kept = charset_;
    cmbCharset->SetFontName(fontName_);
    // The character set stays when the new font has it.
    const int32_t again = cmbCharset->IndexOfCharset(kept);
    cmbCharset->SetItemIndex(again >= 0 ? again : 0);
    cmbCharsetClick();
}

void TfrmRPInsertSymbol::cmbCharsetClick() {
    const int32_t index = cmbCharset->GetItemIndex();
    charset_ =
        index >= 0 ? static_cast<TFontCharset>(cmbCharset->GetCharset(index)) : DEFAULT_CHARSET;
    zoom_->Charset = charset_;
    // Eight rows of 28 cells hold exactly the 224 codes from 32 to 255.
    int32_t rows = 8;
    if (IsUnicode()) {
        const rtl::TUnicodeBlock& block = SelectedBlock();
        first_ = block.First;
        last_ = block.Last;
        // Rounds up to whole rows: a block from 880 to 1023 has 144 codes, and (143 + 28) / 28
        // gives 6 rows, the last one partly empty.
        rows = (last_ - first_ + ColCount) / ColCount;
    } else {
        first_ = 32;
        last_ = 255;
    }
    dg->SetRowCount(rows);
    const bool blocks = IsUnicode() && showBlocks_;
    cmbBlock->SetVisible(blocks);
    lblBlock->SetVisible(blocks);
    dg->Invalidate();
    // The same cell stands for another code once first_ has moved.
    dgSelectCell();
}

void TfrmRPInsertSymbol::cmbBlockClick() {
    if (!IsUnicode()) return;
    // The selection goes back to the first cell before the range changes, as the new block may
    // have fewer rows than the old one.
    dg->SelectCell(0, 0);
    cmbCharsetClick();
}

void TfrmRPInsertSymbol::dgDrawCell(int32_t Col, int32_t Row, const TRect& R, TCanvas& Canvas) {
    Canvas.Brush.Color = dg->Color;
    Canvas.FillRect(R);
    const int32_t code = CellCode(Col, Row);
    // Cells of the last row past the end of the block keep just their background.
    if (code > last_) return;
    Canvas.Font.SetName(fontName_);
    Canvas.Font.SetCharset(charset_);
    Canvas.Font.SetStyle({});
    Canvas.Font.SetColor(clWindowText);
    // The font grows with the grid, by its width or twice its height, whichever is smaller: at 606
    // by 228 that is 456 * 10 / 320, about 14 points.
    Canvas.Font.SetSize(rtl::MulDiv(std::min(dg->GetWidth(), 2 * dg->GetHeight()), 10, 320));
    const std::u16string text = RPASymbolText(static_cast<char16_t>(code), charset_);
    const TSize size = Canvas.TextExtent(text);
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(R.Left + (R.Width() - size.cx) / 2, R.Top + (R.Height() - size.cy) / 2, text);
    // The brush is made solid again for the next cell, whose background is filled first.
    Canvas.Brush.Style = bsSolid;
}

void TfrmRPInsertSymbol::dgSelectCell() {
    const int32_t code = CellCode(dg->GetCol(), dg->GetRow());
    // Just the Unicode table can have cells without a character; the single-byte one is filled to
    // its last cell.
    const bool beyond = IsUnicode() && code > last_;
    btnOk->SetEnabled(!beyond);
    if (beyond)
        Label1->SetCaption(RPAGetMessage(MsgNoCharacter));
    else
        Label1->SetCaption(
            rtl::Format(RPAGetMessage(IsUnicode() ? MsgUnicodeCode : MsgCode), {code}));
    zoom_->Empty = beyond;
    zoom_->Character = static_cast<char16_t>(code);
    // CellRect counts from the grid's corner but the panel lies on the form, so the grid's
    // position is added. The margin makes the panel 20 pixels wider and higher than the cell.
    TRect cell = dg->CellRect(dg->GetCol(), dg->GetRow());
    cell.Left += dg->GetLeft() - ZoomMargin;
    cell.Top += dg->GetTop() - ZoomMargin;
    cell.Right += dg->GetLeft() + ZoomMargin;
    cell.Bottom += dg->GetTop() + ZoomMargin;
    zoom_->DesignedWidth = cell.Width();
    zoom_->SetBounds(cell.Left, cell.Top, cell.Width(), cell.Height());
    zoom_->Invalidate();
}

// The enlarged character stays hidden until the grid first gets the focus.
void TfrmRPInsertSymbol::dgEnter() {
    zoom_->SetVisible(true);
}

void TfrmRPInsertSymbol::FormResize() {
    // At the designed 622 by 336 this gives the designed 606 by 228. The lower limits leave one
    // pixel for each of the 28 columns and 8 visible rows.
    dg->SetBounds(dg->GetLeft(), dg->GetTop(), std::max(ClientWidth() - 16, 28),
                  std::max(ClientHeight() - dg->GetTop() - 42, 8));
    Label1->SetTop(ClientHeight() - 28);
    btnOk->SetBounds(ClientWidth() - 168, ClientHeight() - 33, 75, 25);
    btnCancel->SetBounds(ClientWidth() - 83, ClientHeight() - 33, 75, 25);
    dgSelectCell();
}

} // namespace richtext
