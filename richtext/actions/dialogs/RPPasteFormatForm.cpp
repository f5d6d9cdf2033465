/*
 * Offers the pasteable formats found on the clipboard and turns the chosen entry back into its
 * format code. The constructor lays out the controls with English captions, which Localize
 * replaces by looked-up messages. The list stays empty until Init fills it, so Init has to run
 * before the dialog is shown; SelectedFormat then reads the choice.
 */
#include "richtext/actions/dialogs/RPPasteFormatForm.h"

#include "platform/gui/DataTransfer.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/view/RPDropTarget.h"

namespace richtext {

using namespace gui;

namespace {
constexpr int MsgPasteSpecial = 438;
constexpr int MsgPasteAs = 439;
constexpr int MsgRTF = 440;
constexpr int MsgText = 442;
constexpr int MsgUnicodeText = 443;
constexpr int MsgBitmap = 444;
constexpr int MsgMetafile = 445;
} // namespace

TfrmRPList::TfrmRPList() {
    SetCaption("Paste Special");
    Position = poScreenCenter;
    SetClientSize(265, 221);
    Label1 = gui::PlaceControl<TLabel>(*this, 8, 8, 249, 16);
    Label1->SetCaption("&Paste as:");
    lst = gui::PlaceControl<TListBox>(*this, 8, 26, 249, 154);
    // The index test keeps a double click with nothing chosen, as in an empty list, from closing
    // the dialog as OK with format 0.
    lst->OnDblClick = [this](TListBox&) {
        if (lst->GetItemIndex() >= 0) SetModalResult(mrOk);
    };
    btnOk = gui::PlaceControl<TButton>(*this, 101, 188, 75, 25);
    btnOk->SetCaption("OK");
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = gui::PlaceControl<TButton>(*this, 182, 188, 75, 25);
    btnCancel->SetCaption("Cancel");
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    FormCreate();
}

void TfrmRPList::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgPasteSpecial));
    Label1->SetCaption(RPAGetMessage(MsgPasteAs));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

void TfrmRPList::Init(const std::string& FormatTitle) {
    Localize();
    TStringItems& items = lst->Items();
    items.Clear();
    const TDataSource data = ClipboardData();
    // Each entry carries its code because absent formats shift the positions: with only RTF and a
    // bitmap present, the bitmap is entry 1 but its code is 5.
    if (RPDataHasFormat(data, rpddRPF)) items.Add(FormatTitle, rppfDocument);
    if (RPDataHasFormat(data, rpddRTF)) items.Add(RPAGetMessage(MsgRTF), rppfRTF);
    // One plain-text block here serves both plain formats.
    if (RPDataHasFormat(data, rpddText)) items.Add(RPAGetMessage(MsgText), rppfText);
    if (RPDataHasFormat(data, rpddUnicodeText))
        items.Add(RPAGetMessage(MsgUnicodeText), rppfUnicodeText);
    if (RPDataHasFormat(data, rpddBitmap)) items.Add(RPAGetMessage(MsgBitmap), rppfBitmap);
    if (RPDataHasFormat(data, rpddMetafile)) items.Add(RPAGetMessage(MsgMetafile), rppfMetafile);
    lst->SetItemIndex(items.GetCount() > 0 ? 0 : -1);
    HelpContext = 91300;
}

// The codes start at 1, so 0 can't be mistaken for a format.
int32_t TfrmRPList::SelectedFormat() const {
    const int32_t index = lst->GetItemIndex();
    return index < 0 ? 0 : lst->Items().GetObject(index);
}

} // namespace richtext
